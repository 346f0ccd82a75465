// SPDX-License-Identifier: MIT
// The window follows its fonts while it runs: a larger desktop font makes
// every control roomy enough for it, and the fonts the layout was drawn for
// bring back exactly the layout as drawn. Where the screen is too small for
// what the fonts ask, the window fits the screen, every text still whole.
// Run on two screens, a roomy one first and a small laptop's.
#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QWindow>

#include "form1_test_support.h"
#include "window/font_check.h"
#include "window/layout.h"
#include "window/result_label.h"

using namespace vesk;
using namespace vesk::test;

namespace {

QList<QRect> Places(const Form1& form) {
  QList<QRect> places;
  for (const QWidget* control : Controls(form)) {
    places << control->geometry();
  }
  return places;
}

// The desktop's font at `points` for as long as it lives; then the one before.
class DesktopFont {
 public:
  explicit DesktopFont(qreal points) : before_(QApplication::font()) {
    QFont font = before_;
    font.setPointSizeF(points);
    QApplication::setFont(font);
  }
  ~DesktopFont() { QApplication::setFont(before_); }
  DesktopFont(const DesktopFont&) = delete;
  DesktopFont& operator=(const DesktopFont&) = delete;

 private:
  QFont before_;
};

bool LabelWhole(const QLabel* label) {
  return ResultLabel::InkWidth(label->text(), label->font(), label) <= label->width() &&
         QFontMetricsF(label->font()).height() <= label->height();
}

// Each caption, field and label as roomy as its font needs at the window's
// scale, the longest result whole before the right margin and, after it, a
// short one at the result's laid-out size.
void VerifyTextsWhole(Form1& form) {
  const qreal scale = form.layoutScale();
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    QRadioButton* option = Option(form, k);
    QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
    QVERIFY2(QFontMetricsF(option->font()).height() <= option->height(),
             qPrintable(option->text()));
    QLineEdit* field = Field(form, k);
    const QFontMetricsF metrics(field->font());
    QVERIFY(metrics.height() + 2 < field->height());
    QVERIFY(kFieldDigits * metrics.horizontalAdvance(QLatin1Char('0')) < field->width());
  }
  QVERIFY(Command1(form)->sizeHint().width() <= Command1(form)->width());
  QVERIFY(Command1(form)->sizeHint().height() <= Command1(form)->height());
  QVERIFY(LabelWhole(Label6(form)));
  QLabel* label5 = Label5(form);
  QVERIFY(label5->text().size() < 6);
  const qreal laidOut = label5->font().pointSizeF();
  Click(Option(form, 4));
  Field(form, 4)->clear();
  Type(Field(form, 4), QStringLiteral("-1E-300"));
  Click(Command1(form));
  QCOMPARE(label5->text().size(), 22);
  QVERIFY(LabelWhole(label5));
  QVERIFY(label5->geometry().right() <
          ScaledFloor(face::kClientWidthTwips - face::kResultRightMarginTwips, scale));
  // Stepped down, no further than the smallest size scaled as the result's own.
  QVERIFY(label5->font().pointSizeF() < laidOut);
  QVERIFY(label5->font().pointSizeF() >=
          laidOut * face::kResultSmallestPoints / face::kLabel5Points - 1e-9);
  Click(Option(form, 1));
  Field(form, 1)->clear();
  Type(Field(form, 1), QStringLiteral("30"));
  Click(Command1(form));
  QCOMPARE(label5->font().pointSizeF(), laidOut);
  QVERIFY(LabelWhole(label5));
  VerifyApartAndInside(form);
}

// The window in a frame, a title bar two lines of the desktop's font tall
// and borders of 8 pixels, fits the free area of its screen.
bool FitsItsScreen(const Form1& form) {
  const QSize frame(2 * 8, 2 * QFontMetrics(QApplication::font()).height() + 2 * 8);
  const QSize room = form.screen()->availableGeometry().size();
  return form.width() + frame.width() <= room.width() &&
         form.height() + frame.height() <= room.height();
}

}  // namespace

class Form1FontsTest : public QObject {
  Q_OBJECT

 private:
  QScreen* roomy_ = nullptr;
  QScreen* small_ = nullptr;

 private slots:
  void initTestCase() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    const bool firstIsSmall = screens[0]->availableGeometry().height() == 600;
    small_ = screens[firstIsSmall ? 0 : 1];
    roomy_ = screens[firstIsSmall ? 1 : 0];
    QCOMPARE(small_->availableGeometry().size(), QSize(1024, 600));
    QCOMPARE(roomy_->availableGeometry().size(), QSize(1920, 1080));
    // Fonts to draw with; the program refuses to start without.
    QVERIFY(!FindFontProblem());
  }

  void largerDesktopFontAndBack() {
    Form1 form;
    form.setScreen(roomy_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.screen(), roomy_);
    const QList<QRect> drawn = Places(form);
    QCOMPARE(form.size(), QSize(Form1::kClientWidthPixels, Form1::kClientHeightPixels));
    QCOMPARE(form.layoutScale(), 1.0);

    {
      const DesktopFont larger(20);
      QTRY_VERIFY(form.layoutScale() > 1);
      const qreal scale = form.layoutScale();
      qInfo("scale %.3f, %d x %d px", scale, form.width(), form.height());
      QCOMPARE(form.size(), QSize(ScaledCeil(face::kClientWidthTwips, scale),
                                  ScaledCeil(face::kClientHeightTwips, scale)));
      // The screen has room: the controls keep the desktop's font, and the heading
      // and the result grow as the window does.
      QVERIFY(FitsItsScreen(form));
      for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
        QCOMPARE(Field(form, k)->font().pointSizeF(), 20.0);
      }
      QCOMPARE(Label6(form)->font().pointSizeF(), face::kLabel6Points * scale);
      QCOMPARE(Label5(form)->font().pointSizeF(), face::kLabel5Points * scale);
      VerifyTextsWhole(form);
      if (QTest::currentTestFailed()) return;
    }

    QTRY_COMPARE(form.layoutScale(), 1.0);
    QCOMPARE(form.size(), QSize(Form1::kClientWidthPixels, Form1::kClientHeightPixels));
    QCOMPARE(Places(form), drawn);
    QCOMPARE(Label6(form)->font().pointSizeF(), face::kLabel6Points);
    QCOMPARE(Label5(form)->font().pointSizeF(), face::kLabel5Points);
  }

  // 26 points on a 1024x600 screen ask for a window larger than the screen:
  // it is made to fit, its fonts smaller. Shown on a roomy screen it takes
  // the desktop's fonts; moved to the small one it fits it, and so on back
  // and forth.
  void largeFontOnASmallScreen() {
    const DesktopFont large(26);
    Form1 form;
    form.setScreen(roomy_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(Field(form, 1)->font().pointSizeF(), 26.0);
    const qreal wanted = form.layoutScale();
    QVERIFY(FitsItsScreen(form));

    form.windowHandle()->setScreen(small_);
    QTRY_VERIFY(form.layoutScale() < wanted);
    const QSize onSmall = form.size();
    qInfo("26 pt: scale %.3f on %s, %.3f on %s, %d x %d px, controls at %.2f pt", wanted,
          qPrintable(roomy_->name()), form.layoutScale(), qPrintable(small_->name()), form.width(),
          form.height(), Field(form, 1)->font().pointSizeF());
    QVERIFY(FitsItsScreen(form));
    QVERIFY(form.layoutScale() > 1);
    QVERIFY(Field(form, 1)->font().pointSizeF() < 26);
    VerifyTextsWhole(form);
    if (QTest::currentTestFailed()) return;

    form.windowHandle()->setScreen(roomy_);
    QTRY_COMPARE(form.layoutScale(), wanted);
    QCOMPARE(Field(form, 1)->font().pointSizeF(), 26.0);

    form.windowHandle()->setScreen(small_);
    QTRY_COMPARE(form.size(), onSmall);
    QVERIFY(FitsItsScreen(form));
    VerifyTextsWhole(form);
  }
};

QTEST_MAIN(Form1FontsTest)
#include "form1_fonts_test.moc"
