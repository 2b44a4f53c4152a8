set(AREA_SOURCES DownMix.cpp)
