// SPDX-License-Identifier: MIT
// A long random sequence of clicks, keys and typed texts against Form1. After
// every event: exactly one option is selected and only its field is enabled,
// widgets and model agree, only the user's typing changed a field, only a
// press of the compute button changed the result, and the window is still open.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <functional>

#include "form1_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// The form's state just before one event: each field's text, with field k at index k - 1, the
// result caption and the focused widget. Comparing it after the event shows what that event
// changed.
struct Snapshot {
  QStringList fields;
  QString result;
  QWidget* focus;
};

Snapshot Take(const Form1& form) {
  Snapshot snapshot{{}, Label5(form)->text(), QApplication::focusWidget()};
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    snapshot.fields << Field(form, k)->text();
  }
  return snapshot;
}

// Prints the seed at once, and on a failure the command that runs the same
// sequence again.
class ReplayOnFailure {
 public:
  explicit ReplayOnFailure(quint32 seed) : seed_(seed) { qInfo("seed %u", seed_); }
  ReplayOnFailure(const ReplayOnFailure&) = delete;
  ReplayOnFailure& operator=(const ReplayOnFailure&) = delete;
  // Runs whenever invariantsHoldAfterEveryEvent returns, including the early return that a failed
  // QVERIFY2 makes, so currentTestFailed() already reports the failure here. The replay line
  // repeats the seed and LC_ALL, defaulting to C.UTF-8, so the rerun sees the same locale.
  ~ReplayOnFailure() {
    if (QTest::currentTestFailed()) {
      qInfo("replay: VESK_RANDOM_SEED=%u LC_ALL=%s %s -platform offscreen %s", seed_,
            qPrintable(qEnvironmentVariable("LC_ALL", "C.UTF-8")),
            qPrintable(QCoreApplication::applicationFilePath()), QTest::currentTestFunction());
    }
  }

 private:
  quint32 seed_;
};

}  // namespace

class Form1RandomTest : public QObject {
  Q_OBJECT

 private slots:
  void invariantsHoldAfterEveryEvent() {
    quint32 seed = 0;
    if (qEnvironmentVariableIsSet("VESK_RANDOM_SEED")) {
      bool valid = false;
      // toUInt sets valid to false for text outside the quint32 range, e.g. "-1" or "4294967296",
      // so no bad seed is used quietly.
      seed = qEnvironmentVariable("VESK_RANDOM_SEED").toUInt(&valid);
      QVERIFY2(valid, "VESK_RANDOM_SEED must be a whole number from 0 to 4294967295");
    } else {
      seed = QRandomGenerator::global()->generate();
    }
    const ReplayOnFailure replay(seed);
    // Every random choice below comes from this one generator, so the same seed replays the same
    // events, given the same widget sizes.
    QRandomGenerator random(seed);

    QList<RecordedMessage> messages;
    // Messages the form reports are collected in messages; counting them before and after an event
    // shows whether that event raised one.
    Form1 form(Recorder(messages));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    const QStringList texts{"30", "0",  "-",   ".",   "5",      "E",    "1E309",
                            "&H", "1E", "ąę",  "  ",  "1E-310", "90",   "\t",
                            "x",  ",5", "180", "1d2", "&HFFFF", "&O17", "0.5"};
    const QList<Qt::Key> keys{Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Up,        Qt::Key_Down,
                              Qt::Key_Left,  Qt::Key_Right,   Qt::Key_Space,     Qt::Key_Return,
                              Qt::Key_Enter, Qt::Key_Escape,  Qt::Key_Backspace, Qt::Key_Delete,
                              Qt::Key_Home,  Qt::Key_End};
    // The form itself is among the targets, so some clicks land on bare window area.
    const QList<QWidget*> clickable = Controls(form) << &form;

    const int events = 4000;
    for (int event = 0; event < events; ++event) {
      const Snapshot before = Take(form);
      const qsizetype messagesBefore = int(messages.size());
      // Keys and typed text go to the focused widget, or to the form when nothing has focus.
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
      // Whether this event may type into the focused field, and how many times
      // it may press the compute button.
      bool mayType = false;
      int presses = 0;
      QString what;
      // Four kinds of event, equally likely: a click, a key, typed text, or Ctrl+V or Ctrl+X with
      // one of the texts on the clipboard.
      switch (random.bounded(4)) {
        case 0: {
          QWidget* widget = clickable[random.bounded(int(clickable.size()))];
          const QPoint at(random.bounded(qMax(1, widget->width())),
                          random.bounded(qMax(1, widget->height())));
          QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
          // Only a click on Command1 counts as a press, at whatever point inside it the click
          // lands.
          presses = widget == Command1(form) ? 1 : 0;
          what = "click " + widget->objectName();
          break;
        }
        case 1: {
          const Qt::Key key = keys[random.bounded(int(keys.size()))];
          const Qt::KeyboardModifiers modifiers =
              key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
          QTest::keyClick(target, key, modifiers);
          mayType = true;
          const bool pressKey =
              key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
          // On the focused compute button, Space, Return or Enter press it; any other key presses
          // nothing.
          presses = target == Command1(form) && pressKey ? 1 : 0;
          what = "key " + QString::number(key);
          break;
        }
        case 2: {
          const QString text = texts[random.bounded(int(texts.size()))];
          Type(target, text);
          mayType = true;
          // Each space typed while Command1 has focus may press it, e.g. "  " allows 2 presses and
          // "\t" none.
          presses = target == Command1(form) ? int(text.count(' ')) : 0;
          what = "type " + text;
          break;
        }
        default: {
          QApplication::clipboard()->setText(texts[random.bounded(int(texts.size()))]);
          QTest::keyClick(target, random.bounded(2) ? Qt::Key_V : Qt::Key_X, Qt::ControlModifier);
          mayType = true;
          what = "paste or cut";
          break;
        }
      }
      // Every failure message carries the event number, its kind and the seed.
      const QByteArray where =
          QStringLiteral("event %1 (%2), seed %3").arg(event).arg(what).arg(seed).toUtf8();

      QVERIFY2(form.isVisible(), where);
      const QList<int> checked = CheckedOptions(form);
      QVERIFY2(checked.size() == 1, where);
      QVERIFY2(form.model().SelectedOption() == checked[0], where);
      QVERIFY2(EnabledFields(form) == checked, where);
      for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
        const QString text = Field(form, k)->text();
        QVERIFY2(form.model().FieldText(k) == text.toStdString(), where);
        QVERIFY2(form.model().IsFieldEnabled(k) == (k == checked[0]), where);
        // A field may change only when this event could type and that field held the focus before
        // it.
        if (text != before.fields[k - 1]) {
          QVERIFY2(mayType && before.focus == Field(form, k), where);
        }
      }
      QVERIFY2(QString::fromStdString(form.model().ResultCaption()) == Label5(form)->text(), where);
      // The result and the message count may change only when the event could press Command1.
      if (Label5(form)->text() != before.result || messages.size() != messagesBefore) {
        QVERIFY2(presses > 0, where);
      }
      // At most one message per press: with one press, two new messages fail here.
      QVERIFY2(messages.size() - messagesBefore <= presses, where);
      // Label5 must never take the focus, even after a click lands on it.
      QVERIFY2(QApplication::focusWidget() != Label5(form), where);
    }
  }
};

QTEST_MAIN(Form1RandomTest)
#include "form1_random_test.moc"
