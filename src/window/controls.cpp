// SPDX-License-Identifier: MIT
#include "window/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <utility>

namespace vesk {

namespace {

bool IsPlainKey(const QKeyEvent* event) {
  return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsPlainKey(event)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

OptionButton::OptionButton(const QString& text, QWidget* parent, Handlers handlers)
    : QRadioButton(text, parent), handlers_(std::move(handlers)) {}

void OptionButton::keyPressEvent(QKeyEvent* event) {
  if (IsPlainKey(event)) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Left:
        handlers_.arrow(false);
        return;
      case Qt::Key_Down:
      case Qt::Key_Right:
        handlers_.arrow(true);
        return;
      default:
        break;
    }
  }
  QRadioButton::keyPressEvent(event);
}

void OptionButton::focusInEvent(QFocusEvent* event) {
  QRadioButton::focusInEvent(event);
  handlers_.focused();
}

AngleField::AngleField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!edited_) home(false);
  });
}

// Under Polish, German and many other layouts the keypad's decimal key gives
// a comma, which ends the number in an angle ("30,5" reads as 30).
void AngleField::keyPressEvent(QKeyEvent* event) {
  edited_ = true;
  if ((event->modifiers() & Qt::KeypadModifier) &&
      (event->key() == Qt::Key_Comma || event->key() == Qt::Key_Period) &&
      !event->text().isEmpty()) {
    QKeyEvent period(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."),
                     event->isAutoRepeat(), event->count());
    QLineEdit::keyPressEvent(&period);
    event->setAccepted(period.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void AngleField::inputMethodEvent(QInputMethodEvent* event) {
  edited_ = true;
  QLineEdit::inputMethodEvent(event);
}

void AngleField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  edited_ = true;
}

void AngleField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A menu that opens, or another window that takes over, leaves the field
  // still being edited: its caret stays where it was.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
    Leave();
  }
}

// Disabled while its window is inactive, the field never sees the focus go.
void AngleField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    Leave();
  }
}

void AngleField::Leave() {
  edited_ = false;
  home(false);
}

}  // namespace vesk
