// SPDX-License-Identifier: MIT
// Form1 under a Polish locale: the result is written with a decimal comma,
// while the angle is still read with a decimal point only, which the keypad's
// decimal key types whatever the keyboard layout gives it. Run with
// LC_ALL=pl_PL.UTF-8; a missing locale is a failure, not a skip.
#include <QApplication>
#include <clocale>
#include <cstring>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

class Form1DecimalCommaTest : public QObject {
  Q_OBJECT

 private slots:
  void localeIsPolish() {
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY2(numeric != nullptr && std::strstr(numeric, "pl_PL") != nullptr,
             "pl_PL.UTF-8 is missing: run tools/deps.sh");
    QCOMPARE(std::localeconv()->decimal_point, ",");
  }

  void results_data() {
    // clang-format off
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("SIN 30") << 1 << "30" << "0,5" << "";
    QTest::newRow("SIN -30") << 1 << "-30" << "-0,5" << "";
    QTest::newRow("CTG 0.5") << 4 << "0.5" << "114,59" << "";
    QTest::newRow("CTG 0,5 reads 0") << 4 << "0,5" << "" << FaceText(face::kDivisionByZero);
    QTest::newRow("CTG 1E-300") << 4 << "1E-300" << "5,72957795130824E+301" << "";
    // clang-format on
  }
  void results() {
    QFETCH(int, option);
    QFETCH(QString, angle);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QList<RecordedMessage> messages;
    Form1 form(Recorder(messages));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(Option(form, option));
    Type(Field(form, option), angle);
    Click(Command1(form));
    QCOMPARE(Label5(form)->text(), result);
    QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
      QCOMPARE(messages[0].text, message);
    }
  }

  // The keypad's decimal key gives "," under the Polish layout (KP_Separator)
  // and "." under others (KP_Decimal): either way it types the period. The
  // main keyboard's comma is a comma, which ends the number.
  void keypadDecimalKeyTypesAPeriod_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("keypad, a comma") << int(Qt::Key_Comma) << "," << int(Qt::KeypadModifier)
                                     << "30.5" << "0,51";
    QTest::newRow("keypad, a period") << int(Qt::Key_Period) << "." << int(Qt::KeypadModifier)
                                      << "30.5" << "0,51";
    QTest::newRow("main keyboard, a comma") << int(Qt::Key_Comma) << "," << int(Qt::NoModifier)
                                            << "30,5" << "0,5";
    // clang-format on
  }
  void keypadDecimalKeyTypesAPeriod() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit* field = Field(form, 1);
    QCOMPARE(QApplication::focusWidget(), field);
    const auto keypad = [field](Qt::Key digitKey, const char* digit) {
      QTest::sendKeyEvent(QTest::Click, field, digitKey, QString::fromLatin1(digit),
                          Qt::KeypadModifier);
    };
    keypad(Qt::Key_3, "3");
    keypad(Qt::Key_0, "0");
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    keypad(Qt::Key_5, "5");
    QCOMPARE(field->text(), typed);
    Click(Command1(form));
    QCOMPARE(Label5(form)->text(), result);
  }
};

QTEST_MAIN(Form1DecimalCommaTest)
#include "form1_decimal_comma_test.moc"
