# What the engine and every decoder share: the file reader and the track record.
set(AREA_SOURCES FileSource.cpp TrackTitle.cpp Utf8ToWide.cpp)
