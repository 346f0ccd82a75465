// SPDX-License-Identifier: MIT
// Copying the result: from its own context menu and with Ctrl+C wherever the
// focused control has no selected text of its own; the part of the result
// selected with the mouse, or with none selected the whole result. Run under
// pl_PL.UTF-8.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

#include "form/face.h"
#include "form1_test_support.h"
#include "window/face_text.h"

using namespace vesk;
using namespace vesk::test;

namespace {

const QString kLongest = QStringLiteral("-5,72957795130824E+301");
const QString kUntouched = QStringLiteral("what the clipboard held");

QString Clipboard() {
  return QGuiApplication::clipboard()->text();
}

// Computes the cotangent of -1E-300, the longest result there is.
void ComputeLongest(Form1& form) {
  Click(Option(form, 4));
  Type(Field(form, 4), QStringLiteral("-1E-300"));
  Click(Command1(form));
  QCOMPARE(Label5(form)->text(), kLongest);
}

// Drags the mouse over the result's text from its start to about its
// middle: the part selected.
QString SelectStartOfResult(Form1& form) {
  QLabel* label = Label5(form);
  const QFontMetrics metrics(label->font());
  const int middle = metrics.horizontalAdvance(label->text()) / 2;
  const int y = metrics.height() / 2;
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
  QTest::mouseMove(label, QPoint(middle, y));
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(middle, y));
  return label->selectedText();
}

// Shows the window and makes it the active one, as keyboard use needs.
bool ShowActive(Form1& form) {
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return false;
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

}  // namespace

class Form1CopyTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QGuiApplication::clipboard()->setText(kUntouched); }

  void contextMenuCopiesTheWholeResult() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ComputeLongest(form);
    QMenu* menu = OpenResultMenu(form);
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), 1);
    QAction* copy = menu->actions().first();
    const QString item = FaceText(face::kCopy);
    QCOMPARE(copy->text(), QLatin1Char('&') + item);
    QVERIFY(copy->isEnabled());
    QTest::keyClick(menu, item.at(0).toLower().toLatin1());  // its mnemonic
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(Clipboard(), kLongest);
  }

  // With part of the result selected, the menu copies that part; a right
  // click to open it keeps the selection.
  void contextMenuCopiesTheSelection() {
    Form1 form;
    QVERIFY(ShowActive(form));
    ComputeLongest(form);
    const QString selected = SelectStartOfResult(form);
    QVERIFY2(!selected.isEmpty() && kLongest.startsWith(selected) && selected != kLongest,
             qPrintable(selected));
    QTest::mouseClick(Label5(form), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    if (QApplication::activePopupWidget() != nullptr) {
      QApplication::activePopupWidget()->close();
    }
    QCOMPARE(Label5(form)->selectedText(), selected);
    QMenu* menu = OpenResultMenu(form);
    QVERIFY(menu != nullptr);
    menu->actions().first()->trigger();
    QCOMPARE(Clipboard(), selected);
  }

  // Before the first result there is nothing to copy, and the clipboard keeps
  // what it held.
  void nothingToCopyAtStart() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMenu* menu = OpenResultMenu(form);
    QVERIFY(menu != nullptr);
    QVERIFY(!menu->actions().first()->isEnabled());
    menu->close();
    QTest::keyClick(Field(form, 1), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), kUntouched);
  }

  // What Ctrl+C copies, by where the focus is, whether the field there has a
  // selection and whether part of the result is selected (copied: its part).
  void ctrlC_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selectInField");
    QTest::addColumn<bool>("selectInResult");
    QTest::addColumn<QString>("copied");
    const QString part = QStringLiteral("part");
    QTest::newRow("OBLICZ") << "Command1" << false << false << kLongest;
    QTest::newRow("the selected option") << "Option4" << false << false << kLongest;
    QTest::newRow("a field with nothing selected") << "Text4" << false << false << kLongest;
    QTest::newRow("a field with a selection") << "Text4" << true << false << "-1E-300";
    QTest::newRow("OBLICZ, part of the result selected") << "Command1" << false << true << part;
    QTest::newRow("the selected option, part of the result selected")
        << "Option4" << false << true << part;
    QTest::newRow("a field with nothing selected, part of the result selected")
        << "Text4" << false << true << part;
    QTest::newRow("a field with a selection, part of the result selected")
        << "Text4" << true << true << "-1E-300";
  }
  void ctrlC() {
    QFETCH(QString, focus);
    QFETCH(bool, selectInField);
    QFETCH(bool, selectInResult);
    QFETCH(QString, copied);
    Form1 form;
    QVERIFY(ShowActive(form));
    ComputeLongest(form);
    if (selectInResult) {
      const QString selected = SelectStartOfResult(form);
      QVERIFY2(!selected.isEmpty() && selected != kLongest, qPrintable(selected));
      if (copied == QLatin1String("part")) copied = selected;
    }
    auto* control = Control<QWidget>(form, focus);
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    // Tab has selected a field's whole text; End leaves nothing selected.
    if (auto* field = qobject_cast<QLineEdit*>(control); field != nullptr) {
      QTest::keyClick(control, Qt::Key_End);
      QVERIFY(!field->hasSelectedText());
      if (selectInField) {
        QTest::keyClick(control, Qt::Key_Home, Qt::ShiftModifier);
      }
    }
    QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), copied);
  }

  // Clicking the result, as a user does to select it, leaves the focus where
  // it was; Tab goes round the window without ever stopping on it.
  void resultNeverTakesTheFocus() {
    Form1 form;
    QVERIFY(ShowActive(form));
    ComputeLongest(form);
    Command1(form)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), Command1(form));
    QTest::mouseClick(Label5(form), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(Label5(form), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    if (QApplication::activePopupWidget() != nullptr) {
      QApplication::activePopupWidget()->close();
    }
    QCOMPARE(QApplication::focusWidget(), Command1(form));
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QVERIFY(QApplication::focusWidget() != Label5(form));
    }
  }
};

QTEST_MAIN(Form1CopyTest)
#include "form1_copy_test.moc"
