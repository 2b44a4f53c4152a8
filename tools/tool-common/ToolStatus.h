// What the command-line tools tell apart when they fail: each kind of failure has its own
// message and exit status, the same in every tool, so that scripts can act on them.
#pragma once

#include <filesystem>
#include <string>

enum ToolStatus : int {
    kStatusOk = 0,
    kStatusFailed = 1,       // the work itself failed (problems found, a decode or write failed)
    kStatusUsage = 2,        // bad arguments
    kStatusMissing = 3,      // no such file
    kStatusFolder = 4,       // a folder where a file belongs
    kStatusUnreadable = 5,   // the file exists but cannot be read
    kStatusUnknownKind = 6,  // the file is of no kind the tool knows
    kStatusNoDevice = 7,     // the sound device could not be opened
};

struct InputProblem {
    ToolStatus status = kStatusOk;
    std::string message;  // empty when the file is fine
};

// Checks that a host path names a regular file this process can read: kStatusMissing,
// kStatusFolder or kStatusUnreadable with a message saying which, else kStatusOk.
InputProblem CheckInputFile(const std::filesystem::path& path);
// Its steps, for a caller that keeps the file open: what is at the path (no file, a folder, not a
// regular file), and the message for an open for reading that failed with errno `error`.
InputProblem CheckInputKind(const std::filesystem::path& path);
InputProblem UnreadableInput(int error);

// The exit-status part of a tool's --help text.
extern const char kExitStatusHelp[];
