// Message boxes in tests: a hook sees every box (owner, text, caption, flags) and answers it,
// so a test can record what the user would be told and choose the button. It takes the place
// of the screen's presenter (the product's seam, msgbox::SetPresenter) until it is removed.
#pragma once

#include "platform/msgbox.h"

namespace testsupport {

// Installs the hook (null: none, boxes go to standard error with their default button) and
// returns the handler it replaces, to be put back with another call.
msgbox::Handler SetMessageBoxHook(msgbox::Handler hook);

}  // namespace testsupport
