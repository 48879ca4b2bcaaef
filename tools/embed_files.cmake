# cmake -DOUT=FILE -DNAMES="Name|..." -DPATHS="path|..." -P embed_files.cmake
# Writes a C++ header in which every file is a std::string_view kName of its
# bytes, so that a program carries them in its binary.
string(REPLACE "|" ";" NAMES "${NAMES}")
string(REPLACE "|" ";" PATHS "${PATHS}")
set(text "// Made at build time by tools/embed_files.cmake: do not edit.\n")
string(APPEND text "#include <string_view>\n\nnamespace serve {\n\n")
foreach(name path IN ZIP_LISTS NAMES PATHS)
  file(READ ${path} hex HEX)
  # Every byte as an escape, so no escape can swallow the character after it.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND text "inline constexpr char k${name}Bytes[] = \"${escaped}\";\n")
  string(APPEND text "inline constexpr std::string_view k${name}(k${name}Bytes, sizeof k${name}Bytes - 1);\n\n")
endforeach()
string(APPEND text "}  // namespace serve\n")
file(WRITE ${OUT} "${text}")
