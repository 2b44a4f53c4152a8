// The Qt application object that fonts need. A host with windows asks for it on screen before
// drawing; tools and tests get an off-screen one made here on first use.
#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <mutex>

#include "gfx/GfxInternal.h"

namespace gfx::internal {

void EnsureGuiApplication(bool onScreen) {
    static std::once_flag once;
    std::call_once(once, [onScreen] {
        if (QCoreApplication::instance() != nullptr) {
            return;
        }
        // Drawing needs no display: without an explicit choice, stay off screen.
        if (!onScreen && std::getenv("QT_QPA_PLATFORM") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        static int argc = 1;
        static char name[] = "tovrel";
        static char* argv[] = {name, nullptr};
        // Never destroyed: fonts live in process-wide tables until exit.
        new QApplication(argc, argv);
    });
}

}  // namespace gfx::internal
