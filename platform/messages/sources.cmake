set(AREA_SOURCES MessageApi.cpp ThreadQueue.cpp Window.cpp)
