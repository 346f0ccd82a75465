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
// So does text set while it is not being edited (by an assistive tool, say).
// The keypad's decimal key types a period, the one decimal separator of an
// angle, whatever character the keyboard layout gives that key.
class AngleField : public QLineEdit {
 public:
  explicit AngleField(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Leave();

  // From the focus coming in, or typing, until the focus goes to another
  // control of the window; a menu or another window on top leaves the field
  // being edited.
  bool edited_ = false;
};

}  // namespace vesk
