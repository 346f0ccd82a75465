// SPDX-License-Identifier: MIT
// The window follows its fonts while it runs: a larger desktop font makes
// every control roomy enough for it, and the fonts the layout was drawn for
// bring back exactly the layout as drawn.
#include <QApplication>
#include <QFontMetricsF>

#include "form1_test_support.h"
#include "window/layout.h"

using namespace vesk;
using namespace vesk::test;

namespace {

QList<QRect> Places(const Form1& form) {
  QList<QRect> places;
  for (int k = 1; k <= 4; ++k) {
    places << Option(form, k)->geometry() << Field(form, k)->geometry();
  }
  places << Command1(form)->geometry() << Label5(form)->geometry() << Label6(form)->geometry();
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
    QCOMPARE(form.size(), QSize(Form1::kClientWidth, Form1::kClientHeight));
    QCOMPARE(form.layoutScale(), 1.0);

    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPointSizeF(20);
    QApplication::setFont(larger);
    QTRY_VERIFY(form.layoutScale() > 1);
    const qreal scale = form.layoutScale();
    qInfo("scale %.3f, %d x %d px", scale, form.width(), form.height());
    QCOMPARE(form.size(), QSize(ScaledCeil(Form1::kClientWidth * kTwipsPerPixel, scale),
                                ScaledCeil(Form1::kClientHeight * kTwipsPerPixel, scale)));
    // Each caption and field as roomy as its new font needs.
    for (int k = 1; k <= 4; ++k) {
      QRadioButton* option = Option(form, k);
      QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
      QLineEdit* field = Field(form, k);
      const QFontMetricsF metrics(field->font());
      QVERIFY(metrics.height() + 2 < field->height());
      QVERIFY(kFieldDigits * metrics.horizontalAdvance(QLatin1Char('0')) < field->width());
    }
    QVERIFY(Command1(form)->sizeHint().width() <= Command1(form)->width());
    // Nothing over another, all inside the window.
    const QList<QRect> grown = Places(form);
    for (qsizetype i = 0; i < grown.size(); ++i) {
      QVERIFY(form.rect().contains(grown[i]));
      for (qsizetype j = i + 1; j < grown.size(); ++j) {
        QVERIFY2(!grown[i].intersects(grown[j]),
                 qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
      }
    }

    QApplication::setFont(desktop);
    QTRY_COMPARE(form.layoutScale(), 1.0);
    QCOMPARE(form.size(), QSize(Form1::kClientWidth, Form1::kClientHeight));
    QCOMPARE(Places(form), drawn);
  }
};

QTEST_MAIN(Form1FontsTest)
#include "form1_fonts_test.moc"
