#include "platform/sync.h"

// The recursive mutex inside CRITICAL_SECTION is constructed with the structure, so
// initialising and deleting have nothing left to do.
void InitializeCriticalSection(CRITICAL_SECTION*) {}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
