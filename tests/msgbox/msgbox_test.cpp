// Message boxes: the hook tests install, the presenter, and the default answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace {

TEST(MessageBoxes, HookSeesEveryBoxAndAnswersIt) {
    std::vector<msgbox::Box> seen;
    auto previous = msgbox::SetHook([&](const msgbox::Box& box) {
        seen.push_back(box);
        return IDNO;
    });
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    EXPECT_EQ(MessageBoxW(owner, u"text", u"caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[0].text, u"text");
    EXPECT_EQ(seen[0].caption, u"caption");
    EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(seen[1].text, u"");
    EXPECT_EQ(seen[1].caption, u"Error");

    // Without a hook the presenter answers; with neither, the default button does.
    msgbox::SetHook(nullptr);
    auto presenter = msgbox::SetPresenter([](const msgbox::Box&) { return IDCANCEL; });
    EXPECT_EQ(MessageBoxW(nullptr, u"p", u"", MB_OKCANCEL), IDCANCEL);
    msgbox::SetPresenter(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, u"d", u"", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"d", u"", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"d", u"", MB_YESNOCANCEL), IDYES);
    msgbox::SetPresenter(presenter);
    msgbox::SetHook(previous);
}

}  // namespace
