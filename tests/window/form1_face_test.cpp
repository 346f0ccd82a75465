// SPDX-License-Identifier: MIT
// The window shows what src/form/face.json says both faces show: read here
// from the file itself, so the window cannot drift from the page.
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
    Form1 form;
    QCOMPARE(form.windowTitle(), face_["caption"].toString());
    const QJsonArray options = face_["options"].toArray();
    QCOMPARE(options.size(), CalculatorForm::kOptionCount);
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      const QString caption = options[k - 1].toString();
      QCOMPARE(Option(form, k)->text(), caption);
      QCOMPARE(Field(form, k)->accessibleName(), face_["fieldName"].toString().arg(caption));
    }
    QCOMPARE(Command1(form)->text(), face_["compute"].toString());
    QCOMPARE(Label6(form)->text(), face_["heading"].toString());
    QCOMPARE(Form1::CopyText(), QLatin1Char('&') + face_["copy"].toString());
    QCOMPARE(Form1::DivisionByZeroText(), face_["divisionByZero"].toString());
    QCOMPARE(Form1::OverflowText(), face_["overflow"].toString());
  }

  // The longest result reaches no further than the margin and takes a size
  // on the rule's steps, no smaller than its smallest.
  void longResultRule() {
    const QJsonObject rule = face_["longResult"].toObject();
    const int rightLimit = Form1::kClientWidth - rule["rightMarginTwips"].toInt() / 15;
    const double step = rule["stepPoints"].toDouble();
    const double smallest = rule["smallestPoints"].toDouble();

    Form1 form;
    Click(Option(form, 4));
    Type(Field(form, 4), QStringLiteral("-1E-300"));
    Click(Command1(form));
    QLabel* label = Label5(form);
    QCOMPARE(label->text().size(), 22);
    QCOMPARE(label->geometry().right(), rightLimit - 1);
    const double size = label->font().pointSizeF();
    QVERIFY2(size >= smallest, qPrintable(QString::number(size)));
    QCOMPARE(std::fmod(20.25 - size, step), 0.0);
    QVERIFY(size < 20.25);
  }
};

QTEST_MAIN(Form1FaceTest)
#include "form1_face_test.moc"
