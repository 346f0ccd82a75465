// SPDX-License-Identifier: MIT
// What screen readers get of the result: the heading labels it, its name is
// its whole text, each result is announced once as it appears and, before
// Qt 6.8, the compute button carries it in its description. (atspi_test.py sees the same
// on the accessibility bus.) Run under pl_PL.UTF-8.
#include <QAccessible>
#include <QApplication>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {

QAccessibleInterface* Accessible(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}

void Compute(Form1& form, int option, const QString& angle) {
  Click(Option(form, option));
  QLineEdit* field = Field(form, option);
  field->selectAll();
  Type(field, angle);
  Click(Command1(form));
}

// What screen readers are told of a result as it appears. Before Qt 6.8 a
// notification inside the result is shown for each one, and Qt tells the
// accessibility bus when it shows; this records each showing, by its role and
// name as a screen reader gets them. (Qt's own record of accessibility events
// is silent without a screen reader on a bus: atspi_test.py listens there.)
class HeardNotices : public QObject {
 public:
  explicit HeardNotices(QWidget* notice) : notice_(notice) { notice->installEventFilter(this); }
  const QStringList& heard() const { return heard_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == notice_ && event->type() == QEvent::Show) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(notice_);
      if (accessible != nullptr && accessible->role() == QAccessible::Notification) {
        heard_ << accessible->text(QAccessible::Name);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* notice_;
  QStringList heard_;
};

// The compute button's description: the current result where Qt has no announcements;
// with them it stays empty, or the result would be heard twice.
QString HeardOnOblicz(const QString& result) {
  return QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? FaceText(face::kHeading) + ' ' + result
                                                : QString();
}

}  // namespace

class Form1AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void headingLabelsTheResult() {
    Form1 form;
    QAccessibleInterface* result = Accessible(Label5(form));
    QAccessibleInterface* heading = Accessible(Label6(form));
    const auto labels = result->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0].first->object(), Label6(form));
    const auto labelled = heading->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled[0].first->object(), Label5(form));
    QCOMPARE(heading->text(QAccessible::Name), FaceText(face::kHeading));
    // An empty result is not named after its heading.
    QCOMPARE(result->text(QAccessible::Name), QString());
    QCOMPARE(result->role(), QAccessible::StaticText);
  }

  void resultHeardOnOblicz() {
    QList<RecordedMessage> messages;
    Form1 form(Recorder(messages));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface* command1 = Accessible(Command1(form));
    QCOMPARE(command1->text(QAccessible::Description), QString());

    Compute(form, 3, QStringLiteral("60"));
    QCOMPARE(Accessible(Label5(form))->text(QAccessible::Name), QStringLiteral("1,73"));
    QCOMPARE(command1->text(QAccessible::Description), HeardOnOblicz("1,73"));
    Compute(form, 4, QStringLiteral("-1E-300"));
    QCOMPARE(command1->text(QAccessible::Description), HeardOnOblicz("-5,72957795130824E+301"));
    // A failure leaves the result, and what is heard of it, as they were;
    // its message is the one heard.
    Compute(form, 4, QStringLiteral("0"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(command1->text(QAccessible::Description), HeardOnOblicz("-5,72957795130824E+301"));
  }

  // Three computes, the last one giving the same result again, are heard
  // three times, each once; a failure is heard by its message alone.
  void eachResultAnnouncedOnce() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QSKIP("With Qt's announcements, only the accessibility bus tells them (atspi_test.py)");
#else
    QList<RecordedMessage> messages;
    Form1 form(Recorder(messages));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* notice = Label5(form)->findChild<QWidget*>(QStringLiteral("ResultNotice"));
    QVERIFY(notice != nullptr);
    const HeardNotices notices(notice);
    Compute(form, 1, QStringLiteral("30"));
    Compute(form, 1, QStringLiteral("60"));
    Compute(form, 1, QStringLiteral("60"));
    Compute(form, 4, QStringLiteral("0"));
    QCOMPARE(messages.size(), 1);
    const QString wynik = FaceText(face::kHeading) + QLatin1Char(' ');
    QCOMPARE(notices.heard(), (QStringList{wynik + "0,5", wynik + "0,87", wynik + "0,87"}));
#endif
  }
};

QTEST_MAIN(Form1AccessibilityTest)
#include "form1_accessibility_test.moc"
