/*
 * Hands the test hook to msgbox::SetPresenter and returns the handler it replaced.
 */
#include "MessageBoxHook.h"

namespace testsupport {

msgbox::Handler SetMessageBoxHook(msgbox::Handler hook) { return msgbox::SetPresenter(std::move(hook)); }

}  // namespace testsupport
