# The engine object, its sources (one per kind, opened through one table) and its playback thread.
set(AREA_SOURCES PlayerEngine.cpp PlaybackRun.cpp SourceTable.cpp Mp3Source.cpp OggSource.cpp WavSource.cpp
                 OpenFailureText.cpp)
