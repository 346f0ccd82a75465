// SPDX-License-Identifier: MIT
#include "window/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "window/form1.h"
#include "window/result_label.h"

namespace vesk {

namespace {

// The two large labels: each named by its own text, and the heading
// labelling the result. (Qt's own relation for labels, the buddy, would also
// name an empty result by the heading.) The relation is looked up when asked for, so
// nothing depends on the order in which the labels are made and named.
class LabelAccessible : public QAccessibleWidget {
 public:
  explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? label()->text() : QAccessibleWidget::text(t);
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto list = QAccessibleWidget::relations(match);
    // In Qt's terms a relation says what the other object is to this one.
    const auto add = [&list, match](QWidget* other, QAccessible::Relation relation) {
      if ((match & relation) && other != nullptr) {
        if (QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(other)) {
          list.append({interface, relation});
        }
      }
    };
    if (const auto* result = dynamic_cast<const ResultLabel*>(label())) {
      add(result->heading(), QAccessible::Label);
    } else if (ResultLabel* result = ResultNamedBy(label())) {
      add(result, QAccessible::Labelled);
    }
    return list;
  }

 private:
  QLabel* label() const { return static_cast<QLabel*>(widget()); }

  static ResultLabel* ResultNamedBy(QLabel* heading) {
    for (QObject* sibling : heading->parent()->children()) {
      auto* result = dynamic_cast<ResultLabel*>(sibling);
      if (result != nullptr && result->heading() == heading) return result;
    }
    return nullptr;
  }
};

QAccessibleInterface* WindowAccessible(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
  if (auto* notice = dynamic_cast<ResultNotice*>(object)) {
    return new QAccessibleWidget(notice, QAccessible::Notification);
  }
  // A plain top-level QWidget is announced as a filler; screen readers expect
  // the program's window to be a frame named by its caption.
  if (className == QLatin1String(Form1::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  auto* label = qobject_cast<QLabel*>(object);
  if (label != nullptr && qobject_cast<Form1*>(label->parent()) != nullptr) {
    return new LabelAccessible(label);
  }
  return nullptr;
}

}  // namespace

void InstallWindowAccessibility() {
  static const bool installed = (QAccessible::installFactory(&WindowAccessible), true);
  static_cast<void>(installed);
}

}  // namespace vesk
