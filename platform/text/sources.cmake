set(AREA_SOURCES Utf.cpp Cp1252.cpp CodePageConversion.cpp WideString.cpp)
