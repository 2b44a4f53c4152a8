set(AREA_SOURCES MessageBoxService.cpp)
