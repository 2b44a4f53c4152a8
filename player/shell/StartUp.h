// The start-up sequence: folders, settings, current playlist, skin, view binding, engine.
// Run by the item window's refresh protocol once the item is shown, and again on a restart
// request (a new skin). UI thread only.
#pragma once

void RunStartUp();
