#include "window/form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QClipboard>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "form/face.h"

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

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont LabelFont(qreal pointSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(pointSize);
  font.setWeight(QFont::Bold);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.exec();
}

// The two labels for screen readers: each named by its own text, and the
// heading "WYNIK" labelling the result. (Qt's own relation for labels, the
// buddy, would also name an empty result "WYNIK".)
class LabelAccessible : public QAccessibleWidget {
 public:
  LabelAccessible(QLabel* label, QLabel* related, QAccessible::Relation relation)
      : QAccessibleWidget(label, QAccessible::StaticText), related_(related), relation_(relation) {}

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                  : QAccessibleWidget::text(t);
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto list = QAccessibleWidget::relations(match);
    if ((match & relation_) && related_ != nullptr) {
      if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(related_)) {
        list.append({other, relation_});
      }
    }
    return list;
  }

 private:
  QPointer<QLabel> related_;
  QAccessible::Relation relation_;
};

// The window's own accessible interfaces. A plain top-level QWidget is
// announced as a filler; screen readers expect the program's window to be a
// frame named by its caption. Then the two labels and the notification.
QAccessibleInterface* Form1Accessible(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  if (object->objectName() == QLatin1String("ResultNotice")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
#endif
  if (className == QLatin1String(Form1::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  auto* label = qobject_cast<QLabel*>(object);
  if (label == nullptr || qobject_cast<Form1*>(label->parent()) == nullptr) {
    return nullptr;
  }
  const auto sibling = [label](const char* name) {
    return label->parent()->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  };
  // In Qt's terms a relation says what the other object is to this one.
  if (label->objectName() == QLatin1String("Label5")) {
    return new LabelAccessible(label, sibling("Label6"), QAccessible::Label);
  }
  if (label->objectName() == QLatin1String("Label6")) {
    return new LabelAccessible(label, sibling("Label5"), QAccessible::Labelled);
  }
  return nullptr;
}

bool IsPlainKey(const QKeyEvent* event) {
  return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter on the focused button presses it, as Space does; the button is never
// the window's default button.
class CommandButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsPlainKey(event)) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

// The arrow keys move through the group in option order, wrapping around, and
// select as they go. Only the selected button is a Tab stop; Qt's own rule
// would make it the last focused one instead.
class OptionButton : public QRadioButton {
 public:
  OptionButton(Form1* form, int k, const QString& text)
      : QRadioButton(text, form), form_(form), k_(k) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (IsPlainKey(event)) {
      switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
          form_->SelectOptionByKey(k_, false);
          return;
        case Qt::Key_Down:
        case Qt::Key_Right:
          form_->SelectOptionByKey(k_, true);
          return;
        default:
          break;
      }
    }
    QRadioButton::keyPressEvent(event);
  }

  void focusInEvent(QFocusEvent* event) override {
    QRadioButton::focusInEvent(event);
    form_->UpdateOptionTabStops();
  }

 private:
  Form1* form_;
  int k_;
};

Form1::Form1(MessagePresenter presenter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      presenter_(presenter ? std::move(presenter) : MessagePresenter(&ShowMessageBox)) {
  static const bool accessibleInstalled = (QAccessible::installFactory(&Form1Accessible), true);
  (void)accessibleInstalled;

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(face::kCaption));
  setWindowIcon(ApplicationIcon(screen() != nullptr ? screen()->depth() : 32));
  setFixedSize(kClientWidth, kClientHeight);

  optionGroup_ = new QButtonGroup(this);
  optionGroup_->setExclusive(true);
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);

    auto* option = new OptionButton(this, k, Text(face::kOptionCaptions[i]));
    option->setObjectName(QStringLiteral("Option%1").arg(k));
    option->setGeometry(kOptionPlaces[i].Pixels());
    optionGroup_->addButton(option, k);
    options_[i] = option;

    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("Text%1").arg(k));
    field->setGeometry(kFieldPlaces[i].Pixels());
    // QLineEdit stops at 32767 characters by default; the fields have no limit.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setAccessibleName(Text(face::kFieldNamePattern).arg(Text(face::kOptionCaptions[i])));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this,
            [this, k](const QString& text) { FieldEdited(k, text); });
    fields_[i] = field;
  }
  options_[0]->setChecked(true);
  connect(optionGroup_, &QButtonGroup::idClicked, this, &Form1::OptionClicked);

  command1_ = new CommandButton(Text(face::kCompute), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(kCommand1Place.Pixels());
  command1_->setAutoDefault(false);
  command1_->setDefault(false);
  connect(command1_, &QPushButton::clicked, this, &Form1::ComputeClicked);

  label5_ = new QLabel(this);
  label5_->setObjectName(QStringLiteral("Label5"));  // before any text, as for Label6
  label5_->setGeometry(kLabel5Place.Pixels());
  label5_->setFixedSize(label5_->size());
  label5_->setFont(LabelFont(kLabel5PointSize));
  label5_->setTextFormat(Qt::PlainText);
  label5_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label5_->setWordWrap(false);
  // The result can be selected with the mouse and copied from its own menu or
  // with Ctrl+C, but the label never takes the keyboard focus.
  label5_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label5_->setFocusPolicy(Qt::NoFocus);
  label5_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(label5_, &QLabel::customContextMenuRequested, this, &Form1::ShowResultMenu);

  // Named before it has a text: the accessible interface is chosen by name
  // when the first text change reaches the accessibility bus.
  label6_ = new QLabel(this);
  label6_->setObjectName(QStringLiteral("Label6"));
  label6_->setText(Text(face::kHeading));
  label6_->setGeometry(kLabel6Place.Pixels());
  label6_->setFixedSize(label6_->size());
  label6_->setFont(LabelFont(kLabel6PointSize));
  label6_->setTextFormat(Qt::PlainText);
  label6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label6_->setWordWrap(false);
  label6_->setFocusPolicy(Qt::NoFocus);

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  // Without announcements, screen readers speak a notification as it shows:
  // an empty widget inside the result label, named by what is to be heard,
  // hidden until the first result and shown again for each one.
  notice_ = new QWidget(label5_);
  notice_->setObjectName(QStringLiteral("ResultNotice"));
  notice_->setGeometry(0, 0, 0, 0);
  notice_->setFocusPolicy(Qt::NoFocus);
  notice_->hide();
#endif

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
  }
  return icon;
}

QString Form1::DivisionByZeroText() {
  return Text(face::kDivisionByZero);
}

QString Form1::CopyText() {
  return QLatin1Char('&') + Text(face::kCopy);
}

QString Form1::OverflowText() {
  return Text(face::kOverflow);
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
    presenter_(this, windowTitle(), Text(face::FailureMessage(failure->kind())));
  } else {
    AnnounceResult();
  }
}

// Ctrl+C in a field copies its selection as usual; with nothing selected there
// it copies the result. The other controls pass it on to the window.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* field = qobject_cast<QLineEdit*>(watched);
    if (field != nullptr && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !field->hasSelectedText()) {
      CopyResult();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyResult();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Form1::ShowResultMenu(const QPoint& position) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(CopyText(), this, &Form1::CopyResult);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!label5_->text().isEmpty());
  menu->popup(label5_->mapToGlobal(position));
}

// An empty result copies nothing, so what the clipboard holds is not lost.
void Form1::CopyResult() {
  if (!label5_->text().isEmpty()) {
    QGuiApplication::clipboard()->setText(label5_->text());
  }
}

void Form1::FieldEdited(int k, const QString& text) {
  model_.SetFieldText(k, text.toStdString());
}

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
  const QString result = QString::fromStdString(model_.ResultCaption());
  if (label5_->text() != result) {
    // Its accessible name is its text (LabelAccessible), and QLabel tells the
    // accessibility bus of the change.
    label5_->setText(result);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The result label never takes the focus; whoever lands on OBLICZ hears
    // the current result with it. (With announcements, screen readers would
    // also speak the changed description: the result twice.)
    command1_->setAccessibleDescription(result.isEmpty() ? QString() : HeardResult(result));
#endif
    FitResultLabel();
  }
  UpdateOptionTabStops();
}

QString Form1::HeardResult(const QString& result) {
  return Text(face::kHeading) + QLatin1Char(' ') + result;
}

// Screen readers ignore a label whose text changes away from the focus, so
// each new result is announced as it appears: by OBLICZ where Qt has
// announcements, else by showing the notification again.
void Form1::AnnounceResult() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent announcement(command1_, HeardResult(label5_->text()));
  QAccessible::updateAccessibility(&announcement);
#else
  notice_->setAccessibleName(HeardResult(label5_->text()));
  notice_->hide();
  notice_->show();
#endif
}

// Never cut a result: one that fits keeps Label5's place, size and font; a
// longer one takes the room to its right, and then a smaller size of the face.
void Form1::FitResultLabel() {
  const QString text = label5_->text();
  const auto neededWidth = [this, &text](const QFont& font) {
    const QFontMetricsF metrics(font, label5_);
    // The ink of the last glyph may reach past its advance; one pixel spare
    // for rounding at fractional scale factors.
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right()) + 1;
  };

  const QRect home = kLabel5Place.Pixels();
  QFont font = LabelFont(kLabel5PointSize);
  QRect place = home;
  if (const qreal needed = neededWidth(font); needed > home.width()) {
    place.setRight(kResultRightLimit - 1);
    const qreal roomWidth = place.width();
    if (needed > roomWidth) {
      // Start from the proportional size and step down until it fits.
      constexpr qreal step = face::kResultStepPoints;
      constexpr qreal smallest = face::kResultSmallestPoints;
      qreal size =
          std::max(smallest, std::floor(kLabel5PointSize * roomWidth / needed / step) * step);
      font.setPointSizeF(size);
      while (size - step >= smallest && neededWidth(font) > roomWidth) {
        size -= step;
        font.setPointSizeF(size);
      }
    }
  }
  label5_->setFont(font);
  label5_->setFixedSize(place.size());
  label5_->setGeometry(place);
}

void Form1::UpdateOptionTabStops() {
  for (QRadioButton* option : options_) {
    option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

}  // namespace vesk
