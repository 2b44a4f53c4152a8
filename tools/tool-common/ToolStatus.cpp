/*
 * Shared input checks and exit-status text for the command-line tools. CheckInputKind looks only
 * at what lies at a path, and CheckInputFile adds a real open for reading that is closed at once.
 * UnreadableInput puts an errno into the same message form, so a caller that keeps its own
 * descriptor can run both steps itself.
 */
#include "ToolStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char kExitStatusHelp[] =
    "Exit status:\n"
    "  0  success\n"
    "  1  the work failed (problems found, a file could not be decoded or written)\n"
    "  2  bad usage\n"
    "  3  a file does not exist\n"
    "  4  a path names a folder, not a file\n"
    "  5  a file exists but cannot be read\n"
    "  6  a file is of no kind the tool knows\n"
    "  7  the sound device could not be opened (tovrel-play)\n"
    "With several files, the status is that of the first failure.\n";

InputProblem CheckInputKind(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        // A missing path reports no_such_file_or_directory; any other error means the path could
        // not be examined, such as a parent folder without permission, and counts as unreadable.
        if (error && error != std::errc::no_such_file_or_directory) {
            return {kStatusUnreadable, "cannot be read: " + error.message()};
        }
        return {kStatusMissing, "no such file"};
    }
    if (std::filesystem::is_directory(status)) return {kStatusFolder, "is a folder, not a file"};
    // status follows symbolic links, so a link to a regular file passes; devices, pipes and
    // sockets are rejected here.
    if (!std::filesystem::is_regular_file(status)) return {kStatusUnreadable, "is not a regular file"};
    return {};
}

InputProblem UnreadableInput(int error) {
    return {kStatusUnreadable, std::string("cannot be read: ") + std::strerror(error)};
}

InputProblem CheckInputFile(const std::filesystem::path& path) {
    InputProblem problem = CheckInputKind(path);
    if (problem.status != kStatusOk) return problem;
    // Only a real open shows whether reading is permitted; the descriptor is closed at once.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return UnreadableInput(errno);
    close(fd);
    return {};
}
