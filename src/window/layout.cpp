// SPDX-License-Identifier: MIT
#include "window/layout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "window/result_label.h"

namespace vesk {

namespace {

// QLineEdit keeps its text this far inside the style's contents rectangle.
constexpr int kLineEditHorizontalMargin = 2;
// One clear pixel above and below a field's text, so digits never touch the frame.
constexpr int kFieldTextClearance = 1;
// The text cursor, drawn after the last character.
constexpr int kCursorWidth = 1;

std::vector<Requirement> Fits(const QString& what, QSizeF needed, QSize available) {
  return {{what + QStringLiteral(" width"), needed.width(), qreal(available.width())},
          {what + QStringLiteral(" height"), needed.height(), qreal(available.height())}};
}

QString Describe(const QWidget* widget) {
  return widget->objectName();
}

}  // namespace

int ScaledFloor(int twips, qreal scale) {
  return static_cast<int>(std::floor(twips * scale / kTwipsPerPixel));
}

int ScaledCeil(int twips, qreal scale) {
  return static_cast<int>(std::ceil(twips * scale / kTwipsPerPixel));
}

QRect Pixels(const Place& place, qreal scale) {
  const int x = ScaledFloor(place.left, scale);
  const int y = ScaledFloor(place.top, scale);
  return QRect(x, y, ScaledCeil(place.left + place.width, scale) - x,
               ScaledCeil(place.top + place.height, scale) - y);
}

qreal LargestScaleWithin(int twips, int pixels) {
  qreal scale = qreal(pixels) * kTwipsPerPixel / twips;
  // The quotient may round up past the scale that lands exactly on `pixels`.
  while (scale > 0 && ScaledCeil(twips, scale) > pixels) {
    scale = std::nextafter(scale, qreal(0));
  }
  return scale;
}

QSize FrameAllowance(const QFont& desktopFont, QSize measured) {
  const int titleBar = 2 * QFontMetrics(desktopFont).height();
  return QSize(2 * kFrameBorder, titleBar + 2 * kFrameBorder).expandedTo(measured);
}

QFont ScaledFont(const QFont& font, qreal factor) {
  QFont scaled;
  if (font.pointSizeF() > 0) {
    scaled.setPointSizeF(font.pointSizeF() * factor);
  } else {
    scaled.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
  }
  return scaled;
}

qreal LayoutScale(const std::vector<Requirement>& requirements) {
  qreal scale = 1;
  for (const Requirement& requirement : requirements) {
    scale = std::max(scale, requirement.Ratio());
  }
  return scale;
}

qreal LargeLabelScale(qreal controlsScale, int logicalDpi) {
  // A twip is 1/1440 inch.
  constexpr qreal kLayoutDpi = 1440.0 / kTwipsPerPixel;
  return std::max<qreal>(1, controlsScale * kLayoutDpi / logicalDpi);
}

std::vector<Requirement> OptionNeeds(const QRadioButton* option, QSize available) {
  // Across: the style's own width for the indicator, its spacing and the
  // caption. Down: a line of the caption, or the indicator if taller (the
  // style's size hint adds room for a focus frame that the layout never had).
  QStyleOptionButton button;
  button.initFrom(option);
  const int indicator =
      option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &button, option);
  const QFontMetricsF metrics(option->font(), option);
  const QSizeF needed(option->sizeHint().width(), std::max(metrics.height(), qreal(indicator)));
  return Fits(Describe(option), needed, available);
}

std::vector<Requirement> FieldNeeds(const QLineEdit* field, QSize available) {
  // The frame as QLineEdit draws it (its own initStyleOption is protected).
  QStyleOptionFrame frame;
  frame.initFrom(field);
  frame.rect = QRect(QPoint(0, 0), available);
  frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
  const QSize around = available - contents.size();
  const QFontMetricsF metrics(field->font(), field);
  qreal widestDigit = 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
  }
  const QSizeF needed(
      kFieldDigits * widestDigit + 2 * kLineEditHorizontalMargin + kCursorWidth + around.width(),
      metrics.height() + 2 * kFieldTextClearance + around.height());
  return Fits(Describe(field), needed, available);
}

std::vector<Requirement> ButtonNeeds(const QPushButton* button, QSize available) {
  return Fits(Describe(button), button->sizeHint(), available);
}

std::vector<Requirement> LabelNeeds(const QLabel* label, QSize available) {
  const QFontMetricsF metrics(label->font(), label);
  const QRectF ink = metrics.boundingRect(label->text());
  const QSizeF needed(ResultLabel::InkWidth(label->text(), label->font(), label),
                      std::max(metrics.height(), metrics.ascent() + ink.bottom()));
  return Fits(Describe(label), needed, available);
}

std::optional<qreal> LineHeightBound(const QFont& font, const QWidget* widget, qreal pointSize) {
  const QFontInfo face(font);
  if (font.pointSizeF() <= 0 ||
      !QFontDatabase::isSmoothlyScalable(face.family(), face.styleName())) {
    return std::nullopt;
  }
  // A scalable face's ascent and descent are its design's in proportion to
  // the size, each rounded to 1/64 of a pixel or outwards to a whole one.
  constexpr qreal kRounding = 1.0 / 64;
  constexpr qreal kWholePixels = 2;
  const qreal height = QFontMetricsF(font, widget).height();
  return (height + kRounding) * pointSize / font.pointSizeF() + kWholePixels;
}

qreal WidestResultWidth(const QFont& font, const QWidget* widget) {
  const QFontMetricsF metrics(font, widget);
  const auto widest = [&metrics](QString characters) {
    return *std::max_element(characters.begin(), characters.end(), [&metrics](QChar a, QChar b) {
      return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
    });
  };
  const QChar digit = widest(QStringLiteral("0123456789"));
  // A sign, 15 significant digits with a separator after the first, and an
  // exponent of three digits with its sign.
  const QString text = QLatin1Char('-') + digit + widest(QStringLiteral(".,")) +
                       QString(14, digit) + QLatin1Char('E') + widest(QStringLiteral("+-")) +
                       QString(3, digit);
  return ResultLabel::InkWidth(text, font, widget);
}

}  // namespace vesk
