// SPDX-License-Identifier: MIT
// The calculator's one window. It owns a CalculatorForm, forwards its widget
// events to it and shows the model's state again after every operation.
#pragma once

#include <QIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "form/calculator_form.h"

class QButtonGroup;
class QScreen;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk {

class ResultLabel;
struct Requirement;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // Shows a modal message about a failed computation. Injectable so that tests
  // can see the message without a blocking dialog.
  using MessagePresenter =
      std::function<void(QWidget* parent, const QString& title, const QString& text)>;

  // The client area as drawn, in logical pixels, for the fonts it was drawn
  // for (the layout grows for larger ones: layoutScale()).
  static constexpr int kClientWidthPixels = face::kClientWidthTwips / face::kTwipsPerPixel;
  static constexpr int kClientHeightPixels = face::kClientHeightTwips / face::kTwipsPerPixel;

  // How the window holds its size. Fixed, so that the window manager offers
  // no maximise (X11 and the rest); or as the compositor configures it
  // (Wayland), since xdg-shell ends a client whose window does not take the
  // size of a maximised state, whatever size the program asked for: there the
  // form keeps its places in whatever size the window gets.
  enum class Sizing { Fixed, Configured };
  static Sizing SizingFor(const QString& platformName);

  // Builds the controls, creates the model and runs OnLoad; the caller shows
  // the window. Without a presenter, failures go to a modal QMessageBox.
  explicit Form1(MessagePresenter presenter = {}, QWidget* parent = nullptr,
                 Sizing sizing = Sizing::Fixed);
  ~Form1() override;

  const CalculatorForm& model() const noexcept { return model_; }
  // How much larger than drawn the layout is for the fonts in use (1 for the
  // fonts it was drawn for), at most as large as its screen holds.
  qreal layoutScale() const noexcept { return layoutScale_; }

  // The application icon; a monochrome screen gets the two-colour image.
  static QIcon ApplicationIcon(int screenDepth);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LayOut();
  std::vector<Requirement> ControlsNeed() const;
  qreal WithLargeLabels(std::vector<Requirement>& requirements, qreal labelScale);
  qreal LargestScale() const;
  void SetFittingFont(const QFont& font);
  void LayOutSoon();
  void OptionChecked(int k);
  void ComputeClicked();
  void FieldEdited(int k, const QString& text);
  void SelectOptionByKey(int k, bool forward);
  void ShowModelState();
  void UpdateOptionTabStops();

  CalculatorForm model_;
  MessagePresenter presenter_;
  Sizing sizing_;
  std::array<QRadioButton*, CalculatorForm::kOptionCount> options_{};
  std::array<QLineEdit*, CalculatorForm::kOptionCount> fields_{};
  QButtonGroup* optionGroup_ = nullptr;
  QPushButton* command1_ = nullptr;
  ResultLabel* label5_ = nullptr;
  QLabel* label6_ = nullptr;
  qreal layoutScale_ = 1;
  bool layOutPending_ = false;
  bool settingFittingFont_ = false;
  const QScreen* laidOutFor_ = nullptr;
};

}  // namespace vesk
