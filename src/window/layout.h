// SPDX-License-Identifier: MIT
// The window's layout: places kept in twips, as the layout was drawn, and the
// one scale that gives every control the room its font needs.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "form/face.h"

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vesk {

// At 96 dpi 15 twips make a logical pixel; Qt's high-DPI scaling does the rest.
using face::kTwipsPerPixel;

// How many digits a field shows whole at the fonts the layout was drawn for;
// a larger or wider font never shows fewer.
constexpr int kFieldDigits = 4;

// A place of the window's table (face.json), in twips.
using face::Place;

// `place` in logical pixels at `scale`: the left and top edges rounded down,
// the right and bottom ones up, so nothing is ever smaller than `scale` times
// its size; at scale 1, exactly the twips divided by 15.
QRect Pixels(const Place& place, qreal scale = 1);

// One scaled length of the layout (see Pixels): rounded down or up.
int ScaledFloor(int twips, qreal scale);
int ScaledCeil(int twips, qreal scale);

// The largest scale at which `twips` take no more than `pixels` (ScaledCeil),
// to the last bit or so: they fill the pixels exactly.
qreal LargestScaleWithin(int twips, int pixels);

// Room for the frame that a window manager puts round a window: the frame as
// measured once the window has one, and at least a title bar two lines of
// the desktop's font tall with borders of kFrameBorder pixels, so that a
// window laid out before it has a frame still fits in one.
constexpr int kFrameBorder = 8;
QSize FrameAllowance(const QFont& desktopFont, QSize measured);

// `font`'s size times `factor`, and nothing else of it set (the rest comes
// from where the font is used).
QFont ScaledFont(const QFont& font, qreal factor);

// What a control's font needs against what its place holds, in pixels at
// scale 1. The layout's scale is the largest `needed / available`.
struct Requirement {
  QString what;
  qreal needed;
  qreal available;
  qreal Ratio() const { return needed / available; }
};

// The scale that meets every requirement, never below 1: at the fonts the
// layout was drawn for the window stays exactly as drawn.
qreal LayoutScale(const std::vector<Requirement>& requirements);

// How much larger than their points the two large labels' fonts are: as much
// as the controls' fonts make the layout grow (`controlsScale`), in pixels,
// less what a font resolution above the layout's own 96 dpi gives every font
// already. Never below 1: at the fonts the layout was drawn for, exactly 1.
qreal LargeLabelScale(qreal controlsScale, int logicalDpi);

// The requirement of each kind of control, from its own font and style.
// An option button: its caption whole beside its indicator.
std::vector<Requirement> OptionNeeds(const QRadioButton* option, QSize available);
// A field: kFieldDigits of the widest digit, tops and bottoms clear of the frame.
std::vector<Requirement> FieldNeeds(const QLineEdit* field, QSize available);
// A push button: its caption whole inside the button's margins.
std::vector<Requirement> ButtonNeeds(const QPushButton* button, QSize available);
// A label of one line drawn from its top left: its text's ink whole.
std::vector<Requirement> LabelNeeds(const QLabel* label, QSize available);

// At least the line height that `font`'s face has at `pointSize`, from its
// height at its own size, where that engine exists anyway; nothing for a face
// that does not scale smoothly (a bitmap font has sizes of its own).
std::optional<qreal> LineHeightBound(const QFont& font, const QWidget* widget, qreal pointSize);

// The widest text a result can be in `font` (22 characters, "-d,d…dE+ddd",
// with the widest digit and separator), as the result label measures it.
qreal WidestResultWidth(const QFont& font, const QWidget* widget);

}  // namespace vesk
