set(AREA_SOURCES IconStore.cpp ImageListApi.cpp ImageListBitmaps.cpp KindIcons.cpp FileInfo.cpp)
