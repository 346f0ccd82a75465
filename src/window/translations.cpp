// SPDX-License-Identifier: MIT
#include "window/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vesk {

QTranslator* InstallToolkitTranslation(QCoreApplication& app, const QString& folder) {
  auto* translator = new QTranslator(&app);
  // No search delimiters: never fall back to another file such as qtbase.qm.
  if (!translator->load(QStringLiteral("qtbase_pl"), folder, QStringLiteral(""),
                        QStringLiteral(".qm")) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

QTranslator* InstallToolkitTranslation(QCoreApplication& app) {
  return InstallToolkitTranslation(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace vesk
