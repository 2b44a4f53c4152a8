set(AREA_SOURCES
  SkinFallback.cpp
  SkinFiles.cpp
  SkinLayout.cpp
  SkinLoader.cpp
  SkinView.cpp
  SkinViewDraw.cpp)
