// The engine against the bare loops as whole processes: every run is a fresh process of this
// program, measured from outside (CPU time, user + system, and context switches from wait4), so
// that what the engine costs beyond decoding (its threads, their wake-ups, its start) counts.
#pragma once

#include <filesystem>

// In a child: runs one job, "mad", "engine-mp3", "tremor" or "engine-ogg", on the media in
// folder (bench.mp3, bench.ogg). The exit status: 0 when it played.
int RunJob(const char* job, const std::filesystem::path& folder);

// Alternating pairs (bare, engine) of child processes of `self` for MP3 and Ogg Vorbis; prints
// the medians and the ratios with their goal. False if a child failed.
bool CompareWholeProcesses(const std::filesystem::path& self, const std::filesystem::path& folder, int pairs);
