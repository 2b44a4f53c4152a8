set(AREA_SOURCES IconStore.cpp ImageListApi.cpp KindIcons.cpp FileInfo.cpp)
