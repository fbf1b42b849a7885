#pragma once
// A file's whole contents, read and written the plain Win32 way, past the
// program's file layer: what a test puts in place and finds afterwards.
//
// Not done here: the program's own sharing modes (the reads let every other
// program in).

#include <string>

namespace TestSupport {

// The file's bytes, or "<cannot open, error N>".
std::string ReadWhole(const std::string& path);
// Replaces the file with these bytes; a failure fails the test.
void WriteWhole(const std::string& path, const std::string& bytes);

}  // namespace TestSupport
