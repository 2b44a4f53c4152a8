// The item on a stand-in home screen with three playlists, the manager opened from the skin's
// playlist button, and every message box and program start recorded.
//
// default.pl: the three demo tracks and a missing file (current 0); jazz.pl: two demo tracks
// (current 1); quiet.pl: only a missing file. The settings name default.pl and the test skin.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ItemHost.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace dialogtest {

// Device paths of the songs in the player folder.
inline const std::u16string kMorning = u"\\player\\audio\\Morning Chords.mp3";
inline const std::u16string kMelody = u"\\player\\audio\\Little Melody.ogg";
inline const std::u16string kBells = u"\\player\\audio\\Bell Tones.wav";
inline const std::u16string kGone = u"\\player\\audio\\gone.mp3";

// The settings file as the stand-in home screen writes it (single-byte text), unchanged until
// the player writes it.
inline const std::string kFirstConfig = "default.pl\r\ntest.xml";

// The line-file form of some lines, as the player writes it (single-byte names only).
std::string LineForm(const std::vector<std::u16string>& lines);

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Taps the skin's playlist button and lets the manager open.
    void OpenManager();
    // The automation calls, each followed by a short run of the UI; failures fail the test.
    void Command(int id);
    void Pick(int id, const std::string& text);
    void PickRow(int id, int row);
    void Type(int id, const std::string& text);
    std::string Dialogs() const;

    std::string ReadPlayerFile(const std::string& relative) const;
    std::vector<std::string> Playlists() const;
    std::u16string Playing() const;  // the current entry's path while playing, else empty

    std::unique_ptr<shelltest::ItemHost> host;
    // Every box shown; each is answered with the next of `answers`, else with its default
    // button, as a box nobody answers is.
    std::vector<msgbox::Box> boxes;
    std::vector<int> answers;
    std::vector<process::Launch> launches;

private:
    msgbox::Handler previousBoxes_;
    process::Hook previousStarts_;
};

}  // namespace dialogtest
