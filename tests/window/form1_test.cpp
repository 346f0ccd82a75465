// SPDX-License-Identifier: MIT
// Form1 as the user meets it: layout, fonts, clicks, typing, keyboard focus
// and the failure message.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {

constexpr int kLastOption = CalculatorForm::kOptionCount;

QString CaptionOf(int k) {
  return FaceText(face::kOptions[static_cast<std::size_t>(k - 1)].caption);
}

// Golden: the window as drawn, in logical pixels (the table's twips divided
// by 15), written out to catch the table or the layout moving. A change to
// face.json's places, or a new option, fails here until it is copied in.
struct DrawnControl {
  const char* name;
  const char* className;
  QRect place;
};
const DrawnControl kDrawn[] = {
    {"Option1", "QRadioButton", QRect(56, 56, 65, 17)},
    {"Option2", "QRadioButton", QRect(56, 80, 65, 17)},
    {"Option3", "QRadioButton", QRect(56, 104, 57, 17)},
    {"Option4", "QRadioButton", QRect(56, 128, 57, 17)},
    {"Text1", "QLineEdit", QRect(128, 56, 41, 19)},
    {"Text2", "QLineEdit", QRect(128, 80, 41, 19)},
    {"Text3", "QLineEdit", QRect(128, 104, 41, 19)},
    {"Text4", "QLineEdit", QRect(128, 128, 41, 19)},
    {"Command1", "QPushButton", QRect(80, 184, 161, 49)},
    {"Label5", "QLabel", QRect(312, 136, 121, 33)},
    {"Label6", "QLabel", QRect(328, 72, 89, 49)},
};
const QSize kDrawnSize(515, 303);

// The left half of a field as drawn: its frame's left edge and the first
// characters it shows.
QImage LeftHalf(QLineEdit* field) {
  const QImage image = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return image.copy(0, 0, image.width() / 2, image.height());
}

// The left half of the field as it is when it shows the start of its text:
// drawn as a field of its height, enabled state and font, wide enough for
// all of the text.
QImage StartOf(QLineEdit* field) {
  QLineEdit whole(field->text());
  whole.setEnabled(field->isEnabled());
  whole.setFont(field->font());
  whole.resize(field->width() * 10, field->height());
  const QImage image = whole.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return image.copy(0, 0, LeftHalf(field).width(), image.height());
}

// How the focus leaves a field.
enum class Leaving { Tab, ClickOnCommand1, Disabled, DisabledInactive };

// Who sets a field's text while the user is not editing it.
enum class Setting { AccessibleReplace, AccessibleInsert, Code };

}  // namespace

Q_DECLARE_METATYPE(Leaving)
Q_DECLARE_METATYPE(Setting)

class Form1Test : public QObject {
  Q_OBJECT

 private:
  QList<RecordedMessage> messages_;
  std::unique_ptr<Form1> form_;

  void SelectAndType(int k, const QString& text) {
    Click(Option(*form_, k));
    QLineEdit* field = Field(*form_, k);
    Click(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    Type(field, text);
  }

 private slots:
  void init() {
    messages_.clear();
    form_ = std::make_unique<Form1>(Recorder(messages_));
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void firstView() {
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form_->windowTitle(), FaceText(face::kCaption));
    QVERIFY(form_->isWindow());
    QCOMPARE(CheckedOptions(*form_), QList<int>{1});
    QCOMPARE(EnabledFields(*form_), QList<int>{1});
    for (int k = 1; k <= kLastOption; ++k) {
      QVERIFY(Field(*form_, k)->text().isEmpty());
    }
    QCOMPARE(Label6(*form_)->text(), FaceText(face::kHeading));
    QVERIFY(Label5(*form_)->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), Field(*form_, 1));
    QVERIFY(messages_.isEmpty());
  }

  void frame() {
    QCOMPARE(form_->size(), kDrawnSize);
    QCOMPARE(form_->minimumSize(), kDrawnSize);
    QCOMPARE(form_->maximumSize(), kDrawnSize);
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
  }

  // Where the compositor decides the size (Wayland), the window takes any
  // size it is given, maximised say, with the form at its places in it, and
  // its own size again once back to normal.
  void configuredSize() {
    QCOMPARE(Form1::SizingFor(QStringLiteral("wayland")), Form1::Sizing::Configured);
    QCOMPARE(Form1::SizingFor(QStringLiteral("wayland-egl")), Form1::Sizing::Configured);
    QCOMPARE(Form1::SizingFor(QStringLiteral("xcb")), Form1::Sizing::Fixed);
    Form1 form({}, nullptr, Form1::Sizing::Configured);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), kDrawnSize);
    QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    form.showMaximized();
    QTRY_VERIFY(form.width() > kDrawnSize.width() && form.height() > kDrawnSize.height());
    for (const DrawnControl& control : kDrawn) {
      QCOMPARE(Control<QWidget>(form, QString::fromLatin1(control.name))->geometry(),
               control.place);
    }
    form.showNormal();
    QTRY_COMPARE(form.size(), kDrawnSize);
  }

  void icon() {
    const QIcon colour = Form1::ApplicationIcon(24);
    QCOMPARE(colour.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16), QSize(48, 48),
                                                    QSize(64, 64), QSize(128, 128)}));
    // The large images are there, not the small ones enlarged (an icon never
    // gives a larger pixmap than its largest image).
    for (const int size : {48, 64, 128}) {
      QCOMPARE(colour.pixmap(size, size).size(), QSize(size, size));
    }
    const QIcon mono = Form1::ApplicationIcon(1);
    QCOMPARE(mono.availableSizes(), QList<QSize>{QSize(32, 32)});
    // The two-colour image really has two colours, the others at most sixteen.
    const auto colours = [](const QImage& image) {
      QSet<QRgb> seen;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          seen.insert(image.pixel(x, y));
        }
      }
      return seen.size();
    };
    QCOMPARE(colours(mono.pixmap(32, 32).toImage()), 2);
    QVERIFY(colours(colour.pixmap(32, 32).toImage()) <= 16);
    QVERIFY(colours(colour.pixmap(16, 16).toImage()) <= 16);
    // The pixels the program holds are those of the images in data/icons,
    // as a pixmap made from the decoded file has them.
    const auto same = [](const QIcon& icon, int size, const QString& file) {
      const QString path = QStringLiteral(VESK_ICONS_DIR "/") + file;
      const QImage decoded = QPixmap::fromImage(QImage(path)).toImage();
      return !decoded.isNull() && decoded.size() == QSize(size, size) &&
             icon.pixmap(size, size).toImage() == decoded;
    };
    QVERIFY(same(mono, 32, QStringLiteral("vesk-32x32-2colors.xpm")));
    QVERIFY(same(colour, 32, QStringLiteral("vesk-32x32-16colors.xpm")));
    QVERIFY(same(colour, 16, QStringLiteral("vesk-16x16-16colors.xpm")));
    for (const int size : {48, 64, 128}) {
      QVERIFY(same(colour, size, QStringLiteral("hicolor/%1x%1/apps/org.vesk.Vesk.png").arg(size)));
    }
    QVERIFY(!form_->windowIcon().isNull());
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    for (const DrawnControl& control : kDrawn) {
      const QString name = QString::fromLatin1(control.name);
      QString text;
      if (name.startsWith("Option")) {
        text = CaptionOf(name.mid(6).toInt());
      } else if (name == "Command1") {
        text = FaceText(face::kCompute);
      } else if (name == "Label6") {
        text = FaceText(face::kHeading);
      }
      QTest::newRow(control.name) << name << control.className << text << control.place;
    }
  }
  void layout() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    auto* widget = Control<QWidget>(*form_, name);
    QVERIFY(widget->inherits(qPrintable(className)));
    QCOMPARE(widget->geometry(), place);
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      shown = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      shown = label->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      shown = field->text();
    }
    QCOMPARE(shown, text);
  }

  // A button and a field for each option, then the compute button, the result and its
  // heading; the golden layout above has a row for each of them.
  void controlCount() {
    const QList<QWidget*> controls =
        form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), 2 * CalculatorForm::kOptionCount + 3);
    QStringList names;
    for (const QWidget* control : controls) {
      names << control->objectName();
    }
    QStringList drawn;
    for (const DrawnControl& control : kDrawn) {
      drawn << QString::fromLatin1(control.name);
    }
    names.sort();
    drawn.sort();
    QCOMPARE(names, drawn);
  }

  // At the fonts the layout was drawn for, nothing over another and all
  // inside the window (form1_fonts_test checks the same under larger fonts).
  void controlsApartAndInside() { VerifyApartAndInside(*form_); }

  void fonts() {
    const QFont dialogFont = QApplication::font(form_.get());
    for (QWidget* widget : Controls(*form_)) {
      if (widget == Label5(*form_) || widget == Label6(*form_)) continue;
      QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
      QCOMPARE(widget->font().family(), dialogFont.family());
      QCOMPARE(widget->font().pointSizeF(), dialogFont.pointSizeF());
    }
    const struct {
      QLabel* label;
      qreal points;
    } labels[] = {{Label5(*form_), face::kLabel5Points}, {Label6(*form_), face::kLabel6Points}};
    const QString family = FaceText(face::kLabelFamily);
    for (const auto& [label, points] : labels) {
      const QFont font = label->font();
      QCOMPARE(font.family(), family);
      QCOMPARE(font.pointSizeF(), points);
      QCOMPARE(font.weight(), QFont::Bold);
      QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
      // Where Arial is missing, the metric-compatible substitute serves.
      const QFontInfo info(font);
      QVERIFY2(info.family() == family || info.family() == "Liberation Sans",
               qPrintable(info.family()));
      QVERIFY(info.bold());
      // Polish letters render from the font itself.
      QVERIFY(QFontMetrics(font).inFontUcs4(U'ł') && QFontMetrics(font).inFontUcs4(U'ą'));
    }
    QCOMPARE(Label5(*form_)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!Label5(*form_)->wordWrap());
    QCOMPARE(Label5(*form_)->textFormat(), Qt::PlainText);
  }

  void clicksSelectFunctions() {
    Click(Option(*form_, 3));
    QCOMPARE(CheckedOptions(*form_), QList<int>{3});
    QCOMPARE(EnabledFields(*form_), QList<int>{3});
    QCOMPARE(form_->model().SelectedOption(), 3);
    // Clicking the selected option again changes nothing.
    Click(Option(*form_, 3));
    QCOMPARE(CheckedOptions(*form_), QList<int>{3});
    QCOMPARE(EnabledFields(*form_), QList<int>{3});
    // Option clicks never move the caret into a field.
    QCOMPARE(QApplication::focusWidget(), Option(*form_, 3));
    Click(Option(*form_, 1));
    QCOMPARE(EnabledFields(*form_), QList<int>{1});
  }

  void checkingAnyWaySelects_data() {
    QTest::addColumn<bool>("byToggleAction");
    QTest::newRow("Toggle, the option's accessible action") << true;
    QTest::newRow("checked by the code") << false;
  }
  void checkingAnyWaySelects() {
    QFETCH(bool, byToggleAction);
    // Each function of 20 degrees: no two alike.
    const QStringList valuesOf20{"0.34", "0.94", "0.36", "2.75"};
    QCOMPARE(valuesOf20.size(), CalculatorForm::kOptionCount);
    Type(Field(*form_, 1), "30");
    // Down from the last option, so that the sine's option is checked again from another.
    for (int k = CalculatorForm::kOptionCount; k >= 1; --k) {
      QRadioButton* option = Option(*form_, k);
      if (byToggleAction) {
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(option)->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
      } else {
        option->setChecked(true);
      }
      QCOMPARE(form_->model().SelectedOption(), k);
      QCOMPARE(CheckedOptions(*form_), QList<int>{k});
      QCOMPARE(EnabledFields(*form_), QList<int>{k});
      Field(*form_, k)->clear();
      Type(Field(*form_, k), "20");
      Click(Command1(*form_));
      QCOMPARE(Label5(*form_)->text(), valuesOf20[k - 1]);
      QCOMPARE(CheckedOptions(*form_), QList<int>{k});
    }
  }

  void typingAndComputing() {
    QCOMPARE(QApplication::focusWidget(), Field(*form_, 1));
    Type(QApplication::focusWidget(), "30");
    QCOMPARE(form_->model().FieldText(1), std::string("30"));

    // Typing into a disabled field does nothing.
    Type(Field(*form_, 2), "77");
    QVERIFY(Field(*form_, 2)->text().isEmpty());

    Click(Option(*form_, 2));
    QVERIFY(!Field(*form_, 1)->isEnabled());
    QCOMPARE(Field(*form_, 1)->text(), QStringLiteral("30"));
    QVERIFY(Field(*form_, 2)->text().isEmpty());
    QVERIFY(Label5(*form_)->text().isEmpty());
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("1"));

    Click(Option(*form_, 1));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("1"));
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0.5"));
    QCOMPARE(Field(*form_, 1)->text(), QStringLiteral("30"));

    SelectAndType(3, "60");
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("1.73"));
    QVERIFY(messages_.isEmpty());
  }

  void computeAtStartShowsSineOfZero() {
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0"));
  }

  void tabOrder_data() {
    QTest::addColumn<int>("selected");
    for (const int k : {1, 2, kLastOption}) {
      QTest::newRow(qPrintable(CaptionOf(k))) << k;
    }
  }
  void tabOrder() {
    QFETCH(int, selected);
    Click(Option(*form_, selected));
    QLineEdit* field = Field(*form_, selected);
    Click(field);
    QCOMPARE(QApplication::focusWidget(), field);
    // The disabled fields and the unselected options are passed over; the
    // group takes the focus at its selected button.
    const QList<QWidget*> forward{Command1(*form_), Option(*form_, selected), field,
                                  Command1(*form_)};
    for (QWidget* expected : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    const QList<QWidget*> backward{field, Option(*form_, selected), Command1(*form_)};
    for (QWidget* expected : backward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    QVERIFY(Label5(*form_)->text().isEmpty());
  }

  void labelsNeverTakeFocus() {
    QCOMPARE(Label5(*form_)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(Label6(*form_)->focusPolicy(), Qt::NoFocus);
    Click(Command1(*form_));
    QTest::mouseClick(Label5(*form_), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Command1(*form_));
  }

  void arrowKeys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    const int last = kLastOption;
    const struct {
      const char* key;
      int keyCode;
      int from;
      int to;
    } moves[] = {
        {"Down", Qt::Key_Down, 1, 2},       {"Right", Qt::Key_Right, 2, 3},
        {"Down", Qt::Key_Down, last, 1},    {"Right", Qt::Key_Right, last, 1},
        {"Up", Qt::Key_Up, 1, last},        {"Left", Qt::Key_Left, 1, last},
        {"Up", Qt::Key_Up, last, last - 1}, {"Left", Qt::Key_Left, 3, 2},
    };
    for (const auto& move : moves) {
      const QString row =
          QStringLiteral("%1 from %2%3")
              .arg(move.key, CaptionOf(move.from),
                   move.to < move.from - 1 || move.to > move.from + 1 ? QStringLiteral(" wraps")
                                                                      : QString());
      QTest::newRow(qPrintable(row)) << move.from << move.keyCode << move.to;
    }
  }
  void arrowKeys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Click(Option(*form_, from));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), Option(*form_, to));
    QCOMPARE(CheckedOptions(*form_), QList<int>{to});
    QCOMPARE(EnabledFields(*form_), QList<int>{to});
    QCOMPARE(form_->model().SelectedOption(), to);
  }

  void tgByKeyboardAsByClick() {
    // Tab to the group from the field, then Down twice: the sine, cosine and tangent options.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Option(*form_, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(EnabledFields(*form_), QList<int>{3});
    // Now the group is entered at the tangent's option.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Field(*form_, 3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Option(*form_, 3));
  }

  void enterAndEscapeInFieldPressNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
  }
  void enterAndEscapeInFieldPressNothing() {
    QFETCH(int, key);
    // With the cotangent and an empty field a press would fail loudly.
    Click(Option(*form_, 4));
    Click(Field(*form_, 4));
    QTest::keyClick(Field(*form_, 4), Qt::Key(key));
    QVERIFY(messages_.isEmpty());
    SelectAndType(1, "30");
    QTest::keyClick(Field(*form_, 1), Qt::Key(key));
    QVERIFY(Label5(*form_)->text().isEmpty());
    QVERIFY(form_->isVisible());
  }

  void spaceAndEnterPressCommand1_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }
  void spaceAndEnterPressCommand1() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Type(Field(*form_, 1), "30");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Command1(*form_));
    QTest::keyClick(Command1(*form_), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0.5"));
  }

  void longResultIsSelectable() {
    SelectAndType(3, "90");
    Click(Command1(*form_));
    QLabel* label5 = Label5(*form_);
    const QString result = label5->text();
    QCOMPARE(result.size(), 15);
    QVERIFY(result.startsWith("6189"));
    // Dragging over it selects the whole result for copying (its fit is
    // checked in form1_result_test).
    QTest::mousePress(label5, Qt::LeftButton, Qt::NoModifier, QPoint(1, 16));
    QTest::mouseMove(label5, QPoint(label5->width() * 4, 16));
    QTest::mouseRelease(label5, Qt::LeftButton, Qt::NoModifier, QPoint(label5->width() * 4, 16));
    QCOMPARE(label5->selectedText(), result);
    QVERIFY(QApplication::focusWidget() != label5);
  }

  void failureShowsMessageAndChangesNothing_data() {
    // clang-format off
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("message");
    QTest::newRow("CTG of nothing") << 4 << "" << FaceText(face::kDivisionByZero);
    QTest::newRow("CTG of 0") << 4 << "0" << FaceText(face::kDivisionByZero);
    QTest::newRow("angle beyond range") << 1 << "1E309" << FaceText(face::kOverflow);
    QTest::newRow("product beyond range") << 2 << "1E308" << FaceText(face::kOverflow);
    QTest::newRow("CTG of a tiny angle") << 4 << "1E-310" << FaceText(face::kOverflow);
    // clang-format on
  }
  void failureShowsMessageAndChangesNothing() {
    QFETCH(int, option);
    QFETCH(QString, angle);
    QFETCH(QString, message);
    // Something in every field and a result on show: the sine of 30.
    for (int k = kLastOption; k >= 1; --k) {
      SelectAndType(k, QString::number(30 * k));
    }
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0.5"));

    SelectAndType(option, angle);
    QStringList before;
    for (int k = 1; k <= kLastOption; ++k) {
      before << Field(*form_, k)->text();
    }
    Click(Command1(*form_));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0].parent, form_.get());
    QCOMPARE(messages_[0].title, FaceText(face::kCaption));
    QCOMPARE(messages_[0].text, message);

    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0.5"));
    for (int k = 1; k <= kLastOption; ++k) {
      QCOMPARE(Field(*form_, k)->text(), before[k - 1]);
    }
    QCOMPARE(EnabledFields(*form_), QList<int>{option});
    QCOMPARE(CheckedOptions(*form_), QList<int>{option});
    QVERIFY(form_->isVisible());

    // The program carries on.
    SelectAndType(1, "90");
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("1"));
    QCOMPARE(messages_.size(), 1);
  }

  void defaultMessageIsModalBox() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(Option(form, 4));
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    bool seenModal = false;
    int modalsSeen = 0;
    // Closes every modal widget that appears, whatever it is, so that exec()
    // always returns; a missing or wrong box then fails the checks below
    // instead of leaving the test waiting.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        return;
      }
      ++modalsSeen;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenModal = box->isModal() && box->parentWidget() == &form;
      }
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    closer.start();
    Click(Command1(form));
    closer.stop();
    QCOMPARE(modalsSeen, 1);
    QCOMPARE(seenText, FaceText(face::kDivisionByZero));
    QCOMPARE(seenTitle, FaceText(face::kCaption));
    QCOMPARE(seenIcon, QMessageBox::Warning);
    QVERIFY(seenModal);
    QVERIFY(form.isVisible());
    QVERIFY(Label5(form)->text().isEmpty());
  }

  void accessibility() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), FaceText(face::kCaption));
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Field(*form_, k));
      QCOMPARE(field->role(), QAccessible::EditableText);
      QCOMPARE(field->text(QAccessible::Name),
               FaceText(face::kFieldNamePattern)
                   .arg(FaceText(face::kOptions[static_cast<std::size_t>(k - 1)].caption)));
      QCOMPARE(field->state().disabled, k != 1);
    }
    QAccessibleInterface* result = QAccessible::queryAccessibleInterface(Label5(*form_));
    QVERIFY(result->text(QAccessible::Name).isEmpty());
    Type(Field(*form_, 1), "45");
    Click(Command1(*form_));
    QCOMPARE(result->text(QAccessible::Name), QStringLiteral("0.71"));
  }

  // An angle longer than its field: while it is typed, the caret's end is in
  // sight; once the field is left, its start with the sign.
  void angleStartInSightOnceLeft_data() {
    QTest::addColumn<QString>("angle");
    QTest::addColumn<Leaving>("leaving");
    QTest::newRow("Tab") << "-89.99" << Leaving::Tab;
    QTest::newRow("a click on OBLICZ") << "-1234.5678" << Leaving::ClickOnCommand1;
    QTest::newRow("disabled as COS is checked") << "-120.5" << Leaving::Disabled;
    QTest::newRow("disabled in an inactive window") << "-120.5" << Leaving::DisabledInactive;
  }
  void angleStartInSightOnceLeft() {
    QFETCH(QString, angle);
    QFETCH(Leaving, leaving);
    QLineEdit* field = Field(*form_, 1);
    Type(field, angle);
    QVERIFY(LeftHalf(field) != StartOf(field));
    QWidget other;
    switch (leaving) {
      case Leaving::Tab:
        QTest::keyClick(field, Qt::Key_Tab);
        break;
      case Leaving::ClickOnCommand1:
        Click(Command1(*form_));
        break;
      case Leaving::DisabledInactive:
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        [[fallthrough]];
      case Leaving::Disabled:
        Option(*form_, 2)->setChecked(true);
        QVERIFY(!field->isEnabled());
        break;
    }
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), angle);
    QCOMPARE(LeftHalf(field), StartOf(field));
  }

  // Text set into the live field while the focus is elsewhere: by an
  // assistive tool through the field's editable text (what AT-SPI's
  // EditableText reaches), or by code. The field shows its start, with the
  // sign, and the compute button computes that text.
  void textSetWhileNotEdited_data() {
    QTest::addColumn<Setting>("setting");
    QTest::newRow("replaced through the accessible text") << Setting::AccessibleReplace;
    QTest::newRow("inserted through the accessible text") << Setting::AccessibleInsert;
    QTest::newRow("set by the code") << Setting::Code;
  }
  void textSetWhileNotEdited() {
    QFETCH(Setting, setting);
    const QString angle = QStringLiteral("-30.000000001");
    QLineEdit* field = Field(*form_, 1);
    Command1(*form_)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), Command1(*form_));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    switch (setting) {
      case Setting::AccessibleReplace:
        field->setText(QStringLiteral("7"));
        accessible->editableTextInterface()->replaceText(
            0, accessible->textInterface()->characterCount(), angle);
        break;
      case Setting::AccessibleInsert:
        accessible->editableTextInterface()->insertText(0, angle);
        break;
      case Setting::Code:
        field->setText(angle);
        break;
    }
    QCOMPARE(field->text(), angle);
    QCOMPARE(LeftHalf(field), StartOf(field));
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("-0.5"));
  }

  // A menu, or another window, that takes the focus for a while leaves the
  // field being edited: typing goes on at the caret.
  void caretKeptWhileAway_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("a menu") << true;
    QTest::newRow("another window") << false;
  }
  void caretKeptWhileAway() {
    QFETCH(bool, byMenu);
    QLineEdit* field = Field(*form_, 1);
    Type(field, "-1234.5678");
    if (byMenu) {
      QMenu menu;
      menu.addAction(QStringLiteral("-"));
      menu.popup(field->mapToGlobal(QPoint(0, field->height())));
      QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
      menu.close();
    } else {
      QWidget other;
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      form_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    QTRY_COMPARE(QApplication::focusWidget(), field);
    Type(field, "9");
    QCOMPARE(field->text(), QStringLiteral("-1234.56789"));
  }

  void megabytePasteIsTakenWhole() {
    // "3", a megabyte of spaces, "0": the spaces are ignored, so it reads 30.
    const QString pasted = QStringLiteral("3") + QString(1 << 20, QLatin1Char(' ')) + "0";
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(Field(*form_, 1), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Field(*form_, 1)->text().size(), pasted.size());
    QCOMPARE(form_->model().FieldText(1).size(), std::size_t(pasted.size()));
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("0.5"));
    // Still a working field: typing goes on at the end.
    QTest::keyClick(Field(*form_, 1), Qt::Key_End);
    Type(Field(*form_, 1), "0");
    Click(Command1(*form_));
    QCOMPARE(Label5(*form_)->text(), QStringLiteral("-0.87"));
  }

  void oddTextNeverFails() {
    const QStringList texts{QStringLiteral("\t\n\r\x01\x7f"),
                            QString(QChar(0xD800)),
                            QStringLiteral("ąęłóśźż"),
                            QStringLiteral("&H"),
                            QStringLiteral("--30"),
                            QStringLiteral("1e"),
                            QStringLiteral(".")};
    for (const QString& text : texts) {
      Field(*form_, 1)->clear();
      Type(Field(*form_, 1), text);
      Click(Command1(*form_));
      QVERIFY(!Label5(*form_)->text().isEmpty());
      QVERIFY(messages_.isEmpty());
    }
  }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
