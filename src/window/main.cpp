// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QGuiApplication>
#include <clocale>
#include <iostream>

#include "window/command_line.h"
#include "window/display_check.h"
#include "window/font_check.h"
#include "window/form1.h"
#include "window/translations.h"

int main(int argc, char* argv[]) {
  // Answered before Qt starts, so that they need no display.
  if (const auto exitStatus = vesk::AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
    return *exitStatus;
  }
  // Qt would abort without a display; say why instead.
  if (const auto problem = vesk::FindDisplayProblem(argc, argv)) {
    std::cerr << *problem << '\n';
    return vesk::kNoDisplayStatus;
  }

  // The result's decimal separator comes from the C locale's LC_NUMERIC.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("vesk"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vesk.Vesk"));
  QApplication app(argc, argv);
  vesk::InstallToolkitTranslation(app);
  // Without a font every text would be boxes; say why instead.
  if (const auto problem = vesk::FindFontProblem()) {
    std::cerr << *problem << '\n';
    return vesk::kNoFontStatus;
  }

  vesk::Form1 form1({}, nullptr, vesk::Form1::SizingFor(QGuiApplication::platformName()));
  form1.show();
  return QApplication::exec();
}
