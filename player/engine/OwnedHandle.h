// A kernel object handle (thread, event) closed when its owner goes.
#pragma once

#include <memory>

#include "platform/types.h"

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using OwnedHandle = std::unique_ptr<PlatformObject, HandleCloser>;
