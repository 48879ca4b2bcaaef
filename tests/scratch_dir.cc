/*
 * Gives each test a temporary directory and a console that prints into an unnamed temporary file.
 * SetUp() makes both and TearDown() undoes them, going back to the old directory before the
 * removal; Fresh() runs the two in a row.
 */
#include "tests/scratch_dir.h"

#include <unistd.h>

#include <cstdlib>

void ScratchDirTest::SetUp() {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / "edix.XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  console_file_ = std::tmpfile();
  ASSERT_NE(console_file_, nullptr);
  console_ = std::make_unique<base::Console>(fileno(console_file_));
}

void ScratchDirTest::TearDown() {
  // The console uses the file's descriptor, so it goes before the file is closed.
  console_.reset();
  if (console_file_ != nullptr) std::fclose(console_file_);
  console_file_ = nullptr;
  std::error_code ec;
  if (!entered_from_.empty()) std::filesystem::current_path(entered_from_, ec);
  entered_from_.clear();
  // A test may have taken the owner's rights away to make a fault.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir_, ec);
}

void ScratchDirTest::Fresh() {
  // Read first, since TearDown() clears it.
  const bool entered = !entered_from_.empty();
  TearDown();
  SetUp();
  if (entered) Enter();
}

void ScratchDirTest::Enter() {
  // A second call keeps the directory first left, the one to go back to.
  if (entered_from_.empty()) entered_from_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

std::string ScratchDirTest::ConsoleBytes() {
  // Reading to the end leaves the file offset there, so later output is appended.
  console_->Flush();
  std::string out;
  ::lseek(fileno(console_file_), 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fileno(console_file_), buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(n));
  return out;
}
