# Writes a C++ source file that holds the bytes of one input file and a function returning them.
# Run as: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DHEADER=<include> -DFUNCTION=<name> -P embed_bytes.cmake
# The function is declared in HEADER, inside namespace zavlin, as
#   std::span<const unsigned char> FUNCTION();
foreach(var INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_bytes.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed_bytes.cmake: ${INPUT} is empty")
endif()
# Two hex digits per byte; 24 bytes a line keeps the file readable in an editor.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 24 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n" bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by cmake/embed_bytes.cmake; do not edit.
#include \"${HEADER}\"

namespace zavlin {
namespace {
const unsigned char k_bytes[] = {
${bytes}
};
}  // namespace

std::span<const unsigned char> ${FUNCTION}() { return {k_bytes, sizeof k_bytes}; }

}  // namespace zavlin
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
