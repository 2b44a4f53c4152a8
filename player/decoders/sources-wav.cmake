set(AREA_SOURCES WavDecoder.cpp)
