// SPDX-License-Identifier: MIT
// The toolkit's own texts in Polish, loaded from Qt's translations folder
// whatever the locale (CTest runs this under en_US.UTF-8); without the file
// they stay English and nothing complains.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <memory>

#include "form1_test_support.h"
#include "window/translations.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// The texts of Text1's context menu, without separators.
QStringList FieldMenuTexts() {
  Form1 form;
  std::unique_ptr<QMenu> menu(Field(form, 1)->createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
  }
  return texts;
}

}  // namespace

class Form1TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutTheFileTextsStayEnglish_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("empty folder") << QString();
    QTest::newRow("other languages only") << QStringLiteral("qtbase_de.qm");
  }
  void withoutTheFileTextsStayEnglish() {
    QFETCH(QString, file);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!file.isEmpty()) {
      const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
      QVERIFY(QFile::copy(QDir(qtFolder).filePath(file), folder.filePath(file)));
      // Nor may the loader fall back to a file without the language.
      QVERIFY(QFile::copy(QDir(qtFolder).filePath(file), folder.filePath("qtbase.qm")));
    }
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(InstallToolkitTranslation(*qApp, folder.path()), nullptr);
    QCOMPARE(FieldMenuTexts(),
             (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
  }

  void polishFromQtsFolder() {
    QTranslator* translator = InstallToolkitTranslation(*qApp);
    QVERIFY2(translator != nullptr, "qtbase_pl.qm is missing: run tools/deps.sh");
    const QStringList texts = FieldMenuTexts();
    QCOMPARE(texts, (QStringList{"&Cofnij", "&Przywróć", "W&ytnij", "S&kopiuj", "&Wklej", "Usuń",
                                 "Zaznacz wszystko"}));
    QVERIFY(QCoreApplication::removeTranslator(translator));
  }
};

QTEST_MAIN(Form1TranslationTest)
#include "form1_translation_test.moc"
