# MP3 input: MPEG frame scanning, duration, seek position, tags.
set(AREA_SOURCES
  FrameSync.cpp
  Id3v1.cpp
  Id3v2.cpp
  Id3v2Frames.cpp
  Id3v2Genre.cpp
  Id3v2Text.cpp
  Mp3AudioRegion.cpp
  Mp3Duration.cpp
  Mp3Probe.cpp
  Mp3Seek.cpp
  Mp3VbrHeader.cpp
  MpegFrameHeader.cpp
)
