set(AREA_SOURCES OggDecoder.cpp OggComments.cpp OggPageIndex.cpp)
