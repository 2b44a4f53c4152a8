// Qt, which the platform layer starts for drawing and fonts, warns on stderr when
// XDG_RUNTIME_DIR is unset. A tool gives it a private folder of the user's instead.
#pragma once

// When XDG_RUNTIME_DIR is unset: makes (or reuses) /tmp/tovrel-runtime-UID, owned by this user
// with mode 0700 and not a link, and points XDG_RUNTIME_DIR at it. Leaves it unset when no such
// folder can be had (Qt then warns as before).
void ProvideRuntimeDir();
