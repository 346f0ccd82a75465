// SPDX-License-Identifier: MIT
// The layout's bound on a line height at another size: it must never fall
// short of the height itself, or a result line could be cut where the layout
// skipped measuring it.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>
#include <QWidget>

#include "window/layout.h"

using namespace vesk;

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void lineHeightBoundIsNeverShort() {
    QWidget widget;
    int checked = 0;
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Serif")}) {
      for (const bool bold : {false, true}) {
        for (const qreal from : {8.0, 9.0, 13.5, 18.0, 20.0, 27.0}) {
          QFont measured(family);
          measured.setBold(bold);
          measured.setPointSizeF(from);
          for (const qreal to : {8.0, 10.25, 18.0, 20.25, 26.0, 40.5}) {
            const std::optional<qreal> bound = LineHeightBound(measured, &widget, to);
            QVERIFY2(bound, qPrintable(family));
            QFont target = measured;
            target.setPointSizeF(to);
            const qreal height = QFontMetricsF(target, &widget).height();
            QVERIFY2(height <= *bound, qPrintable(QStringLiteral("%1 %2 pt from %3 pt: %4 > %5")
                                                      .arg(family)
                                                      .arg(to)
                                                      .arg(from)
                                                      .arg(height)
                                                      .arg(*bound)));
            ++checked;
          }
        }
      }
    }
    QCOMPARE(checked, 4 * 2 * 6 * 6);
  }

  // The largest scale at which a length fits a number of pixels fills them
  // exactly: the window fits its screen, and no pixel of the room is lost.
  void largestScaleWithinFillsThePixels() {
    for (const int twips : {face::kClientWidthTwips, face::kClientHeightTwips, 7, 1000003}) {
      for (int pixels = 1; pixels <= 4000; ++pixels) {
        const qreal scale = LargestScaleWithin(twips, pixels);
        QVERIFY2(ScaledCeil(twips, scale) == pixels,
                 qPrintable(QStringLiteral("%1 twips at %2: %3 px, not %4")
                                .arg(twips)
                                .arg(scale)
                                .arg(ScaledCeil(twips, scale))
                                .arg(pixels)));
      }
    }
  }

  void noBoundForAFontWithoutAPointSize() {
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(20);
    QVERIFY(!LineHeightBound(pixels, nullptr, 20.25));
  }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
