# The library's strings and icons, built into the code.
set(AREA_SOURCES Strings.cpp Icons.cpp)
