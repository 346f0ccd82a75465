// SPDX-License-Identifier: MIT
// The toolkit's floor for the start-up benchmark: a bare Qt window with the
// same widgets, texts, places and fonts as the calculator (from the window's
// table, form/face.h), and nothing else (no model, icon, resources or event
// handling).
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string_view>

#include "form/face.h"

namespace {

using vesk::face::kTwipsPerPixel;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Pixels(const vesk::face::Place& place) {
  return QRect(place.left / kTwipsPerPixel, place.top / kTwipsPerPixel,
               place.width / kTwipsPerPixel, place.height / kTwipsPerPixel);
}

QFont LabelFont(double points) {
  QFont font(Text(vesk::face::kLabelFamily));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace

int main(int argc, char* argv[]) {
  namespace face = vesk::face;
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("vesk start-up floor"));
  window.setFixedSize(face::kClientWidthTwips / kTwipsPerPixel,
                      face::kClientHeightTwips / kTwipsPerPixel);

  bool first = true;
  for (const face::Option& row : face::kOptions) {
    auto* option = new QRadioButton(Text(row.caption), &window);
    option->setGeometry(Pixels(row.option));
    option->setChecked(first);
    auto* field = new QLineEdit(&window);
    field->setGeometry(Pixels(row.text));
    field->setEnabled(first);
    first = false;
  }
  auto* command = new QPushButton(Text(face::kCompute), &window);
  command->setGeometry(Pixels(face::kCommand1Place));

  auto* result = new QLabel(&window);
  result->setGeometry(Pixels(face::kLabel5Place));
  result->setFont(LabelFont(face::kLabel5Points));

  auto* heading = new QLabel(Text(face::kHeading), &window);
  heading->setGeometry(Pixels(face::kLabel6Place));
  heading->setFont(LabelFont(face::kLabel6Points));

  window.show();
  return QApplication::exec();
}
