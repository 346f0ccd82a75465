// SPDX-License-Identifier: MIT
#include "window/font_check.h"

#include <QFontInfo>
#include <QGuiApplication>

namespace vesk {

// With no font at all Qt still names its generic families ("Sans Serif" and
// the like), but the desktop's font matches no face: it has no family.
std::optional<std::string> FindFontProblem() {
  if (!QFontInfo(QGuiApplication::font()).family().isEmpty()) return std::nullopt;
  return "vesk: no font to draw the window with: the font configuration offers none "
         "(install a font package, such as fonts-dejavu-core, or check FONTCONFIG_FILE)";
}

}  // namespace vesk
