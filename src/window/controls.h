// SPDX-License-Identifier: MIT
// The window's two controls with keyboard behaviour of their own.
#pragma once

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

}  // namespace vesk
