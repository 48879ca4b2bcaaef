/*
 * Turns sequences of kana keys into runs of dictionary offsets and checks the index section made
 * from them. Keys go to NoteKanaKey in scan order; a key of another group closes the open run and
 * adds its record to that group's EdicKana file. WriteKanaSection then puts the groups one behind
 * another, fills in their table entries and removes the files. The tests decode that section, read
 * the group files left when no section is written, and provoke failures at both stages. File names
 * are relative to the fixture's scratch directory.
 */
#include "kantix/kana_group_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/coding.h"
#include "format/layout.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace kantix {
namespace {

// The arguments of one NoteKanaKey call: the two bytes of a character and the offset noted for it.
// The bytes need not be kana; some cases pass others on purpose.
struct Key {
  unsigned char b1, b2;
  std::uint32_t offset;
};
// A run, stored in the section as two 24-bit numbers, six bytes in all. start is the offset of the
// run's first key and end lies two past the offset of its last, so keys at 100, 120 and 150 give
// {100, 152}.
struct Record {
  std::uint32_t start, end;
  bool operator==(const Record&) const = default;
};

class KanaGroupsTest : public InScratchDirTest {
 protected:
  // Runs `keys` through a fresh KanaGroupFiles and writes the kana section into
  // a file; returns the records of every group as the section holds them.
  std::vector<std::vector<Record>> Section(const std::vector<Key>& keys,
                                           KanaGroupFiles::Records copy,
                                           format::OffsetTable* table,
                                           std::int64_t* max_len,
                                           std::int64_t* max_char) {
    // Made anew for each call, because the open run and the byte counts carry over from key to
    // key.
    KanaGroupFiles runs(copy);
    for (const Key& k : keys)
      EXPECT_TRUE(runs.NoteKanaKey(k.b1, k.b2, k.offset).ok());
    base::OutFile out;
    EXPECT_TRUE(out.Open("section"));
    EXPECT_TRUE(out.Write("0123456789", 10).ok());  // the section starts at 10
    EXPECT_TRUE(
        runs.WriteKanaSection(out, *table, console(), max_len, max_char).ok());
    // Closed before the file is read back, so that bytes still buffered are in it.
    EXPECT_TRUE(out.Close().ok());
    std::string bytes = testing_util::ReadFile("section");
    std::vector<std::vector<Record>> groups(format::kKanaGroups);
    // Group g begins where table entry 6400 + g points and ends where the next group begins. The
    // last one ends at the 62-byte notice that closes the file. An empty group has equal bounds
    // and gets no records.
    for (int g = 0; g < format::kKanaGroups; ++g) {
      std::uint32_t begin =
          format::UnbiasedOffset((*table)[6400 + static_cast<std::size_t>(g)]);
      std::uint32_t end = g + 1 < format::kKanaGroups
                              ? format::UnbiasedOffset((
                                    *table)[6401 + static_cast<std::size_t>(g)])
                              : static_cast<std::uint32_t>(bytes.size() - 62);
      // With a remainder, the loop below would decode bytes of the next group or of the notice as
      // part of a record.
      EXPECT_EQ((end - begin) % 6, 0u);
      for (std::uint32_t at = begin; at < end; at += 6) {
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
        groups[static_cast<std::size_t>(g)].push_back(
            {base::DecodeFixed24(p), base::DecodeFixed24(p + 3)});
      }
    }
    // Also confirms the 62 used above, on which the end of the last group depends.
    EXPECT_EQ(bytes.substr(bytes.size() - 62), format::kTrailingNotice);
    return groups;
  }
};

// The group is the second byte less 0xA1, so 0xAB gives 171 - 161 = 10, and the lead bytes 0xA4
// and 0xA5 share the numbers. Another lead byte, or a second byte under 0xA1, gives -1.
TEST(KanaGroupTest, SecondByteLessA1) {
  EXPECT_EQ(format::KanaGroup(0xA4, 0xA2), 1);   // a
  EXPECT_EQ(format::KanaGroup(0xA5, 0xA2), 1);   // katakana a
  EXPECT_EQ(format::KanaGroup(0xA4, 0xAB), 10);  // ka
  EXPECT_EQ(format::KanaGroup(0xA4, 0xAC), 11);  // ga
  EXPECT_EQ(format::KanaGroup(0xA4, 0xA1), 0);   // small a
  EXPECT_EQ(format::KanaGroup(0xA5, 0xF6), 85);  // small ke
  EXPECT_EQ(format::KanaGroup(0xA4, 0xFF), 94);
  EXPECT_EQ(format::KanaGroup(0xA4, 0xA0), -1);
  EXPECT_EQ(format::KanaGroup(0xA6, 0xA2), -1);
  EXPECT_EQ(format::KanaGroup(0xA4, 0x00), -1);
}

TEST_F(KanaGroupsTest, RunsOfKeySequences) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<std::pair<int, std::vector<Record>>>
        groups;  // the others are empty
  };
  // One line can give a key for its headword and another for its reading at the same offset, so
  // runs of two groups may overlap: ka at 250 and 300 with a at 300 gives {250, 302} and {300,
  // 302}. A character that has no group does not end a run.
  const Case cases[] = {
      {"a run then another group",
       {{0xA4, 0xA2, 100},
        {0xA4, 0xA2, 120},
        {0xA4, 0xA2, 150},
        {0xA4, 0xAB, 170}},
       {{1, {{100, 152}}}, {10, {{170, 172}}}}},
      {"headword ka, reading a, after a run of ka",
       {{0xA4, 0xAB, 250}, {0xA4, 0xAB, 300}, {0xA4, 0xA2, 300}},
       {{1, {{300, 302}}}, {10, {{250, 302}}}}},
      {"hiragana and katakana alternating make one run",
       {{0xA4, 0xA2, 0}, {0xA5, 0xA2, 10}, {0xA4, 0xA2, 20}, {0xA5, 0xA2, 30}},
       {{1, {{0, 32}}}}},
      {"texts without a key go on the run",
       {{0xA4, 0xA2, 0},
        {0xA6, 0xA2, 10},
        {0xA4, 0xA0, 20},
        {0xA1, 0xA1, 25},
        {0xA4, 0xA2, 30}},
       {{1, {{0, 32}}}}},
      {"a group comes back: two records",
       {{0xA4, 0xA2, 0}, {0xA4, 0xAB, 10}, {0xA4, 0xA2, 20}},
       {{1, {{0, 2}, {20, 22}}}, {10, {{10, 12}}}}},
      {"one key at offset 0", {{0xA5, 0xF3, 0}}, {{82, {{0, 2}}}}},
      {"groups 84 to 94",
       {{0xA5, 0xF5, 0}, {0xA5, 0xF6, 5}, {0xA4, 0xF7, 9}, {0xA4, 0xFF, 13}},
       {{84, {{0, 2}}}, {85, {{5, 7}}}, {86, {{9, 11}}}, {94, {{13, 15}}}}},
      {"no keys at all", {{0xA6, 0xA2, 0}}, {}},
  };
  for (const auto copy :
       {KanaGroupFiles::Records::kFiles, KanaGroupFiles::Records::kMemory})
    for (const Case& c : cases) {
      format::OffsetTable table(6500, 0);
      // These start values show what gets written: without any records max_len must still be set,
      // to 0, while max_char must keep its 77.
      std::int64_t max_len = -1, max_char = 77;
      auto groups = Section(c.keys, copy, &table, &max_len, &max_char);
      std::vector<std::vector<Record>> want(format::kKanaGroups);
      std::int64_t want_len = 0, want_char = 77;
      for (const auto& [g, records] : c.groups) {
        want[static_cast<std::size_t>(g)] = records;
        // Strictly greater, so the first of equally long groups counts: in the first case groups 1
        // and 10 both hold 6 bytes and the answer is 1. This needs the groups of a case listed in
        // ascending order.
        if (static_cast<std::int64_t>(records.size() * 6) > want_len) {
          want_len = static_cast<std::int64_t>(records.size() * 6);
          want_char = g;
        }
      }
      EXPECT_EQ(groups, want) << c.name;
      EXPECT_EQ(max_len, want_len) << c.name;
      EXPECT_EQ(max_char, want_char) << c.name;
      // Group 0 is empty in all these cases, yet its entry must point at the start of the section,
      // behind the ten bytes.
      EXPECT_EQ(format::UnbiasedOffset(table[6400]), 10u) << c.name;
      // The one entry allowed is the section file itself.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                              std::filesystem::directory_iterator()),
                1)
          << c.name << ": group files left";
    }
}

// A record reaches its file once a later key has closed its run, and the destructor neither writes
// the open run nor removes files. Numbers are stored low byte first: 0x010203 becomes 03 02 01 and
// the end, 0x010205, becomes 05 02 01.
TEST_F(KanaGroupsTest, GroupFilesHoldEveryRecordWrittenAndReplaceOldOnes) {
  {
    // Longer than six bytes, so that a file opened without truncation would keep a tail and fail
    // the comparison below.
    std::ofstream("EdicKana.001")
        << "left by an earlier run, longer than one record";
  }
  {
    KanaGroupFiles runs;
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xA2, 0x010203).ok());
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xAB, 0x20).ok());
    EXPECT_EQ(runs.byte_count(1), 6u);
  }  // ends without a kana section, as a failed build does
  EXPECT_EQ(testing_util::ReadFile("EdicKana.001"),
            std::string("\x03\x02\x01\x05\x02\x01", 6));
  EXPECT_FALSE(std::filesystem::exists("EdicKana.010"));  // the open run
}

// Group files can be made before their first record comes. After a finished build the ones not
// taken go, after an abandoned one all that were made; neither clean-up may remove a file that
// stood there before Make.
TEST_F(KanaGroupsTest, FilesMadeAheadTakeTheRecordsOrGoAgain) {
  namespace fs = std::filesystem;
  {
    std::ofstream("EdicKana.010") << "left by an earlier run";
  }
  {
    GroupFilesAhead ahead;
    // Group 1 is asked for twice, which must do no harm, and group 10 meets an existing file.
    for (int g : {1, 10, 20, 1}) ahead.Make(g);
    EXPECT_TRUE(fs::exists("EdicKana.020"));
    KanaGroupFiles runs(KanaGroupFiles::Records::kMemory);
    runs.UseFilesMadeAhead(&ahead);
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xA2, 0x010203).ok());  // group 1
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xAB, 0x20).ok());      // group 10
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xBF, 0x30).ok());      // 30, open
    // Closes the other groups' files so that their bytes can be read below. Records go to the
    // files even though kMemory is set.
    ASSERT_TRUE(runs.CloseGroupFilesBut(30).ok());
    // Made ahead and taken; never made over the earlier run's file, which
    // the group's first record replaces as it would have.
    EXPECT_EQ(testing_util::ReadFile("EdicKana.001"),
              std::string("\x03\x02\x01\x05\x02\x01", 6));
    EXPECT_EQ(testing_util::ReadFile("EdicKana.010"),
              std::string("\x20\0\0\x22\0\0", 6));
    ahead.RemoveUntaken();  // 20 had no record
    EXPECT_FALSE(fs::exists("EdicKana.020"));
    EXPECT_TRUE(fs::exists("EdicKana.001"));
  }
  {
    // A build given up: what was made goes, taken or not; what was there
    // stays.
    { std::ofstream("EdicKana.010") << "left by an earlier run"; }
    // Left by the block above. Were it still there, Make would find it as an earlier run's file
    // and RemoveAll would have to keep it.
    fs::remove("EdicKana.001");
    GroupFilesAhead ahead;
    for (int g : {1, 10, 20}) ahead.Make(g);
    KanaGroupFiles runs(KanaGroupFiles::Records::kMemory);
    runs.UseFilesMadeAhead(&ahead);
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xA2, 0).ok());
    // Closes the run of group 1, which takes the file made ahead. Group 10 has only an open run,
    // so the old file has not been replaced yet.
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xAB, 9).ok());
    ahead.RemoveAll();
    EXPECT_FALSE(fs::exists("EdicKana.001"));
    EXPECT_FALSE(fs::exists("EdicKana.020"));
    EXPECT_EQ(testing_util::ReadFile("EdicKana.010"), "left by an earlier run");
  }
}

TEST_F(KanaGroupsTest, Failures) {
  {
    ASSERT_EQ(::mkdir("EdicKana.001", 0755), 0);
    KanaGroupFiles runs;
    // Succeeds because it only opens a run; the directory in the way is met when the next key
    // closes that run and the file is needed.
    ASSERT_TRUE(runs.NoteKanaKey(0xA4, 0xA2, 0).ok());
    EXPECT_EQ(runs.NoteKanaKey(0xA4, 0xAB, 9).message(),
              "Can not open file: EdicKana.001\n");
    std::filesystem::remove("EdicKana.001");
  }
  {
    // A group file that is shorter than its count when it is copied.
    KanaGroupFiles runs;
    // Offsets 0 and 20 go to group 1, 10 and 30 to group 10, so each key closes the run before it.
    // Group 1 ends up with two records, the 12 bytes named in the message below.
    for (std::uint32_t off : {0u, 10u, 20u, 30u}) {
      ASSERT_TRUE(
          runs.NoteKanaKey(0xA4, off % 20 == 0 ? 0xA2 : 0xAB, off).ok());
    }
    // Removed before it is created again, so that a stream still open on the old file cannot write
    // into the new one.
    std::filesystem::remove("EdicKana.001");
    { std::ofstream("EdicKana.001") << "short"; }
    base::OutFile out;
    ASSERT_TRUE(out.Open("section"));
    format::OffsetTable table(6500, 0);
    std::int64_t max_len = 0, max_char = 0;
    EXPECT_EQ(runs.WriteKanaSection(out, table, console(), &max_len, &max_char)
                  .message(),
              "ERROR: File [EdicKana.001] Length [12]\n");
    EXPECT_TRUE(std::filesystem::exists("EdicKana.010"));  // left for a look
  }
}

}  // namespace
}  // namespace kantix
