// SPDX-License-Identifier: MIT
// With no font at all (a fontconfig that offers none): the program's check
// names the cause in one line, and the window, should it be made all the
// same, stays within its screen though every text measures absurdly. Run
// under no-fonts.conf.
#include <QApplication>
#include <QScreen>

#include "form1_test_support.h"
#include "window/font_check.h"

using namespace vesk;
using namespace vesk::test;

class Form1NoFontTest : public QObject {
  Q_OBJECT

 private slots:
  void problemNamedInOneLine() {
    const std::optional<std::string> problem = FindFontProblem();
    QVERIFY(problem);
    QVERIFY2(problem->rfind("vesk: no font", 0) == 0, problem->c_str());
    QVERIFY(problem->find('\n') == std::string::npos);
  }

  void windowWithinItsScreen() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qInfo("scale %.3f, %d x %d px", form.layoutScale(), form.width(), form.height());
    const QSize room = form.screen()->availableGeometry().size();
    QVERIFY(form.width() < room.width() && form.height() < room.height());
    QVERIFY(form.layoutScale() >= 1);
    // Still a calculator, though nothing can be read.
    Type(Field(form, 1), QStringLiteral("30"));
    Click(Command1(form));
    QCOMPARE(Label5(form)->text(), QStringLiteral("0,5"));
  }
};

QTEST_MAIN(Form1NoFontTest)
#include "form1_no_font_test.moc"
