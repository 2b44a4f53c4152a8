# The player's dialogs: the playlist manager, the playlist name dialog, the about box, help.
set(AREA_SOURCES
  OpenDialog.cpp
  PlaylistDialog.cpp
  ListNotify.cpp
  PlaylistNameDialog.cpp
  AboutDialog.cpp
  HelpPage.cpp
  DialogOpeners.cpp
  DialogPainting.cpp)
