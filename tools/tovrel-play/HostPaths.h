// The tool takes host paths; the player's file layer takes device paths.
#pragma once

#include <filesystem>
#include <string>

// Makes "/" the device root (the tool may open any file it is given). Call once at start.
void UseHostRootAsDevice();
// "/home/a/x.mp3" -> "\home\a\x.mp3" (relative paths are made absolute first).
std::u16string ToDevice(const std::filesystem::path& hostPath);
