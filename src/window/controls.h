// SPDX-License-Identifier: MIT
// The window's controls with behaviour of their own.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

namespace vesk {

// Enter on the focused button presses it, as Space does; the button is never
// the window's default button.
class CommandButton : public QPushButton {
 public:
  CommandButton(const QString& text, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// An option button whose arrow keys move through the group in option order,
// wrapping around, and select as they go (the window decides where to), and
// which tells the window when it takes the focus.
class OptionButton : public QRadioButton {
 public:
  struct Handlers {
    std::function<void(bool forward)> arrow;
    std::function<void()> focused;
  };

  OptionButton(const QString& text, QWidget* parent, Handlers handlers);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  Handlers handlers_;
};

// An angle's field, a few digits wide. While it is edited, the caret decides
// which part of a longer angle is in sight, as usual; once the focus has gone
// to another control, or the field is disabled, it shows the start of the
// angle: its sign and first digits, never a tail that reads as another number.
class AngleField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace vesk
