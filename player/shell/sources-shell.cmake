# Application state and start-up, player control, the home-screen item window.
set(AREA_SOURCES
  LibraryMain.cpp
  PlayerShell.cpp
  StartUp.cpp
  PlayerControl.cpp
  PlayerCommands.cpp
  SkinInteraction.cpp
  ItemWindow.cpp
  ItemRefresh.cpp
  ItemPaint.cpp
  ItemAutomation.cpp
  ResumeFile.cpp
  ResumePoint.cpp)
