// --help and --version, answered alike by every program of the project, before it starts
// anything (Qt, a device, a benchmark run): a program that needs a screen still answers both
// without one.
#pragma once

// The product's one version (the CMake project version).
const char* ProductVersion();

// When an argument before a lone "--" is --version, prints "PROGRAM VERSION"; when it is --help
// or -h, prints usage (which ends with a line break). Returns true when it printed either, and
// the caller then exits with status 0.
bool AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* usage);
