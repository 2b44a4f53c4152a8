set(AREA_SOURCES PlaylistModel.cpp PlaylistFile.cpp PlaylistCatalogue.cpp PlaylistView.cpp)
