// The plug-in's exports live in the player core (ItemWindow.cpp, ItemAutomation.cpp,
// LibraryMain.cpp); the core is linked whole into the plug-in and TovrelPlayer.map keeps every
// other symbol inside. This file only gives the library target a source of its own.
#include "shell/CVarnettPlayer.h"
#include "shell/ItemAutomation.h"
#include "shell/ItemWindow.h"
