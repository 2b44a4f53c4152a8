// Owners of the platform's handles, closed when they go: kernel objects (threads, events, files)
// with CloseHandle, searches with FindClose. A null handle and INVALID_HANDLE_VALUE both mean
// none, since creation functions fail with one or the other. Any thread, as the handle allows.
#pragma once

#include "platform/files.h"
#include "platform/types.h"

template <BOOL (*CloseFunction)(HANDLE)>
class UniqueHandleOf {
public:
    UniqueHandleOf() = default;
    explicit UniqueHandleOf(HANDLE handle) : handle_(handle) {}
    ~UniqueHandleOf() { reset(); }
    UniqueHandleOf(UniqueHandleOf&& other) noexcept : handle_(other.release()) {}
    UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandleOf(const UniqueHandleOf&) = delete;
    UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = handle_;
        handle_ = nullptr;
        return h;
    }
    void reset(HANDLE handle = nullptr) {
        if (*this) CloseFunction(handle_);
        handle_ = handle;
    }
    // Closes now and tells whether the close succeeded (a file's last write can fail there).
    bool Close() {
        if (!*this) return false;
        const bool closed = CloseFunction(handle_) != FALSE;
        handle_ = nullptr;
        return closed;
    }

private:
    HANDLE handle_ = nullptr;
};

using UniqueHandle = UniqueHandleOf<CloseHandle>;
using UniqueFile = UniqueHandleOf<CloseHandle>;
using UniqueFind = UniqueHandleOf<FindClose>;
