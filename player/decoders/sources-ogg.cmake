set(AREA_SOURCES OggDecoder.cpp OggComments.cpp OggPageIndex.cpp OggLinkSetups.cpp VorbisSetupCheck.cpp)
