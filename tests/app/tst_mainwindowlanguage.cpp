#include "capplication.h"
#include "cglobalsettings.h"
#include "mainwindow.h"
#include "popupformbase.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// The main window with the project's real catalogues: the ones lrelease put in
// this build's translation folder and the embedded ":/lang/" copies.

namespace {

QStringList menuTitles(const MainWindow &w)
{
    QStringList titles;
    for (QAction *a : w.menuBar()->actions()) {
        if (a->menu())
            titles << a->text();
    }
    return titles;
}

const QStringList kEnglish = { "Files", "Edit", "Connection", "Expert", "Help" };
const QStringList kFrench = { "Fichier", "Édition", "Connexion", "Expert", "Aide" };
const QStringList kGerman = { "Datei", "Bearbeiten", "Verbindung", "Experte", "Hilfe" };

} // namespace

class tst_MainWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installedCatalogueBeforeTheWindow_data();
    void installedCatalogueBeforeTheWindow();
    void embeddedCatalogueSwitchesAnOpenWindow();

private:
    void removeTranslators();
};

void tst_MainWindowLanguage::removeTranslators()
{
    CApplication *app = CApplication::theApp();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::removeTranslator(app->getTranslator(i));
    CPopupFormBase::m_sLang.clear();
    MainWindow::m_sLang.clear();
}

void tst_MainWindowLanguage::init()
{
    QVERIFY(CApplication::theApp());
    removeTranslators();
}

void tst_MainWindowLanguage::cleanup()
{
    removeTranslators();
}

// The language chosen in the preferences, installed at start-up from the
// folder the build lays out beside the program.
void tst_MainWindowLanguage::installedCatalogueBeforeTheWindow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("undo");
    QTest::newRow("fr") << "fr" << kFrench << "&Annuler";
    QTest::newRow("de") << "de" << kGerman << "&Rückgängig";
}

void tst_MainWindowLanguage::installedCatalogueBeforeTheWindow()
{
    QFETCH(QString, code);
    QFETCH(QStringList, titles);
    QFETCH(QString, undo);

    const QString folder = QStringLiteral(VC_BIN_DIR "/usr/share/vellumcraftdesktop/translations/");
    QVERIFY2(QFile::exists(folder + "vellumcraftdesktop_" + code + ".qm"), qPrintable(folder));
    QVERIFY(CApplication::theApp()->installLanguage(code, false, folder));

    MainWindow w;
    QCOMPARE(menuTitles(w), titles);
    // A text the window sets in its own code, in its own context.
    QCOMPARE(w.findChild<QMenu *>("menuEdit")->actions().value(0)->text(), undo);
}

// The embedded catalogues, applied to a window that is already open: the
// language change event translates the menus again, and back to English.
void tst_MainWindowLanguage::embeddedCatalogueSwitchesAnOpenWindow()
{
    MainWindow w;
    QCOMPARE(menuTitles(w), kEnglish);

    QSignalSpy answered(&w, &MainWindow::SetLanguage);
    QVERIFY(answered.isValid());
    w.onSetNewLanguage("fr");
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), true);
    QCOMPARE(CApplication::theApp()->getTranslator(0)->filePath(), QString(":/lang/fr"));
    QTRY_COMPARE_WITH_TIMEOUT(menuTitles(w), kFrench, 60000);

    w.onSetNewLanguage("de");
    QCOMPARE(answered.count(), 2);
    QCOMPARE(answered.at(1).at(0).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(menuTitles(w), kGerman, 60000);

    w.onSetNewLanguage("en");
    QCOMPARE(answered.count(), 3);
    QCOMPARE(answered.at(2).at(0).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(menuTitles(w), kEnglish, 60000);
}

int main(int argc, char **argv)
{
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    CApplication app(argc, argv);
    tst_MainWindowLanguage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowlanguage.moc"
