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

void AngleField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A menu that opens, or another window that takes over, leaves the field
  // still being edited: its caret stays where it was.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
    home(false);
  }
}

// Disabled while its window is inactive, the field never sees the focus go.
void AngleField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    home(false);
  }
}

}  // namespace vesk
