// SPDX-License-Identifier: MIT
// The window shows what users read as the golden copy, written out by hand
// (tests/golden/what_users_read.json), says: the captions of the options, the compute button and
// the heading, the two messages, each option found by its visible caption and computing its
// function. What the golden copy does not hold is read from src/form/face.json itself, so the
// window cannot drift from the page. Run under pl_PL.UTF-8, the golden copy's locale.
#include <QAccessible>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {

QJsonObject Read(const char* path) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", path);
  QJsonParseError error;
  const QJsonObject object = QJsonDocument::fromJson(file.readAll(), &error).object();
  if (error.error != QJsonParseError::NoError) {
    qFatal("%s: %s", path, qPrintable(error.errorString()));
  }
  return object;
}

// "what: the window shows "shown", the golden copy says "golden"".
QByteArray Differs(const QString& what, const QString& shown, const QString& golden) {
  return QStringLiteral("%1: the window shows \"%2\", the golden copy says \"%3\"")
      .arg(what, shown, golden)
      .toUtf8();
}

// The control of the window that shows `text`, the way a user finds it;
// null when none does.
template <typename Widget>
Widget* Captioned(const Form1& form, const QString& text) {
  for (Widget* widget : form.findChildren<Widget*>()) {
    if (widget->text() == text) return widget;
  }
  return nullptr;
}

// What the controls of a kind show, for a message (Differs quotes it).
template <typename Widget>
QString Captions(const Form1& form) {
  QStringList captions;
  for (const Widget* widget : form.findChildren<Widget*>()) {
    captions << widget->text();
  }
  return captions.join(QStringLiteral("\", \""));
}

// The field beside `option`: the one on its row.
QLineEdit* FieldBeside(const Form1& form, const QRadioButton* option) {
  for (QLineEdit* field : form.findChildren<QLineEdit*>()) {
    if (field->geometry().top() == option->geometry().top()) return field;
  }
  return nullptr;
}

}  // namespace

class Form1FaceTest : public QObject {
  Q_OBJECT

 private:
  QJsonObject face_;
  QJsonObject golden_;

  QString Golden(const char* key) const { return golden_[QLatin1String(key)].toString(); }

 private slots:
  void initTestCase() {
    face_ = Read(VESK_FACE_JSON_PATH);
    golden_ = Read(VESK_GOLDEN_JSON_PATH);
    QCOMPARE(golden_["options"].toArray().size(), CalculatorForm::kOptionCount);
  }

  // The texts as the golden copy has them: the window's caption, each
  // option's caption in its place, the compute button and the heading.
  void goldenTexts() {
    Form1 form;
    QVERIFY2(form.windowTitle() == Golden("caption"),
             Differs("the window's caption", form.windowTitle(), Golden("caption")));
    const QJsonArray options = golden_["options"].toArray();
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      const QString caption = options[k - 1].toObject()["caption"].toString();
      QVERIFY2(Option(form, k)->text() == caption,
               Differs(QStringLiteral("option %1").arg(k), Option(form, k)->text(), caption));
    }
    QVERIFY2(Captioned<QPushButton>(form, Golden("compute")) != nullptr,
             Differs("the button", Captions<QPushButton>(form), Golden("compute")));
    QVERIFY2(Label6(form)->text() == Golden("heading"),
             Differs("the heading", Label6(form)->text(), Golden("heading")));
  }

  // Each option found by its caption computes the golden copy's value of
  // its function; the compute button found by its caption.
  void eachCaptionComputesItsGoldenValue() {
    for (const QJsonValue& value : golden_["options"].toArray()) {
      const QJsonObject golden = value.toObject();
      const QString caption = golden["caption"].toString();
      Form1 form;
      auto* option = Captioned<QRadioButton>(form, caption);
      QVERIFY2(option != nullptr, Differs("the options", Captions<QRadioButton>(form), caption));
      QLineEdit* field = FieldBeside(form, option);
      QVERIFY2(field != nullptr, qPrintable(caption));
      QPushButton* compute = Captioned<QPushButton>(form, Golden("compute"));
      QVERIFY2(compute != nullptr,
               Differs("the button", Captions<QPushButton>(form), Golden("compute")));
      Click(option);
      Type(field, golden["angle"].toString());
      Click(compute);
      QVERIFY2(Label5(form)->text() == golden["result"].toString(),
               Differs(QStringLiteral("%1 (%2) of %3")
                           .arg(caption, golden["function"].toString(), golden["angle"].toString()),
                       Label5(form)->text(), golden["result"].toString()));
    }
  }

  // The two messages as the golden copy has them: the cotangent of 0, an
  // angle beyond the range of numbers.
  void goldenMessages() {
    QString ctg;
    for (const QJsonValue& value : golden_["options"].toArray()) {
      if (value["function"].toString() == QLatin1String("Ctg")) ctg = value["caption"].toString();
    }
    const struct {
      QString caption;
      QString angle;
      const char* message;
    } failures[] = {
        {ctg, QStringLiteral("0"), "divisionByZero"},
        {golden_["options"][0]["caption"].toString(), QStringLiteral("1E309"), "overflow"}};
    for (const auto& failure : failures) {
      QList<RecordedMessage> messages;
      Form1 form(Recorder(messages));
      auto* option = Captioned<QRadioButton>(form, failure.caption);
      QVERIFY2(option != nullptr,
               Differs("the options", Captions<QRadioButton>(form), failure.caption));
      Click(option);
      Type(FieldBeside(form, option), failure.angle);
      Click(Command1(form));
      QCOMPARE(messages.size(), 1);
      QVERIFY2(messages[0].text == Golden(failure.message),
               Differs(QLatin1String(failure.message), messages[0].text, Golden(failure.message)));
      QVERIFY2(messages[0].title == Golden("caption"),
               Differs("the message's title", messages[0].title, Golden("caption")));
    }
  }

  // What the golden copy does not hold, as face.json has it: the fields'
  // names for screen readers and the result's menu.
  void textsOfTheTable() {
    Form1 form;
    const QJsonArray options = face_["options"].toArray();
    QCOMPARE(options.size(), CalculatorForm::kOptionCount);
    for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
      QCOMPARE(Field(form, k)->accessibleName(),
               face_["fieldName"].toString().arg(Option(form, k)->text()));
      // What a screen reader is told of how to write the number.
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Field(form, k));
      QVERIFY(field != nullptr);
      QCOMPARE(field->text(QAccessible::Description), face_["fieldDescription"].toString());
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(Command1(form));
    QMenu* menu = OpenResultMenu(form);
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().first()->text(), QLatin1Char('&') + face_["copy"].toString());
    menu->close();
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
