// SPDX-License-Identifier: MIT
#include "window/form1.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <limits>

#include "form/face.h"
#include "window/accessibility.h"
#include "window/controls.h"
#include "window/face_text.h"
#include "window/result_label.h"

namespace vesk {

namespace {

// Places and sizes are kept in twips, as the layout was drawn; at 96 dpi 15
// twips make a logical pixel and Qt's high-DPI scaling does the rest.
constexpr int kTwipsPerPixel = 15;

struct Place {
  int left, top, width, height;
  QRect Pixels() const {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
  }
};

constexpr std::array<Place, CalculatorForm::kOptionCount> kOptionPlaces{{
    {840, 840, 975, 255},
    {840, 1200, 975, 255},
    {840, 1560, 855, 255},
    {840, 1920, 855, 255},
}};
constexpr std::array<Place, CalculatorForm::kOptionCount> kFieldPlaces{{
    {1920, 840, 615, 285},
    {1920, 1200, 615, 285},
    {1920, 1560, 615, 285},
    {1920, 1920, 615, 285},
}};
constexpr Place kCommand1Place{1200, 2760, 2415, 735};
constexpr Place kLabel5Place{4680, 2040, 1815, 495};
constexpr Place kLabel6Place{4920, 1080, 1335, 735};
constexpr qreal kLabel5PointSize = 20.25;
constexpr qreal kLabel6PointSize = 18;

// Where a result wider than Label5 may reach: the margin on the window's
// right is as wide as the one on its left, where the option buttons start.
constexpr int kResultRightLimit =
    (Form1::kClientWidth * kTwipsPerPixel - face::kResultRightMarginTwips) / kTwipsPerPixel;
static_assert(face::kResultRightMarginTwips == kOptionPlaces[0].left);

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

Form1::Form1(MessagePresenter presenter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      presenter_(presenter ? std::move(presenter) : MessagePresenter(&ShowMessageBox)) {
  InstallWindowAccessibility();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FaceText(face::kCaption));
  setWindowIcon(ApplicationIcon(screen() != nullptr ? screen()->depth() : 32));
  setFixedSize(kClientWidth, kClientHeight);

  // The four rows: an option button and its angle field.
  optionGroup_ = new QButtonGroup(this);
  optionGroup_->setExclusive(true);
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);

    auto* option = new OptionButton(FaceText(face::kOptionCaptions[i]), this,
                                    {[this, k](bool forward) { SelectOptionByKey(k, forward); },
                                     [this] { UpdateOptionTabStops(); }});
    option->setObjectName(QStringLiteral("Option%1").arg(k));
    option->setGeometry(kOptionPlaces[i].Pixels());
    optionGroup_->addButton(option, k);
    options_[i] = option;

    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("Text%1").arg(k));
    field->setGeometry(kFieldPlaces[i].Pixels());
    // QLineEdit stops at 32767 characters by default; the fields have no limit.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setAccessibleName(
        FaceText(face::kFieldNamePattern).arg(FaceText(face::kOptionCaptions[i])));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this,
            [this, k](const QString& text) { FieldEdited(k, text); });
    fields_[i] = field;
  }
  options_[0]->setChecked(true);
  connect(optionGroup_, &QButtonGroup::idClicked, this, &Form1::OptionClicked);

  command1_ = new CommandButton(FaceText(face::kCompute), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(kCommand1Place.Pixels());
  connect(command1_, &QPushButton::clicked, this, &Form1::ComputeClicked);

  // The result and its heading.
  label5_ =
      new ResultLabel(this, kLabel5Place.Pixels(), kLabel5PointSize, kResultRightLimit, command1_);
  label6_ = new QLabel(FaceText(face::kHeading), this);
  label6_->setObjectName(QStringLiteral("Label6"));
  label6_->setGeometry(kLabel6Place.Pixels());
  label6_->setFixedSize(label6_->size());
  label6_->setFont(LargeLabelFont(kLabel6PointSize));
  label6_->setTextFormat(Qt::PlainText);
  label6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label6_->setWordWrap(false);
  label6_->setFocusPolicy(Qt::NoFocus);
  label5_->setHeading(label6_);

  // The fields, OBLICZ, then the option group.
  QWidget::setTabOrder(fields_[0], fields_[1]);
  QWidget::setTabOrder(fields_[1], fields_[2]);
  QWidget::setTabOrder(fields_[2], fields_[3]);
  QWidget::setTabOrder(fields_[3], command1_);
  QWidget::setTabOrder(command1_, options_[0]);
  QWidget::setTabOrder(options_[0], options_[1]);
  QWidget::setTabOrder(options_[1], options_[2]);
  QWidget::setTabOrder(options_[2], options_[3]);

  model_.OnLoad();
  ShowModelState();
  fields_[0]->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() = default;

QIcon Form1::ApplicationIcon(int screenDepth) {
  QIcon icon;
  if (screenDepth <= 1) {
    icon.addFile(QStringLiteral(":/icons/vesk-32x32-2colors.xpm"), QSize(32, 32));
  } else {
    icon.addFile(QStringLiteral(":/icons/vesk-32x32-16colors.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/vesk-16x16-16colors.xpm"), QSize(16, 16));
    // Sharp in a title bar or task switcher at twice the scale. (The theme's
    // 256-pixel image stays out: it alone made start-up some 8% slower, and
    // desktops find it in the installed theme by the desktop file's icon.)
    for (const int size : {48, 64, 128}) {
      icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.vesk.Vesk.png").arg(size),
                   QSize(size, size));
    }
  }
  return icon;
}

QString Form1::DivisionByZeroText() {
  return FaceText(face::kDivisionByZero);
}

QString Form1::OverflowText() {
  return FaceText(face::kOverflow);
}

QString Form1::CopyText() {
  return ResultLabel::CopyText();
}

void Form1::OptionClicked(int k) {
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

// The arrow keys move through the group in option order, wrapping around.
void Form1::SelectOptionByKey(int k, bool forward) {
  const int count = CalculatorForm::kOptionCount;
  const int next = forward ? k % count + 1 : (k + count - 2) % count + 1;
  QRadioButton* option = options_[static_cast<std::size_t>(next - 1)];
  option->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  option->click();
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
