// SPDX-License-Identifier: MIT
// The window follows its fonts while it runs: a larger desktop font makes
// every control roomy enough for it, and the fonts the layout was drawn for
// bring back exactly the layout as drawn.
#include <QApplication>
#include <QFontMetricsF>

#include "form1_test_support.h"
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

}  // namespace

class Form1FontsTest : public QObject {
  Q_OBJECT

 private slots:
  void largerDesktopFontAndBack() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QRect> drawn = Places(form);
    QCOMPARE(form.size(), QSize(Form1::kClientWidthPixels, Form1::kClientHeightPixels));
    QCOMPARE(form.layoutScale(), 1.0);

    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPointSizeF(20);
    QApplication::setFont(larger);
    QTRY_VERIFY(form.layoutScale() > 1);
    const qreal scale = form.layoutScale();
    qInfo("scale %.3f, %d x %d px", scale, form.width(), form.height());
    QCOMPARE(form.size(), QSize(ScaledCeil(face::kClientWidthTwips, scale),
                                ScaledCeil(face::kClientHeightTwips, scale)));
    // Each caption and field as roomy as its new font needs.
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      QRadioButton* option = Option(form, k);
      QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
      QLineEdit* field = Field(form, k);
      const QFontMetricsF metrics(field->font());
      QVERIFY(metrics.height() + 2 < field->height());
      QVERIFY(kFieldDigits * metrics.horizontalAdvance(QLatin1Char('0')) < field->width());
    }
    QVERIFY(Command1(form)->sizeHint().width() <= Command1(form)->width());
    // WYNIK and the result grow as the window does, each whole in its place;
    // the longest result before the right margin, in no less than the
    // smallest size grown as the window has.
    QLabel* label6 = Label6(form);
    QLabel* label5 = Label5(form);
    QCOMPARE(label6->font().pointSizeF(), face::kLabel6Points * scale);
    QCOMPARE(label5->font().pointSizeF(), face::kLabel5Points * scale);
    const auto whole = [](const QLabel* label) {
      return ResultLabel::InkWidth(label->text(), label->font(), label) <= label->width() &&
             QFontMetricsF(label->font()).height() <= label->height();
    };
    QVERIFY(whole(label6));
    Click(Option(form, 4));
    Type(Field(form, 4), QStringLiteral("-1E-300"));
    Click(Command1(form));
    QCOMPARE(label5->text().size(), 22);
    QVERIFY(whole(label5));
    QVERIFY(label5->geometry().right() < ScaledFloor((Form1::kClientWidthPixels * kTwipsPerPixel) -
                                                         face::kResultRightMarginTwips,
                                                     scale));
    QVERIFY(label5->font().pointSizeF() >= face::kResultSmallestPoints * scale);
    QVERIFY(label5->font().pointSizeF() < face::kLabel5Points * scale);
    Click(Option(form, 1));
    Type(Field(form, 1), QStringLiteral("30"));
    Click(Command1(form));
    QCOMPARE(label5->font().pointSizeF(), face::kLabel5Points * scale);
    QVERIFY(whole(label5));
    VerifyApartAndInside(form);
    if (QTest::currentTestFailed()) return;

    QApplication::setFont(desktop);
    QTRY_COMPARE(form.layoutScale(), 1.0);
    QCOMPARE(form.size(), QSize(Form1::kClientWidthPixels, Form1::kClientHeightPixels));
    QCOMPARE(Places(form), drawn);
    QCOMPARE(label6->font().pointSizeF(), face::kLabel6Points);
    QCOMPARE(label5->font().pointSizeF(), face::kLabel5Points);
  }
};

QTEST_MAIN(Form1FontsTest)
#include "form1_fonts_test.moc"
