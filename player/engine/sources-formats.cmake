# The FLAC and Opus kinds, and the look at an Ogg file's first page that tells its codec.
set(AREA_SOURCES FlacSource.cpp OpusSource.cpp OggCodecProbe.cpp)
