// Each UI test starts and ends with no windows and no message box presenter.
#pragma once

#include <gtest/gtest.h>

#include "MessageBoxHook.h"
#include "platform/msgbox.h"
#include "platform/ui.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Initialize(); }
    void TearDown() override {
        ui::DestroyAllWindows();
        testsupport::SetMessageBoxHook(nullptr);
        msgbox::SetPresenter(nullptr);
        ui::RunFor(0);
    }
};
