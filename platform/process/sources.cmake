# Program starts: the device's browser on the desktop's opener.
set(AREA_SOURCES ProcessStart.cpp)
