set(AREA_SOURCES
  Bitmaps.cpp
  Blit.cpp
  DeviceContext.cpp
  GdiObjects.cpp
  GuiApplication.cpp
  ShapedText.cpp
  Text.cpp)
