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

// fontconfig keeps caches for the life of the process (Qt never finalises it); under
// LeakSanitizer those show as leaks that are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
