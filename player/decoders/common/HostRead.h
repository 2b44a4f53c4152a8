// One read of a host file at an offset, as the Ogg readers make them: pread, tried again when a
// signal interrupts it. The answer is pread's (fewer bytes at the end of the file, -1 on an error).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

inline ssize_t ReadHostAt(int fd, void* into, std::size_t count, std::int64_t at) {
    ssize_t got;
    do {
        got = ::pread(fd, into, count, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    return got;
}
