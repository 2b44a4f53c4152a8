set(AREA_SOURCES SettingsFile.cpp)
