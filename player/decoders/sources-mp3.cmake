# MP3 decoding over libmad.
set(AREA_SOURCES
  MadInputWindow.cpp
  Mp3Decoder.cpp
  Mp3PcmConversion.cpp
)
