set(AREA_SOURCES
  SkinFiles.cpp
  SkinLayout.cpp
  SkinLoader.cpp
  SkinText.cpp
  SkinView.cpp
  SkinViewDraw.cpp)
