# MP3 input: file reader, MPEG frame scanning, duration, seek position, tags.
set(AREA_SOURCES
  FileSource.cpp
  FrameSync.cpp
  Id3v1.cpp
  Mp3AudioRegion.cpp
  Mp3Duration.cpp
  Mp3Probe.cpp
  Mp3Seek.cpp
  Mp3VbrHeader.cpp
  MpegFrameHeader.cpp
  Utf8ToWide.cpp
)
