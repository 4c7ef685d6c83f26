/*
 * Tests how the application picks a language code and installs the translation catalogues for it.
 * main() makes the run's system language German and creates the one CApplication that all cases
 * share. Since its three translators and the static m_sLang members outlive a case, init() and
 * cleanup() reset them around each one. The cases then copy catalogues into temporary folders,
 * call installLanguage() and check both the translated texts and the language used for numbers.
 */
#include "capplication.h"
#include "cglobalsettings.h"
#include "mainwindow.h"
#include "popupformbase.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// The application object of this run is a CApplication, made in main() with
// German as the system language. The catalogues are tiny ones built from
// tests/app/catalogues; each case copies what it needs into a throwaway folder
// laid out like the translation folder.

namespace {

// Says which catalogues installLanguage() copies into its folder. NoCatalogue refers to the
// program's own: with it, the two Qt catalogues are still copied.
enum Catalogues { AllThree = 0, ProgramOnly = 1, NoCatalogue = 2 };

QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// Creates the target's folder first, because QFile::copy does not, and fails if the target already
// exists.
bool copyCatalogue(const QString &name, const QString &target)
{
    return QDir().mkpath(QFileInfo(target).path())
           && QFile::copy(QStringLiteral(VC_CATALOGUE_DIR "/") + name, target);
}

} // namespace

class tst_CApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void languageCode_data();
    void languageCode();
    void installLanguage_data();
    void installLanguage();
    void absentQtCataloguesLeaveNothingBehind();
    void englishPluralsWithoutACatalogue();

private:
    void removeTranslators();
};

// Takes out all three translators, whether installed or not, and empties the two number languages,
// so a case that expects an empty value cannot pass or fail on what an earlier one left.
void tst_CApplication::removeTranslators()
{
    CApplication *app = CApplication::theApp();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::removeTranslator(app->getTranslator(i));
    CPopupFormBase::m_sLang.clear();
    MainWindow::m_sLang.clear();
}

void tst_CApplication::init()
{
    QVERIFY(CApplication::theApp());
    removeTranslators();
}

void tst_CApplication::cleanup()
{
    removeTranslators();
}

void tst_CApplication::languageCode_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("code");
    QTest::newRow("sys, de_DE") << "sys" << "de_DE" << "de";
    QTest::newRow("sys, cut at the first _") << "sys" << "sr_RS_Latn" << "sr";
    QTest::newRow("sys, no _") << "sys" << "C" << "C";
    // An underscore in first place does not cut, as that would leave an empty code.
    QTest::newRow("sys, leading _") << "sys" << "_DE" << "_DE";
    QTest::newRow("a code") << "fr" << "de_DE" << "fr";
    // Only the exact word "sys" stands for the system language; "Sys" is taken as a code and
    // returned unchanged.
    QTest::newRow("case matters") << "Sys" << "de_DE" << "Sys";
}

void tst_CApplication::languageCode()
{
    QFETCH(QString, setting);
    QFETCH(QString, system);
    QFETCH(QString, code);
    QCOMPARE(CApplication::languageCode(setting, system), code);
}

void tst_CApplication::installLanguage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("system"); // empty: this run's system locale
    QTest::addColumn<QString>("language"); // catalogues present in the folder
    QTest::addColumn<int>("catalogues");
    QTest::addColumn<bool>("dotDecimal");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("numberLanguage");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("qtBase");

    QTest::newRow("sys on a German system")
        << "sys" << QString() << "de" << int(AllThree) << false << true << "de"
        << "Programm" << "Qt auf Deutsch" << "Qt-Basis";
    // "C" is taken as the code, and the folder holds only the German catalogues, so nothing is
    // installed and the source texts come back.
    QTest::newRow("sys with a locale without _")
        << "sys" << "C" << "de" << int(AllThree) << false << false << QString()
        << "Program" << "Qt" << "Qt base";
    QTest::newRow("fr, own decimal mark")
        << "fr" << QString() << "fr" << int(AllThree) << false << true << "fr"
        << "Programme" << "Qt en français" << "Base de Qt";
    // The texts are still French, but the number language stays empty: a dot as decimal mark rules
    // out French notation.
    QTest::newRow("fr, dot decimal mark")
        << "fr" << QString() << "fr" << int(AllThree) << true << true << QString()
        << "Programme" << "Qt en français" << "Base de Qt";
    QTest::newRow("fr, only the program's catalogue")
        << "fr" << QString() << "fr" << int(ProgramOnly) << false << true << "fr"
        << "Programme" << "Qt" << "Qt base";
    // Qt's French catalogues are present but must not be used alone, or the program would mix
    // French dialogs with English texts.
    QTest::newRow("fr, only Qt's catalogues")
        << "fr" << QString() << "fr" << int(NoCatalogue) << false << false << QString()
        << "Program" << "Qt" << "Qt base";
}

void tst_CApplication::installLanguage()
{
    QFETCH(QString, setting);
    QFETCH(QString, system);
    QFETCH(QString, language);
    QFETCH(int, catalogues);
    QFETCH(bool, dotDecimal);
    QFETCH(bool, installed);
    QFETCH(QString, numberLanguage);
    QFETCH(QString, program);
    QFETCH(QString, qt);
    QFETCH(QString, qtBase);

    // main() made this run's system language German.
    QCOMPARE(QLocale::system().name(), QString("de_DE"));
    // An empty column stands for the real system locale, which gives "de_DE" here and so the code
    // "de".
    if (system.isEmpty())
        system = QLocale::system().name();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + "/usr/share/vellumcraftdesktop/translations/";
    QVERIFY(QDir().mkpath(folder));
    // The two conditions overlap: AllThree passes both, while each of the other values skips one
    // set.
    if (catalogues != NoCatalogue) {
        const QString name = "vellumcraftdesktop_" + language + ".qm";
        QVERIFY(copyCatalogue(name, folder + name));
    }
    if (catalogues != ProgramOnly) {
        QVERIFY(copyCatalogue("qt_" + language + ".qm", folder + "Qt/qt_" + language + ".qm"));
        QVERIFY(copyCatalogue("qtbase_" + language + ".qm",
                              folder + "Qt/qtbase_" + language + ".qm"));
    }

    CApplication *app = CApplication::theApp();
    const QString code = CApplication::languageCode(setting, system);
    QCOMPARE(app->installLanguage(code, dotDecimal, folder), installed);

    // Each catalogue has a context of its own, so these three checks show separately which ones
    // are in effect. A missing one gives back the source text.
    QCOMPARE(translated("Catalogue", "Program"), program);
    QCOMPARE(translated("CatalogueQt", "Qt"), qt);
    QCOMPARE(translated("CatalogueQtBase", "Qt base"), qtBase);
    QCOMPARE(MainWindow::m_sLang, numberLanguage);
    QCOMPARE(CPopupFormBase::m_sLang, numberLanguage);
    // Index 0 is the program's translator, 1 is Qt's and 2 is Qt base's. The Qt paths are checked
    // only when those files were copied.
    if (installed) {
        QCOMPARE(app->getTranslator(0)->filePath(), folder + "vellumcraftdesktop_" + code + ".qm");
        if (catalogues == AllThree) {
            QCOMPARE(app->getTranslator(1)->filePath(), folder + "Qt/qt_" + code + ".qm");
            QCOMPARE(app->getTranslator(2)->filePath(), folder + "Qt/qtbase_" + code + ".qm");
        }
    }
}

// A language whose Qt catalogues are missing must not keep those of the
// language installed before it: each translator is loaded afresh.
void tst_CApplication::absentQtCataloguesLeaveNothingBehind()
{
    QTemporaryDir full;
    const QString fullFolder = full.path() + "/";
    QVERIFY(copyCatalogue("vellumcraftdesktop_de.qm", fullFolder + "vellumcraftdesktop_de.qm"));
    QVERIFY(copyCatalogue("qt_de.qm", fullFolder + "Qt/qt_de.qm"));
    QVERIFY(copyCatalogue("qtbase_de.qm", fullFolder + "Qt/qtbase_de.qm"));
    QTemporaryDir bare;
    const QString bareFolder = bare.path() + "/";
    QVERIFY(copyCatalogue("vellumcraftdesktop_fr.qm", bareFolder + "vellumcraftdesktop_fr.qm"));

    CApplication *app = CApplication::theApp();
    QVERIFY(app->installLanguage("de", false, fullFolder));
    // Proves that the German Qt catalogue was really in use; otherwise the check for its absence
    // after the switch to French would show nothing.
    QCOMPARE(translated("CatalogueQt", "Qt"), QString("Qt auf Deutsch"));
    QVERIFY(app->installLanguage("fr", false, bareFolder));
    QCOMPARE(translated("Catalogue", "Program"), QString("Programme"));
    QCOMPARE(translated("CatalogueQt", "Qt"), QString("Qt"));
    QCOMPARE(translated("CatalogueQtBase", "Qt base"), QString("Qt base"));
}

// A language without a catalogue leaves the English texts, with the plural
// forms of the program's English catalogue (its embedded copy when the
// folder lacks it); numbers keep the system's notation.
void tst_CApplication::englishPluralsWithoutACatalogue()
{
    // The count n selects the plural form and replaces %n, so 1 and 3 exercise the singular and
    // the plural.
    const auto minutes = [](int n) {
        return QCoreApplication::translate("CSlicer", "%n minute(s)", nullptr, n);
    };
    QTemporaryDir bare;
    CApplication *app = CApplication::theApp();
    // The folder is empty, so the call reports failure, yet the plural forms checked below must
    // still work.
    QVERIFY(!app->installLanguage("it", false, bare.path() + "/"));
    QCOMPARE(minutes(1), QString("1 minute"));
    QCOMPARE(minutes(3), QString("3 minutes"));
    QCOMPARE(MainWindow::m_sLang, QString());
}

int main(int argc, char **argv)
{
    // German is this run's system language, whatever the machine's is.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // LC_ALL takes precedence over LANG, and both are set before the settings and application
    // objects exist, so that nothing reads the machine's own locale first.
    qputenv("LANG", "de_DE.UTF-8");
    // The settings object is created and given its defaults before the application, and being
    // declared first it is also destroyed after it.
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    CApplication app(argc, argv);
    tst_CApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capplication.moc"
