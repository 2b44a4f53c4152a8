set(AREA_SOURCES
  Bitmaps.cpp
  Blit.cpp
  BmpDecoder.cpp
  DeviceContext.cpp
  GdiObjects.cpp
  GuiApplication.cpp
  Text.cpp)
