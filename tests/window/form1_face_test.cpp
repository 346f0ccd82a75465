// SPDX-License-Identifier: MIT
// The window shows what src/form/face.json says both faces show: read here
// from the file itself, so the window cannot drift from the page.
#include <QAccessible>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

class Form1FaceTest : public QObject {
  Q_OBJECT

 private:
  QJsonObject face_;

 private slots:
  void initTestCase() {
    QFile file(QStringLiteral(VESK_FACE_JSON_PATH));
    QVERIFY2(file.open(QIODevice::ReadOnly), VESK_FACE_JSON_PATH);
    QJsonParseError error;
    face_ = QJsonDocument::fromJson(file.readAll(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
  }

  void texts() {
    QList<RecordedMessage> messages;
    Form1 form(Recorder(messages));
    QCOMPARE(form.windowTitle(), face_["caption"].toString());
    const QJsonArray options = face_["options"].toArray();
    QCOMPARE(options.size(), CalculatorForm::kOptionCount);
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      const QString caption = options[k - 1].toObject()["caption"].toString();
      QCOMPARE(Option(form, k)->text(), caption);
      QCOMPARE(Field(form, k)->accessibleName(), face_["fieldName"].toString().arg(caption));
      // What a screen reader is told of how to write the number.
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Field(form, k));
      QVERIFY(field != nullptr);
      QCOMPARE(field->text(QAccessible::Description), face_["fieldDescription"].toString());
    }
    QCOMPARE(Command1(form)->text(), face_["compute"].toString());
    QCOMPARE(Label6(form)->text(), face_["heading"].toString());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(Command1(form));
    QMenu* menu = OpenResultMenu(form);
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().first()->text(), QLatin1Char('&') + face_["copy"].toString());
    menu->close();

    // The failure messages, as the window shows them.
    Click(Option(form, 4));
    Click(Command1(form));
    Click(Option(form, 1));
    Type(Field(form, 1), QStringLiteral("1E309"));
    Click(Command1(form));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].text, face_["divisionByZero"].toString());
    QCOMPARE(messages[1].text, face_["overflow"].toString());
  }

  // Every control at its place in the window's table, in twips over twips
  // per pixel, at the fonts the window was drawn for.
  void placesOfTheTable() {
    const QJsonObject window = face_["window"].toObject();
    const int twipsPerPixel = window["twipsPerPixel"].toInt();
    const auto pixels = [twipsPerPixel](const QJsonValue& place) {
      const QJsonArray twips = place.toArray();
      return QRect(twips[0].toInt() / twipsPerPixel, twips[1].toInt() / twipsPerPixel,
                   twips[2].toInt() / twipsPerPixel, twips[3].toInt() / twipsPerPixel);
    };
    Form1 form;
    const QJsonArray client = window["client"].toArray();
    QCOMPARE(form.size(),
             QSize(client[0].toInt() / twipsPerPixel, client[1].toInt() / twipsPerPixel));
    const QJsonArray options = face_["options"].toArray();
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      QCOMPARE(Option(form, k)->geometry(), pixels(options[k - 1].toObject()["option"]));
      QCOMPARE(Field(form, k)->geometry(), pixels(options[k - 1].toObject()["text"]));
    }
    QCOMPARE(Command1(form)->geometry(), pixels(window["Command1"]));
    QCOMPARE(Label6(form)->geometry(), pixels(window["Label6"].toObject()["place"]));
    QCOMPARE(Label5(form)->geometry(), pixels(window["Label5"].toObject()["place"]));
    QCOMPARE(Label6(form)->font().pointSizeF(), window["Label6"].toObject()["points"].toDouble());
    QCOMPARE(Label5(form)->font().pointSizeF(), window["Label5"].toObject()["points"].toDouble());
    QCOMPARE(Label6(form)->font().family(), window["labelFamily"].toString());
    QCOMPARE(Label5(form)->font().family(), window["labelFamily"].toString());
  }

  // Each option computes the function of its rank in the core's enumeration:
  // 30 degrees gives the sine, the cosine, the tangent and the cotangent.
  // Golden: a new option fails here until its value at 30 degrees is added.
  void optionsComputeTheirFunctions() {
    const QJsonArray options = face_["options"].toArray();
    const QStringList expected{"0.5", "0.87", "0.58", "1.73"};
    QCOMPARE(options.size(), expected.size());
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      Form1 form;
      Click(Option(form, k));
      Type(Field(form, k), QStringLiteral("30"));
      Click(Command1(form));
      QCOMPARE(Label5(form)->text(), QString(expected[k - 1]).replace('.', ','));
    }
  }

  // The longest result reaches no further than the margin and takes a size
  // on the rule's steps, no smaller than its smallest.
  void longResultRule() {
    const QJsonObject rule = face_["longResult"].toObject();
    const QJsonObject window = face_["window"].toObject();
    const int rightLimit =
        (window["client"].toArray()[0].toInt() - rule["rightMarginTwips"].toInt()) /
        window["twipsPerPixel"].toInt();
    const double step = rule["stepPoints"].toDouble();
    const double smallest = rule["smallestPoints"].toDouble();
    const double laidOut = window["Label5"].toObject()["points"].toDouble();

    Form1 form;
    Click(Option(form, 4));
    Type(Field(form, 4), QStringLiteral("-1E-300"));
    Click(Command1(form));
    QLabel* label = Label5(form);
    QCOMPARE(label->text().size(), 22);
    QCOMPARE(label->geometry().right(), rightLimit - 1);
    const double size = label->font().pointSizeF();
    QVERIFY2(size >= smallest, qPrintable(QString::number(size)));
    QCOMPARE(std::fmod(laidOut - size, step), 0.0);
    QVERIFY(size < laidOut);
  }
};

QTEST_MAIN(Form1FaceTest)
#include "form1_face_test.moc"
