set(AREA_SOURCES
  SkinCheck.cpp
  SkinFiles.cpp
  SkinLayout.cpp
  SkinLoader.cpp
  SkinText.cpp
  SkinView.cpp
  SkinViewDraw.cpp)
