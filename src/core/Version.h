#pragma once
// The release version of Quennet, shared by every program of the package.

#include <string>

// The version as "MAJOR.MINOR.PATCH", the one given to the build.
const char* quennetVersion();

// The line that "--version" prints: "PROGRAM (Quennet) VERSION" and a line end.
std::string versionLine(const char* program);
