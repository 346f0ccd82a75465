// SPDX-License-Identifier: MIT
// The toolkit's own texts (the fields' context menu, standard buttons) in
// Polish, like the rest of the window, whatever the user's locale.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace vesk {

// Installs Qt's Polish translation, qtbase_pl.qm from `folder`, in `app`, and
// returns it (owned by `app`). Without a readable file it returns nullptr and
// changes nothing: the toolkit's texts stay English.
QTranslator* InstallToolkitTranslation(QCoreApplication& app, const QString& folder);

// The same from the folder Qt was built to keep its translations in.
QTranslator* InstallToolkitTranslation(QCoreApplication& app);

}  // namespace vesk
