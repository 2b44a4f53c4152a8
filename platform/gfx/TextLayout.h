// Font mapping from LOGFONTW to QFont, and the line layout of DrawTextW. Internal.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/gfx.h"

namespace gfx::internal {

// Height used for lfHeight 0 (the font mapper's default) and for the system font.
constexpr int kDefaultFontPixels = 13;
constexpr int kMaxFontPixels = 1024;

// Needs the Qt application (EnsureGuiApplication).
QFont MakeQFont(const LOGFONTW& logFont);

// Removes mnemonic marks: "&x" -> "x", "&&" -> "&".
QString StripPrefixes(const QString& text);

}  // namespace gfx::internal
