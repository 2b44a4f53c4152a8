// The UI tests share one screen for the whole run, as a host does.
#include <gtest/gtest.h>

#include "platform/ui.h"

namespace {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ui::Initialize(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
