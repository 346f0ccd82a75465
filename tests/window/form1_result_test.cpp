// SPDX-License-Identifier: MIT
// The result label: every result shown whole and legible, whatever its length,
// the scale factor (QT_SCALE_FACTOR), the locale's decimal separator and the
// faces installed. CTest runs this under each scale factor and both separators,
// and under a fontconfig that offers only the wider DejaVu faces.
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "form/face.h"
#include "form1_test_support.h"
#include "window/layout.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// Label5's place in the table and how far a long result may reach: the
// window's right margin, as wide as its left one. Under wider fonts both
// follow the window's layout scale.
QRect Label5Home(const Form1& form) {
  return Pixels(face::kLabel5Place, form.layoutScale());
}

int RightLimit(const Form1& form) {
  return ScaledFloor(face::kClientWidthTwips - face::kResultRightMarginTwips, form.layoutScale());
}

// The smallest size a long result may get: the size of ordinary dialog text.
constexpr qreal kReadablePointSize = 9;

QString WithSeparator(QString text) {
  return text.replace(QLatin1Char('.'), QString::fromLatin1(std::localeconv()->decimal_point));
}

// Columns, in device pixels, that hold dark ink: first and one past the last.
std::pair<int, int> InkColumns(const QImage& image) {
  int first = image.width();
  int end = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
    }
  }
  return {first, end};
}

QImage Drawn(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  return label->grab().toImage();
}

// The same text in a label of the same font on the same screen, so wide that
// nothing of it can be cut.
QImage Uncut(const QLabel* label) {
  QLabel uncut(label->text());
  uncut.setFont(label->font());
  uncut.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  uncut.setFixedSize(2000, label->height() * 2);
  return Drawn(&uncut);
}

}  // namespace

class Form1ResultTest : public QObject {
  Q_OBJECT

 private slots:
  void environmentAsCTestSetIt() {
    const QByteArray locale = qgetenv("LC_ALL");
    const char* expected = locale.startsWith("pl_PL") ? "," : ".";
    QVERIFY2(std::strcmp(std::localeconv()->decimal_point, expected) == 0,
             qPrintable("locale " + locale + " is missing: run tools/deps.sh"));
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) {
      Form1 form;
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QCOMPARE(form.devicePixelRatioF(), scale.toDouble());
    }
    // Under the DejaVu-only fontconfig, "Arial" is DejaVu Sans and the window
    // has grown for it.
    if (qEnvironmentVariable("FONTCONFIG_FILE")
            .endsWith(QStringLiteral("dejavu-only-fonts.conf"))) {
      Form1 form;
      QCOMPARE(QFontInfo(Label5(form)->font()).family(), QStringLiteral("DejaVu Sans"));
      QVERIFY2(form.layoutScale() > 1, qPrintable(QString::number(form.layoutScale())));
    }
  }

  void fit_data() {
    // clang-format off
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fitsAsLaidOut");
    QTest::newRow("SIN -30") << 1 << "-30" << "-0.5" << true;
    QTest::newRow("TG 60") << 3 << "60" << "1.73" << true;
    QTest::newRow("CTG 0.0001, eight characters") << 4 << "0.0001" << "572957.8" << true;
    QTest::newRow("TG 89.9999") << 3 << "89.9999" << "572957.79" << false;
    QTest::newRow("TG 90") << 3 << "90" << "618986325617924" << false;
    QTest::newRow("CTG 1E-12") << 4 << "1E-12" << "57295779513082.4" << false;
    QTest::newRow("CTG -1E-300, the longest") << 4 << "-1E-300" << "-5.72957795130824E+301" << false;
    // clang-format on
  }
  void fit() {
    QFETCH(int, option);
    QFETCH(QString, angle);
    QFETCH(QString, result);
    QFETCH(bool, fitsAsLaidOut);
    result = WithSeparator(result);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel* label = Label5(form);
    const QFont laidOutFont = label->font();
    Click(Option(form, option));
    Type(Field(form, option), angle);
    Click(Command1(form));
    QCOMPARE(label->text(), result);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), result);

    // Under wider faces than the layout's own, an eight-character result no
    // longer fits Label5's own width; the short ones still do.
    if (fitsAsLaidOut && (form.layoutScale() == 1 || result.size() <= 5)) {
      QCOMPARE(label->geometry(), Label5Home(form));
      QCOMPARE(label->font(), laidOutFont);
    } else {
      QCOMPARE(label->pos(), Label5Home(form).topLeft());
      QVERIFY2(label->geometry().right() < RightLimit(form),
               qPrintable(QStringLiteral("right edge at %1").arg(label->geometry().right())));
      QCOMPARE(label->height(), Label5Home(form).height());
      QCOMPARE(QFontInfo(label->font()).family(), QFontInfo(laidOutFont).family());
      QCOMPARE(label->font().weight(), laidOutFont.weight());
      QVERIFY(label->font().pointSizeF() <= laidOutFont.pointSizeF());
      qInfo("%s: %s pt in %d px", qPrintable(result),
            qPrintable(QString::number(label->font().pointSizeF())), label->width());
      // Wider faces than the layout's may take it down to the rule's smallest
      // size; the window is wide enough for every result at that size.
      const qreal smallest =
          form.layoutScale() == 1 ? kReadablePointSize : face::kResultSmallestPoints;
      QVERIFY2(label->font().pointSizeF() >= smallest,
               qPrintable(QStringLiteral("%1 pt").arg(label->font().pointSizeF())));
    }

    // What the label draws is all of the text: the same ink as the text drawn
    // with nothing to cut it, ending clear of the label's right edge.
    const QImage drawn = Drawn(label);
    const auto [drawnFirst, drawnEnd] = InkColumns(drawn);
    const auto [uncutFirst, uncutEnd] = InkColumns(Uncut(label));
    QVERIFY2(drawnEnd < drawn.width(),
             qPrintable(QStringLiteral("ink reaches the edge at %1").arg(drawn.width())));
    QVERIFY2(std::abs((drawnEnd - drawnFirst) - (uncutEnd - uncutFirst)) <= 1,
             qPrintable(QStringLiteral("ink %1 wide, uncut %2")
                            .arg(drawnEnd - drawnFirst)
                            .arg(uncutEnd - uncutFirst)));
  }

  // A short result after a long one gets Label5's own place, size and font back.
  void shortAfterLong() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel* label = Label5(form);
    const QFont laidOutFont = label->font();
    Click(Option(form, 4));
    Type(Field(form, 4), QStringLiteral("1E-300"));
    Click(Command1(form));
    QVERIFY(label->font() != laidOutFont);
    Click(Option(form, 1));
    Type(Field(form, 1), QStringLiteral("30"));
    Click(Command1(form));
    QCOMPARE(label->text(), WithSeparator(QStringLiteral("0.5")));
    QCOMPARE(label->geometry(), Label5Home(form));
    QCOMPARE(label->font(), laidOutFont);
  }
};

QTEST_MAIN(Form1ResultTest)
#include "form1_result_test.moc"
