// SPDX-License-Identifier: MIT
// The toolkit's floor for the start-up benchmark: a bare Qt window with the
// same eleven widgets, texts, places and fonts as the calculator, and nothing
// else (no model, icon, resources or event handling).
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("vesk start-up floor"));
  window.setFixedSize(515, 303);

  const char* captions[] = {"SIN", "COS", "TG", "CTG"};
  for (int row = 0; row < 4; ++row) {
    auto* option = new QRadioButton(QString::fromLatin1(captions[row]), &window);
    option->setGeometry(56, 56 + 24 * row, row < 2 ? 65 : 57, 17);
    option->setChecked(row == 0);
    auto* field = new QLineEdit(&window);
    field->setGeometry(128, 56 + 24 * row, 41, 19);
    field->setEnabled(row == 0);
  }
  auto* command = new QPushButton(QStringLiteral("OBLICZ"), &window);
  command->setGeometry(80, 184, 161, 49);

  QFont resultFont(QStringLiteral("Arial"));
  resultFont.setPointSizeF(20.25);
  resultFont.setBold(true);
  auto* result = new QLabel(&window);
  result->setGeometry(312, 136, 121, 33);
  result->setFont(resultFont);

  QFont headingFont(QStringLiteral("Arial"));
  headingFont.setPointSizeF(18);
  headingFont.setBold(true);
  auto* heading = new QLabel(QStringLiteral("WYNIK"), &window);
  heading->setGeometry(328, 72, 89, 49);
  heading->setFont(headingFont);

  window.show();
  return QApplication::exec();
}
