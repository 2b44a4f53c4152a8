set(AREA_SOURCES LineFile.cpp PlayerFolder.cpp SettingsFile.cpp)
