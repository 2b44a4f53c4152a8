set(AREA_SOURCES LineFile.cpp PlayerFolder.cpp PlaylistContents.cpp PlaylistText.cpp SettingsNames.cpp)
