/*
 * Holds an flock on a file in the folder through the open descriptor fd_; the lock lasts as long
 * as that descriptor stays open. Moves hand the descriptor over and leave -1 behind, so only one
 * object closes it. Acquire writes its process id into the file, so a second process that fails
 * the non-blocking lock can read it back for its message; Holder reads the same text without
 * locking.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host {

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool FolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
    const std::filesystem::path file = folder / kFileName;
    // O_NOFOLLOW makes a symlink in the lock file's place fail the open rather than lock a file
    // elsewhere; O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this
    // process executes.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot lock the player folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char holder[32] = {};
        // At most 31 bytes are read, so the zeroed last byte keeps the buffer terminated.
        const ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
        close(fd);
        if (why == EWOULDBLOCK) {
            std::string pid = n > 0 ? std::string(holder, std::size_t(n)) : std::string();
            // Strips the trailing newline: "1234\n" gives "1234"; text of only spaces and newlines
            // gives npos, and npos + 1 is 0, which erases everything.
            pid.erase(pid.find_last_not_of(" \n") + 1);
            error = "the player folder " + folder.string() + " is in use by another tovrel-today" +
                    (pid.empty() ? std::string() : " (process " + pid + ")") +
                    "; close it first or choose another folder with --player-dir";
        } else {
            error = "cannot lock the player folder " + folder.string() + ": " + std::strerror(why);
        }
        return false;
    }
    // Who holds it, for the message a second host gives.
    const std::string pid = std::to_string(getpid()) + "\n";
    // Truncating first keeps digits of a longer earlier id from staying behind: "98765\n"
    // overwritten with "123\n" would otherwise read "123\n5\n".
    if (ftruncate(fd, 0) == 0) {
        (void)!pwrite(fd, pid.data(), pid.size(), 0);
    }
    // A second successful Acquire replaces the earlier descriptor, and closing that descriptor
    // releases the earlier folder's lock.
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
    return true;
}

long FolderLock::Holder(const std::filesystem::path& folder) {
    const int fd = open((folder / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    if (n <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // A file without leading digits leaves end at text and gives 0, as does a zero or negative
    // number.
    return end != text && pid > 0 ? pid : 0;
}

}  // namespace host
