set(AREA_SOURCES ForeignPlaylist.cpp SongGathering.cpp)
