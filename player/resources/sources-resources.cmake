# The library's resources, built into the code.
set(AREA_SOURCES Strings.cpp Icons.cpp Bitmaps.cpp ResourceLookup.cpp PlaylistsDialog.cpp SmallDialogs.cpp
  BrowserDialogs.cpp)
