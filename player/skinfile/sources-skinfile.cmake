set(AREA_SOURCES SkinParser.cpp SkinText.cpp)
