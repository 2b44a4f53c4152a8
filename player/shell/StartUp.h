// The start-up sequence: folders, settings, current playlist, skin, view binding, engine.
// Run by the item window's refresh protocol once the item is shown, and again when the host
// has reset the item's height (a new skin does not run it). When the settings' skin does not
// load, the first skin of the skins folder (by name) that does is used instead, without writing
// the settings; with none at all the item stays a strip with a notice. UI thread only.
#pragma once

void RunStartUp();
