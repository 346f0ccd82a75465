#include <QApplication>
#include <QGuiApplication>
#include <clocale>

#include "window/form1.h"
#include "window/translations.h"

int main(int argc, char* argv[]) {
  // The result's decimal separator comes from the C locale's LC_NUMERIC.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("vesk"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vesk.Vesk"));
  QApplication app(argc, argv);
  vesk::InstallToolkitTranslation(app);

  vesk::Form1 form1;
  form1.show();
  return QApplication::exec();
}
