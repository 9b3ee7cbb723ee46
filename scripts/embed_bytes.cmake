# Writes a C++ file holding a file's bytes, so that the program carries a
# module it opens from memory.
# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<array> -P embed_bytes.cmake
# defines `const unsigned char NAME[]` and `const std::size_t NAMESize`.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// The bytes of ${source}, written by the build.
#include <cstddef>

extern const unsigned char ${NAME}[] = {
${bytes}
};
extern const std::size_t ${NAME}Size = sizeof ${NAME};
")
