// SPDX-License-Identifier: MIT
#include "window/form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "form/face.h"
#include "window/accessibility.h"
#include "window/controls.h"
#include "window/face_text.h"
#include "window/icon_pixels.h"
#include "window/layout.h"
#include "window/result_label.h"

namespace vesk {

namespace {

// The places of the window's table (face.json), in twips; each option's own
// are face::kOptions[i].option and .text.
using face::kCommand1Place;
using face::kLabel5Place;
using face::kLabel5Points;
using face::kLabel6Place;
using face::kLabel6Points;

// The client area as drawn.
using face::kClientHeightTwips;
using face::kClientWidthTwips;

// Where a result wider than Label5 may reach: the margin on the window's
// right is as wide as the one on its left, where the option buttons start.
constexpr int kResultRightLimitTwips = kClientWidthTwips - face::kResultRightMarginTwips;
static_assert(face::kResultRightMarginTwips == face::kOptions[0].option.left);

// Each requirement and the scale, for QT_LOGGING_RULES="vesk.layout.debug=true".
Q_LOGGING_CATEGORY(lcLayout, "vesk.layout", QtInfoMsg)

void Append(std::vector<Requirement>& requirements, const std::vector<Requirement>& more) {
  requirements.insert(requirements.end(), more.begin(), more.end());
}

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

Form1::Form1(MessagePresenter presenter, QWidget* parent, Sizing sizing)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      presenter_(presenter ? std::move(presenter) : MessagePresenter(&ShowMessageBox)),
      sizing_(sizing) {
  InstallWindowAccessibility();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FaceText(face::kCaption));
  setWindowIcon(ApplicationIcon(screen() != nullptr ? screen()->depth() : 32));

  // The rows: an option button and its angle field.
  optionGroup_ = new QButtonGroup(this);
  optionGroup_->setExclusive(true);
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);

    const QString caption = FaceText(face::kOptions[i].caption);
    auto* option = new OptionButton(caption, this,
                                    {[this, k](bool forward) { SelectOptionByKey(k, forward); },
                                     [this] { UpdateOptionTabStops(); }});
    option->setObjectName(QStringLiteral("Option%1").arg(k));
    optionGroup_->addButton(option, k);
    options_[i] = option;

    auto* field = new AngleField(this);
    field->setObjectName(QStringLiteral("Text%1").arg(k));
    // QLineEdit stops at 32767 characters by default; the fields have no limit.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setAccessibleName(FaceText(face::kFieldNamePattern).arg(caption));
    field->setAccessibleDescription(FaceText(face::kFieldDescription));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this,
            [this, k](const QString& text) { FieldEdited(k, text); });
    fields_[i] = field;
  }
  options_[0]->setChecked(true);
  // An option becomes checked by a click, an arrow key, an accessibility
  // tool's Toggle or the code: whichever it was, that option is selected.
  connect(optionGroup_, &QButtonGroup::idToggled, this, [this](int k, bool checked) {
    if (checked) OptionChecked(k);
  });

  command1_ = new CommandButton(FaceText(face::kCompute), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  connect(command1_, &QPushButton::clicked, this, &Form1::ComputeClicked);

  // The result and its heading.
  label5_ = new ResultLabel(this, Pixels(kLabel5Place), kLabel5Points,
                            ScaledFloor(kResultRightLimitTwips, 1), command1_);
  label6_ = new QLabel(FaceText(face::kHeading), this);
  label6_->setObjectName(QStringLiteral("Label6"));
  label6_->setTextFormat(Qt::PlainText);
  label6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label6_->setWordWrap(false);
  label6_->setFocusPolicy(Qt::NoFocus);
  label5_->setHeading(label6_);

  // The fields, the compute button, then the option group.
  QWidget* previous = nullptr;
  const auto next = [&previous](QWidget* widget) {
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  };
  for (QLineEdit* field : fields_)
    next(field);
  next(command1_);
  for (QRadioButton* option : options_)
    next(option);

  LayOut();
  model_.OnLoad();
  ShowModelState();
  fields_[0]->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() = default;

Form1::Sizing Form1::SizingFor(const QString& platformName) {
  return platformName.startsWith(QLatin1String("wayland")) ? Sizing::Configured : Sizing::Fixed;
}

// Every place is its twips at one scale: 1 at the fonts the layout was drawn
// for, more where a font in use needs more room than its control has there,
// but no more than the window's screen holds. Where the fonts ask for more,
// every font of the window is made smaller by one factor until each text is
// whole at that scale.
void Form1::LayOut() {
  if (testAttribute(Qt::WA_SetFont)) SetFittingFont(QFont());
  laidOutFor_ = screen();
  const QFont desktopFont = font();
  std::vector<Requirement> requirements = ControlsNeed();
  // The heading and the result grow as the controls' fonts make the layout grow.
  const qreal labelScale = LargeLabelScale(LayoutScale(requirements), logicalDpiY());
  qreal fontFactor = 1;
  qreal scale = WithLargeLabels(requirements, labelScale);
  if (scale > 1) {
    const qreal largest = LargestScale();
    // The needs follow the fonts' sizes closely but not exactly (hinting,
    // frames that keep their width): a few passes settle it. Fonts that do
    // not shrink as measured at all end at the largest scale all the same.
    constexpr int kFittingPasses = 4;
    for (int pass = 0; scale > largest && pass < kFittingPasses; ++pass) {
      fontFactor *= largest / scale;
      SetFittingFont(ScaledFont(desktopFont, fontFactor));
      requirements = ControlsNeed();
      scale = WithLargeLabels(requirements, labelScale * fontFactor);
    }
    scale = std::min(scale, largest);
    qCDebug(lcLayout, "fonts at %.3f of their size, the screen holds a scale of %.3f", fontFactor,
            largest);
  }
  for (const Requirement& requirement : requirements) {
    qCDebug(lcLayout, "%s: %.2f of %.0f px, ratio %.3f", qPrintable(requirement.what),
            requirement.needed, requirement.available, requirement.Ratio());
  }
  const QSize size(ScaledCeil(kClientWidthTwips, scale), ScaledCeil(kClientHeightTwips, scale));
  qCDebug(lcLayout, "scale %.3f, large labels %.3f, client area %d x %d px, fonts %s / %s", scale,
          labelScale * fontFactor, size.width(), size.height(),
          qPrintable(fields_[0]->font().toString()), qPrintable(label6_->font().toString()));
  layoutScale_ = scale;

  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i]->setGeometry(Pixels(face::kOptions[i].option, scale));
    fields_[i]->setGeometry(Pixels(face::kOptions[i].text, scale));
  }
  command1_->setGeometry(Pixels(kCommand1Place, scale));
  label6_->setFixedSize(Pixels(kLabel6Place, scale).size());
  label6_->setGeometry(Pixels(kLabel6Place, scale));
  label5_->SetPlace(Pixels(kLabel5Place, scale), ScaledFloor(kResultRightLimitTwips, scale),
                    labelScale * fontFactor);
  switch (sizing_) {
    case Sizing::Fixed:
      setFixedSize(size);
      break;
    case Sizing::Configured:
      // Not even a minimum: a maximised state smaller than the window (a
      // panel on a small screen) must be taken all the same. Maximised or
      // full screen, the compositor's size holds until the window is back to
      // normal, which gives it its own size again.
      if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) resize(size);
      break;
  }
}

// What the option buttons, the fields and the compute button need in their own fonts.
std::vector<Requirement> Form1::ControlsNeed() const {
  std::vector<Requirement> requirements;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    Append(requirements, OptionNeeds(options_[i], Pixels(face::kOptions[i].option).size()));
    Append(requirements, FieldNeeds(fields_[i], Pixels(face::kOptions[i].text).size()));
  }
  Append(requirements, ButtonNeeds(command1_, Pixels(kCommand1Place).size()));
  return requirements;
}

// Adds what the heading and the result need, their fonts `labelScale` times their
// points, and gives the scale that meets every requirement. Measured as
// drawn: wider faces than the layout's own may widen it further, but the
// labels do not grow with that part themselves.
qreal Form1::WithLargeLabels(std::vector<Requirement>& requirements, qreal labelScale) {
  label6_->setFont(LargeLabelFont(kLabel6Points * labelScale));
  Append(requirements, LabelNeeds(label6_, Pixels(kLabel6Place).size()));
  // The result: the widest result there can be, at the smallest size, in the
  // room up to the right margin (a pixel more: the label's left edge and the
  // margin are both rounded down), and a line of its laid-out size. So a
  // result is always shown whole on one line and the window never changes
  // under it.
  Append(requirements,
         {{QStringLiteral("Label5 widest result"),
           WidestResultWidth(LargeLabelFont(face::kResultSmallestPoints * labelScale), label5_) + 1,
           qreal(ScaledFloor(kResultRightLimitTwips, 1) - Pixels(kLabel5Place).left())}});
  // The line is measured only where it can decide the scale: a font engine of
  // its own costs more than the rest of the pass, and the heading's face at
  // its size, which the window needs anyway, bounds it.
  const qreal label5Height = qreal(Pixels(kLabel5Place).height());
  const std::optional<qreal> label5HeightBound =
      LineHeightBound(label6_->font(), label5_, kLabel5Points * labelScale);
  if (label5HeightBound && *label5HeightBound / label5Height <= LayoutScale(requirements)) {
    qCDebug(lcLayout, "Label5 height: at most %.2f of %.0f px, below the scale", *label5HeightBound,
            label5Height);
  } else {
    Append(requirements,
           {{QStringLiteral("Label5 height"),
             QFontMetricsF(LargeLabelFont(kLabel5Points * labelScale), label5_).height(),
             label5Height}});
  }
  return LayoutScale(requirements);
}

// The largest scale at which the window, in the frame that a window manager
// puts round it, fits the free area of its screen; never below 1, the window
// as drawn.
qreal Form1::LargestScale() const {
  const QScreen* where = screen();
  if (where == nullptr) return std::numeric_limits<qreal>::infinity();
  const QSize frame = FrameAllowance(QApplication::font(), frameGeometry().size() - size());
  const QSize room = where->availableGeometry().size() - frame;
  return std::max<qreal>(1, std::min(LargestScaleWithin(kClientWidthTwips, room.width()),
                                     LargestScaleWithin(kClientHeightTwips, room.height())));
}

// The window's own font, which its controls take: the desktop's unless the
// screen needs it smaller. Setting it is no change of the desktop's fonts.
void Form1::SetFittingFont(const QFont& font) {
  settingFittingFont_ = true;
  setFont(font);
  settingFittingFont_ = false;
}

void Form1::LayOutSoon() {
  if (layOutPending_) return;
  layOutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layOutPending_ = false;
    LayOut();
  });
}

// A font or style changed while running (the desktop's font, say): lay the
// window out again once the controls all have their new fonts.
void Form1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if ((event->type() == QEvent::FontChange && !settingFittingFont_) ||
      event->type() == QEvent::StyleChange) {
    LayOutSoon();
  }
}

// The desktop's font changed: the window's own font, where the screen made
// it smaller, hides the change from FontChange.
bool Form1::event(QEvent* event) {
  if (event->type() == QEvent::ApplicationFontChange) LayOutSoon();
  return QWidget::event(event);
}

// On another screen than it was laid out for, shown there or moved there,
// the rule for the screen's size applies anew.
void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (windowHandle() != nullptr) {
    connect(windowHandle(), &QWindow::screenChanged, this, &Form1::LayOutSoon,
            Qt::UniqueConnection);
  }
  if (screen() != laidOutFor_) LayOutSoon();
}

QIcon Form1::ApplicationIcon(int screenDepth) {
  QIcon icon;
  const auto add = [&icon](const IconImage& image) {
    const QImage pixels(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                        image.width * int(sizeof *image.pixels),
                        image.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(pixels));
  };
  if (screenDepth <= 1) {
    add(kMonochromeIconImage);
  } else {
    // The large images keep it sharp in a title bar or task switcher at twice the scale.
    for (const IconImage& image : kColourIconImages)
      add(image);
  }
  return icon;
}

void Form1::OptionChecked(int k) {
  model_.SelectOption(k);
  ShowModelState();
}

void Form1::ComputeClicked() {
  const std::optional<EvaluationError> failure = model_.OnComputeClick();
  ShowModelState();
  if (failure) {
    // The message is shown and the program carries on: one undefined
    // cotangent must not throw away what is typed elsewhere.
    presenter_(this, windowTitle(), FaceText(face::FailureMessage(failure->kind())));
  } else {
    label5_->Announce();
  }
}

void Form1::FieldEdited(int k, const QString& text) {
  model_.SetFieldText(k, text.toStdString());
}

// Ctrl+C in a field copies its selection as usual; with nothing selected there
// it copies the result. The other controls pass it on to the window.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* field = qobject_cast<QLineEdit*>(watched);
    if (field != nullptr && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !field->hasSelectedText()) {
      label5_->Copy();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    label5_->Copy();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The arrow keys move through the group in option order, wrapping around,
// and check the option they reach: checking it selects it.
void Form1::SelectOptionByKey(int k, bool forward) {
  const int count = CalculatorForm::kOptionCount;
  const int next = forward ? k % count + 1 : (k + count - 2) % count + 1;
  QRadioButton* option = options_[static_cast<std::size_t>(next - 1)];
  option->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  option->setChecked(true);
}

void Form1::ShowModelState() {
  options_[static_cast<std::size_t>(model_.SelectedOption() - 1)]->setChecked(true);
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    fields_[static_cast<std::size_t>(k - 1)]->setEnabled(model_.IsFieldEnabled(k));
  }
  label5_->ShowResult(QString::fromStdString(model_.ResultCaption()));
  UpdateOptionTabStops();
}

// Only the selected option is a Tab stop; Qt's own rule would make it the last
// focused one instead.
void Form1::UpdateOptionTabStops() {
  for (QRadioButton* option : options_) {
    option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

}  // namespace vesk
