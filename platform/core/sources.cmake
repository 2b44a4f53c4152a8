set(AREA_SOURCES LastError.cpp HandleTable.cpp Waitable.cpp)
