#include "lists/PlaylistContents.h"

#include "platform/files.h"

// Asked for every entry of a playlist read: the answer of an open for reading, without the
// open (a playlist of 999 songs would otherwise open and close every one of them).
bool EntryFileExists(const WCHAR* path) { return path != nullptr && files::IsReadableFile(path); }
