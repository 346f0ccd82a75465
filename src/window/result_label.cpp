// SPDX-License-Identifier: MIT
#include "window/result_label.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "form/face.h"
#include "window/face_text.h"

namespace vesk {

QFont LargeLabelFont(qreal pointSize) {
  QFont font(FaceText(face::kLabelFamily));
  font.setPointSizeF(pointSize);
  font.setWeight(QFont::Bold);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

ResultLabel::ResultLabel(QWidget* parent, QRect home, qreal pointSize, int rightLimit,
                         QWidget* speaker)
    : QLabel(parent),
      home_(home),
      pointSize_(pointSize),
      rightLimit_(rightLimit),
      speaker_(speaker) {
  setObjectName(QStringLiteral("Label5"));
  setGeometry(home_);
  setFixedSize(home_.size());
  setFont(LargeLabelFont(pointSize_));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  // The result can be selected with the mouse and copied from its own menu or
  // with Ctrl+C, but the label never takes the keyboard focus.
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QLabel::customContextMenuRequested, this, &ResultLabel::ShowMenu);
  CreateNotice();
}

QString ResultLabel::CopyText() {
  return QLatin1Char('&') + FaceText(face::kCopy);
}

QString ResultLabel::HeardResult(const QString& result) {
  return FaceText(face::kHeading) + QLatin1Char(' ') + result;
}

void ResultLabel::ShowMenu(const QPoint& position) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(CopyText(), this, &ResultLabel::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!text().isEmpty());
  menu->popup(mapToGlobal(position));
}

void ResultLabel::Copy() const {
  const QString copied = hasSelectedText() ? selectedText() : text();
  if (!copied.isEmpty()) {
    QGuiApplication::clipboard()->setText(copied);
  }
}

// Its accessible name is its text (see accessibility.cpp), and QLabel tells
// the accessibility bus of the change.
void ResultLabel::ShowResult(const QString& result) {
  if (text() == result) return;
  setText(result);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  // The result label never takes the focus; whoever lands on the compute button hears
  // the current result with it. (With announcements, screen readers would
  // also speak the changed description: the result twice.)
  speaker_->setAccessibleDescription(result.isEmpty() ? QString() : HeardResult(result));
#endif
  Fit();
}

// Screen readers ignore a label whose text changes away from the focus, so
// each new result is announced as it appears: by the compute button where Qt has
// announcements, else by showing the notification again.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void ResultLabel::CreateNotice() {}

void ResultLabel::Announce() {
  QAccessibleAnnouncementEvent announcement(speaker_, HeardResult(text()));
  QAccessible::updateAccessibility(&announcement);
}
#else
// Screen readers speak a notification as it shows: an empty widget inside the
// result, named by what is to be heard, hidden until the first result and
// shown again for each one.
void ResultLabel::CreateNotice() {
  notice_ = new ResultNotice(this);
  notice_->setObjectName(QStringLiteral("ResultNotice"));
  notice_->setGeometry(0, 0, 0, 0);
  notice_->setFocusPolicy(Qt::NoFocus);
  notice_->hide();
}

void ResultLabel::Announce() {
  notice_->setAccessibleName(HeardResult(text()));
  notice_->hide();
  notice_->show();
}
#endif

qreal ResultLabel::InkWidth(const QString& text, const QFont& font, const QWidget* widget) {
  const QFontMetricsF metrics(font, widget);
  // The ink of the last glyph may reach past its advance.
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right()) + 1;
}

void ResultLabel::SetPlace(QRect home, int rightLimit, qreal fontScale) {
  home_ = home;
  rightLimit_ = rightLimit;
  fontScale_ = fontScale;
  Fit();
}

void ResultLabel::Fit() {
  const QString shown = text();
  const auto neededWidth = [this, &shown](const QFont& font) {
    return InkWidth(shown, font, this);
  };

  QFont font = LargeLabelFont(pointSize_ * fontScale_);
  QRect place = home_;
  if (const qreal needed = neededWidth(font); needed > home_.width()) {
    place.setRight(rightLimit_ - 1);
    const qreal roomWidth = place.width();
    if (needed > roomWidth) {
      // Start from the proportional size and step down until it fits; the
      // sizes are the rule's, then scaled.
      constexpr qreal step = face::kResultStepPoints;
      constexpr qreal smallest = face::kResultSmallestPoints;
      qreal size = std::max(smallest, std::floor(pointSize_ * roomWidth / needed / step) * step);
      font.setPointSizeF(size * fontScale_);
      while (size - step >= smallest && neededWidth(font) > roomWidth) {
        size -= step;
        font.setPointSizeF(size * fontScale_);
      }
    }
  }
  setFont(font);
  setFixedSize(place.size());
  setGeometry(place);
}

}  // namespace vesk
