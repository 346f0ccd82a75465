// SPDX-License-Identifier: MIT
// Finds Form1's controls by their object names, the way a user meets them.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>

#include "form/face.h"
#include "window/face_text.h"
#include "window/form1.h"

namespace vesk::test {

// Records each failure message instead of showing a modal box.
struct RecordedMessage {
  QWidget* parent;
  QString title;
  QString text;
};

inline Form1::MessagePresenter Recorder(QList<RecordedMessage>& messages) {
  return [&messages](QWidget* parent, const QString& title, const QString& text) {
    messages.append({parent, title, text});
  };
}

template <typename Widget>
Widget* Control(const Form1& form, const QString& name) {
  auto* widget = form.findChild<Widget*>(name, Qt::FindDirectChildrenOnly);
  if (widget == nullptr) {
    qFatal("no control %s", qPrintable(name));
  }
  return widget;
}

inline QRadioButton* Option(const Form1& form, int k) {
  return Control<QRadioButton>(form, QStringLiteral("Option%1").arg(k));
}
inline QLineEdit* Field(const Form1& form, int k) {
  return Control<QLineEdit>(form, QStringLiteral("Text%1").arg(k));
}
inline QPushButton* Command1(const Form1& form) {
  return Control<QPushButton>(form, QStringLiteral("Command1"));
}
inline QLabel* Label5(const Form1& form) {
  return Control<QLabel>(form, QStringLiteral("Label5"));
}
inline QLabel* Label6(const Form1& form) {
  return Control<QLabel>(form, QStringLiteral("Label6"));
}

// Types `text` into `widget` key by key. Printable ASCII goes as real keys;
// anything else (Polish letters, control characters, lone surrogates) as key
// events that carry only the text, as an input method delivers it.
inline void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
      QTest::keyClick(widget, char(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

inline void Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
}

// Opens the result's context menu as a right click does; the menu, or null.
inline QMenu* OpenResultMenu(Form1& form) {
  QLabel* label = Label5(form);
  const QPoint inside(10, label->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, label->mapToGlobal(inside));
  QApplication::sendEvent(label, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Every control: a button and a field for each option, then the compute button, the
// result and its heading.
inline QList<QWidget*> Controls(const Form1& form) {
  QList<QWidget*> controls;
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    controls << Option(form, k) << Field(form, k);
  }
  controls << Command1(form) << Label5(form) << Label6(form);
  return controls;
}

// Nothing over another, all inside the window.
inline void VerifyApartAndInside(const Form1& form) {
  const QList<QWidget*> controls = Controls(form);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QRect place = controls[i]->geometry();
    QVERIFY2(form.rect().contains(place), qPrintable(controls[i]->objectName()));
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      QVERIFY2(!place.intersects(controls[j]->geometry()),
               qPrintable(controls[i]->objectName() + " and " + controls[j]->objectName()));
    }
  }
}

inline QList<int> EnabledFields(const Form1& form) {
  QList<int> enabled;
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    if (Field(form, k)->isEnabled()) {
      enabled.append(k);
    }
  }
  return enabled;
}

inline QList<int> CheckedOptions(const Form1& form) {
  QList<int> checked;
  for (int k = 1; k <= CalculatorForm::kOptionCount; ++k) {
    if (Option(form, k)->isChecked()) {
      checked.append(k);
    }
  }
  return checked;
}

}  // namespace vesk::test
