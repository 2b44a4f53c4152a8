// Message boxes: the handler that answers them, and the default answer without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace {

TEST(MessageBoxes, PresenterSeesEveryBoxAndAnswersIt) {
    std::vector<msgbox::Box> seen;
    // SetPresenter returns the handler it replaces; that handler is restored at the end so later
    // tests see it again.
    auto previous = msgbox::SetPresenter([&](const msgbox::Box& box) {
        seen.push_back(box);
        return IDNO;
    });
    // The owner is an arbitrary non-null value that is only compared, never used as a window.
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    EXPECT_EQ(MessageBoxW(owner, u"text", u"caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[0].text, u"text");
    EXPECT_EQ(seen[0].caption, u"caption");
    EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
    // A null text arrives as an empty string and a null caption as "Error".
    EXPECT_EQ(seen[1].text, u"");
    EXPECT_EQ(seen[1].caption, u"Error");
    msgbox::SetPresenter(previous);
}

TEST(MessageBoxes, WithoutAPresenterTheDefaultButtonAnswers) {
    // With no presenter, MessageBoxW answers with the default button. Each case checks that
    // ButtonsOf, DefaultButton and EscapeButton agree with that answer. MB_DEFBUTTON2 on MB_OK
    // still gives IDOK, because there is only one button.
    auto previous = msgbox::SetPresenter(nullptr);
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int enter;   // the default button, the headless answer
        int escape;  // what Escape presses
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDYES, IDNO},
        // A delete confirmation: unanswered, nothing is deleted.
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO, IDNO},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(msgbox::ButtonsOf(c.type), c.buttons);
        EXPECT_EQ(MessageBoxW(nullptr, u"d", u"", c.type), c.enter);
        EXPECT_EQ(msgbox::DefaultButton(c.type), c.enter);
        EXPECT_EQ(msgbox::EscapeButton(c.type), c.escape);
    }
    msgbox::SetPresenter(previous);
}

}  // namespace
