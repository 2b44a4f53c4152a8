#include "RuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

void ProvideRuntimeDir() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    const uid_t uid = getuid();
    const std::string dir = "/tmp/tovrel-runtime-" + std::to_string(uid);
    mkdir(dir.c_str(), 0700);  // fails harmlessly when it exists; checked below either way
    struct stat info {};
    // lstat: a link planted by another user must not become our runtime folder.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
        (info.st_mode & 0777) != 0700) {
        return;
    }
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
}
