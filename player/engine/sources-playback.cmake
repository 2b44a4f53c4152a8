# The engine object and its playback thread.
set(AREA_SOURCES PlayerEngine.cpp PlaybackRun.cpp Mp3Playback.cpp OggPlayback.cpp WavPlayback.cpp)
