# FLAC input: libFLAC's stream decoder over the file, frame headers read for the stream's end.
set(AREA_SOURCES FlacFrameHeader.cpp FlacStream.cpp)
