set(AREA_SOURCES BmpDecoder.cpp Pixels.cpp)
