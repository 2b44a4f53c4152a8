// An item library whose InitializeCustomItem makes no window: the host must report it and go on.
#include "platform/today.h"

extern "C" __attribute__((visibility("default"))) HWND InitializeCustomItem(TODAYLISTITEM*, HWND) {
    return nullptr;
}
