# Ogg Opus input through libopusfile.
set(AREA_SOURCES OpusStream.cpp)
