# MP3 decoding over libmad.
set(AREA_SOURCES
  Mp3Decoder.cpp
  Mp3PcmConversion.cpp
)
