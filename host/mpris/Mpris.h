// The desktop's media keys and player panels: while the host shows an automated item it owns
// the session bus name org.mpris.MediaPlayer2.tovrel and offers the MPRIS interfaces
// (org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player) at /org/mpris/MediaPlayer2.
// Every call acts as the matching tap on the skin, through the item's automation, on the UI
// thread (Qt delivers bus calls there). Property changes are signalled when the item reports a
// track start or the playlist's end, after each call, and when the screen's refresh tick finds
// the state changed (a tap on the skin): no timer of its own.
//
// This header has no Qt in it, so the host's main file stays free of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

class ItemEvents;
class TodayItem;

class Mpris {
public:
    // Connects to the session bus and takes the name. Without a bus, or when the name is
    // taken, says so in one line on stderr and returns null: the host runs on without it.
    static std::unique_ptr<Mpris> Start(TodayItem& item, ItemEvents& events);
    virtual ~Mpris() = default;

    // The screen's refresh tick: signals what changed since the last look.
    virtual void Poll() = 0;
};

// A second start on a player folder in use: gives the songs (absolute paths or URIs; none:
// nothing is added) to the screen of process `holder` over the session bus, asks it to raise
// its window, and writes what it left out to standard error. False, with nothing said, when
// there is no session bus or that screen offers no service on it (the caller gives its message).
// Call before the UI starts (it makes a Qt core application of its own for the call).
bool HandToRunningScreen(long holder, const std::vector<std::string>& locations);

}  // namespace host
