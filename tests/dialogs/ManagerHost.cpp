#include "ManagerHost.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "MessageBoxHook.h"
#include "TestSkin.h"
#include "platform/automation.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace dialogtest {

// Each char16_t becomes its low byte, then its high byte. Lines are joined by a single-byte CR LF,
// and the last byte of each non-empty line is dropped, so {u"1", u"ab"} gives "1", then "\r\n",
// then "a\0b".
std::string LineForm(const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) bytes += "\r\n";
        for (char16_t c : lines[i]) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        if (!lines[i].empty()) bytes.pop_back();
    }
    return bytes;
}

void ManagerTest::SetUp() {
    previousBoxes_ = testsupport::SetMessageBoxHook([this](const msgbox::Box& box) {
        boxes.push_back(box);
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
        // Unanswered, a Yes/No box with MB_DEFBUTTON2 returns IDNO and one without it returns
        // IDYES; every other box kind returns IDOK.
        const bool second = (box.type & MB_DEFBUTTON2) != 0;
        switch (box.type & 0xF) {
            case MB_YESNO:
                return second ? IDNO : IDYES;
            case MB_OKCANCEL:
                return second ? IDCANCEL : IDOK;
            default:
                return IDOK;
        }
    });
    previousStarts_ = process::SetHook([this](const process::Launch& launch) {
        launches.push_back(launch);
        return true;
    });
    host = std::make_unique<shelltest::ItemHost>(shelltest::DemoTracks(), std::vector<std::u16string>{kGone});
    const auto playlists = host->root() / "player" / "playlists";
    // Written before Start, so both playlists are in place when the item starts.
    std::ofstream(playlists / "jazz.pl", std::ios::binary) << LineForm({u"1", kMorning, kMelody});
    std::ofstream(playlists / "quiet.pl", std::ios::binary) << LineForm({u"0", kGone});
    host->Start();
}

void ManagerTest::TearDown() {
    ui::DestroyAllWindows();
    host.reset();
    // The hooks are restored only after the windows and the host are gone, so no late box or
    // launch reaches the lambdas that capture this fixture.
    testsupport::SetMessageBoxHook(previousBoxes_);
    process::SetHook(previousStarts_);
}

void ManagerTest::OpenManager() {
    host->Tap(shelltest::kPlaylistRect);
    host->Run(50);
}

void ManagerTest::Command(int id) {
    std::string error;
    EXPECT_TRUE(ui::automation::Command(id, error)) << error;
    host->Run(30);
}

void ManagerTest::Pick(int id, const std::string& text) {
    std::string error;
    EXPECT_TRUE(ui::automation::Pick(id, text, error)) << error;
    host->Run(30);
}

void ManagerTest::PickRow(int id, int row) {
    std::string error;
    EXPECT_TRUE(ui::automation::PickRow(id, row, error)) << error;
    host->Run(30);
}

void ManagerTest::Type(int id, const std::string& text) {
    std::string error;
    EXPECT_TRUE(ui::automation::Type(id, text, error)) << error;
    host->Run(10);
}

std::string ManagerTest::Dialogs() const { return ui::automation::DescribeDialogs(); }

std::string ManagerTest::ReadPlayerFile(const std::string& relative) const {
    std::ifstream in(host->root() / "player" / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ManagerTest::Playlists() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(host->root() / "player" / "playlists")) {
        names.push_back(e.path().filename().string());
    }
    // Sorted because directory iteration order is unspecified; the settings file "config" is
    // listed with the playlists.
    std::sort(names.begin(), names.end());
    return names;
}

std::u16string ManagerTest::Playing() const {
    const TodayItemStatus status = host->Status();
    // A playState of 1 means playing; any other state yields an empty path.
    return status.playState == 1 ? std::u16string(status.path) : std::u16string();
}

}  // namespace dialogtest
