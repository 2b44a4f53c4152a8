// Thread ids of our own numbering, shared by CreateThread and GetCurrentThreadId.
#pragma once

#include "platform/types.h"

namespace platform {

// A fresh id, never handed out before.
DWORD NextThreadId();
// Gives the calling thread its id (before anything else in the thread asks for it).
void AdoptThreadId(DWORD id);

}  // namespace platform
