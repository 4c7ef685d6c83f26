/*
 * Runs profileLoader against real files and checks both the returned values and what is left on
 * disk. Sets live in the profile folder under a file name prefix, and a soft-deleted set keeps its
 * file under a longer prefix. That folder is wiped and recreated before each test, so a test
 * starts with no sets, while the scratch folder m_work is shared by the whole run and keeps its
 * files. Many tests save with one record and load into a fresh one, so that matching values can
 * only have come from the file. The embedding tests go through plain files: profile and G-code in,
 * combined G-code out, profile back.
 */
#include "cglobalsettings.h"
#include "defaultprofileloader.h"
#include "filefixtures.h"
#include "profilefixtures.h"
#include "profileloader.h"
#include "vcresources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The facade: predefined sets in the profile folder, import and export of
// profile files, and the profile embedded in saved G-code.
class tst_profileLoader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests and init() before each test function and
    // each data row.
    void initTestCase();
    void init();

    void choiceLists();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending, and
    // runs that one once for each row.
    void choiceListsTranslated_data();
    void choiceListsTranslated();
    void defaultSettingsName();

    void listOfSets();
    void saveAndLoadSet();
    void savedFileLayout();
    void exportFailsWithoutFolder();
    void importNaming();
    void importOddFileNames_data();
    void importOddFileNames();
    void importUnreadableFile();
    void softDeleteAndRestore();
    void deleteMatchesExactName();
    void deleteAfterResave();
    void purge();
    void loadMissingSet();
    void loadDamagedSet();
    void loadSetWithoutGCode();
    void refusedNames_data();
    void refusedNames();

    void embedRoundTrip();
    void embedCutsGeneratedNote_data();
    void embedCutsGeneratedNote();
    void embedWithoutFinalLineFeed();
    void embedEmptyProfile();
    void twoEmbeddedProfiles();
    void embedFailures();
    void embedNoMarker();
    void embedWithEarlierShift();

private:
    // Set once in initTestCase(). init() deletes this folder with its contents, so it must never
    // point at sets somebody still needs.
    QString m_profileDir;
    // Not emptied between tests, and names such as o.gcode and b.qmpro are used by several of
    // them. A test that expects a file to be absent needs a name of its own or has to remove the
    // file first.
    QTemporaryDir m_work;
};

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

using TestSupport::builtInProfile;
using TestSupport::Profile;

// Uses a new loader for each call, so the names reflect the folder as it is now and not the state
// of the loader under test. Callers that expect several sets mostly sort the result first, as only
// the place of "default" at the front is relied on.
QStringList setNames()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    return names;
}

} // namespace

void tst_profileLoader::initTestCase()
{
    // Static, so that the settings object outlives this function and is still there for the tests
    // that follow.
    static CGlobalSettings settings;
    m_profileDir = CGlobalSettings::getProfilePath();
    // Redirecting HOME is what redirects the folder that init() wipes. When a check in
    // initTestCase() fails, Qt Test runs none of the tests, so init() does not get to delete
    // anything.
    QVERIFY2(m_profileDir.startsWith(QDir::homePath()), "tests must run in a throwaway HOME");
    QVERIFY(m_work.isValid());
}

void tst_profileLoader::init()
{
    // removeRecursively() also succeeds when the folder is already gone, which is how
    // exportFailsWithoutFolder() leaves it.
    QVERIFY(QDir(m_profileDir).removeRecursively());
    QVERIFY(QDir().mkpath(m_profileDir));
}

void tst_profileLoader::choiceLists()
{
    // The getters append to the list they are given and do not clear it, so the entry put in
    // beforehand has to survive at the front.
    QStringList list { "kept" };
    profileLoader loader;
    loader.getSupportType(&list);
    QCOMPARE(list, QStringList({ "kept", "None", "Everywhere", "Touching buildplate" }));
    // init() left the folder empty, so the file can only have been written by the getter itself.
    QVERIFY(QFile::exists(m_profileDir + "/supportsettings.qmpro"));

    // The same loader picks up the changed file, so the choices are read again on each request.
    // Entries are split at the semicolon and trimmed, and an empty one is kept: "None; ; Raft"
    // gives three choices, the middle one empty.
    QVERIFY(writeFile(m_profileDir + "/supportsettings.qmpro",
                      "$Platform Adhesion Type: None; ; Raft\n"));
    list.clear();
    loader.getPlatformAdhesionType(&list);
    QCOMPARE(list, QStringList({ "None", "", "Raft" }));

    // The file now holds nothing but the adhesion line, yet the choices below still come out
    // complete: they do not depend on it.
    list.clear();
    loader.getSectionalShape(&list);
    QCOMPARE(list, QStringList({ "triangle", "square", "hexagon", "circle" }));
    QCOMPARE(loader.getEnableCombing(), QString("Off; All; No Skin"));
    QCOMPARE(loader.getStructureType(), QString("Grid; Lines"));
    QCOMPARE(loader.getExtension(), QString(".qmpro"));
}

// The built-in choices are shown in the window's language; the support list
// file keeps them in English, and a choice renamed there stays as written.
void tst_profileLoader::choiceListsTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("supportTypes");
    QTest::addColumn<QStringList>("shapes");
    QTest::addColumn<QString>("combing");
    QTest::addColumn<QString>("structure");
    // "Own rods" has no translation and must come through unchanged, while the built-in words
    // around it are replaced.
    QTest::newRow("French") << ":/lang/fr" << QStringList { "Aucun", "Partout", "Own rods" }
                            << QStringList { "triangle", "carré", "hexagone", "cercle" }
                            << QString::fromUtf8("Désactivé; Partout; Hors surfaces")
                            << "Grille; Lignes";
    QTest::newRow("German") << ":/lang/de" << QStringList { "Keine", "Überall", "Own rods" }
                            << QStringList { "Dreieck", "Quadrat", "Sechseck", "Kreis" }
                            << QString::fromUtf8("Aus; Überall; Außer Außenhaut")
                            << "Gitter; Linien";
}

void tst_profileLoader::choiceListsTranslated()
{
    QFETCH(QString, catalogue);
    QFETCH(QStringList, supportTypes);
    QFETCH(QStringList, shapes);
    QFETCH(QString, combing);
    QFETCH(QString, structure);
    // The catalogues have paths starting with ":/", which are Qt resources, so the resources have
    // to be initialised before load() can find them.
    vcInitResources();
    QTranslator language;
    QVERIFY(language.load(catalogue));
    QCoreApplication::installTranslator(&language);

    profileLoader loader;
    QStringList adhesion;
    // Called with the translator already installed: this is what shows that the file is written in
    // English even in a translated program.
    loader.getPlatformAdhesionType(&adhesion); // writes the support list file
    const QByteArray written = readFile(m_profileDir + "/supportsettings.qmpro");
    QVERIFY(writeFile(m_profileDir + "/supportsettings.qmpro",
                      "$Support Type: None; Everywhere; Own rods\n"));
    QStringList types, shown;
    loader.getSupportType(&types);
    loader.getSectionalShape(&shown);
    // The translated results are all collected before the translator is removed; the comparisons
    // below work on these copies.
    const QStringList got { loader.getEnableCombing(), loader.getStructureType() };
    QCoreApplication::removeTranslator(&language);

    QVERIFY(written.contains("$Platform Adhesion Type: None; Brim; Raft\n"));
    QCOMPARE(types, supportTypes);
    QCOMPARE(shown, shapes);
    QCOMPARE(got, QStringList({ combing, structure }));
}

void tst_profileLoader::defaultSettingsName()
{
    profileLoader loader;
    QCOMPARE(loader.getSettingsName(), QString("default"));
    Profile p;
    // The last three members of the bundle may be null here, which leaves those parts out.
    // saveSettings() is stricter and refuses a bundle with a missing part, see savedFileLayout().
    QVERIFY(loader.loadDefaultSettings(
        1, { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr }));
    QCOMPARE(loader.getSettingsName(), QString("Quality High"));
    QCOMPARE(p.base.ShellThickness, 1.5);
    // A profile nobody knows keeps the name and the records.
    p.base.ShellThickness = 42;
    QVERIFY(!loader.loadDefaultSettings(
        2, { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr }));
    QCOMPARE(loader.getSettingsName(), QString("Quality High"));
    QCOMPARE(p.base.ShellThickness, 42.0);
}

void tst_profileLoader::listOfSets()
{
    QCOMPARE(setNames(), QStringList { "default" });

    // The two default files are no sets.
    {
        // Both calls are made only for their side effect of writing a default file. p.start merely
        // serves as a list to append to.
        Profile p;
        profileLoader loader;
        loader.loadDefaultGCode(&p.start, &p.end);
        loader.getSupportType(&p.start);
    }
    QVERIFY(QFile::exists(m_profileDir + "/defprofile.qmpro"));
    QVERIFY(QFile::exists(m_profileDir + "/supportsettings.qmpro"));
    QCOMPARE(setNames(), QStringList { "default" });

    // The contents are no valid profile, as listing goes by file name alone. The set name is what
    // stands between the prefix and the extension, so "_~qM~_.qmpro" yields an empty name, while
    // the deleted set and the .txt file are left out.
    QVERIFY(writeFile(m_profileDir + "/_~qM~_PLA.qmpro", "x"));
    QVERIFY(writeFile(m_profileDir + "/_del__~qM~_ABS.qmpro", "x"));
    QVERIFY(writeFile(m_profileDir + "/_~qM~_.qmpro", "x"));
    QVERIFY(writeFile(m_profileDir + "/_~qM~_notes.txt", "x"));
    QStringList names = setNames();
    // "default" has no file of its own and comes first. It is taken off before sorting, so that
    // its position is checked separately from the order of the rest.
    QCOMPARE(names.first(), QString("default"));
    names.removeFirst();
    names.sort();
    QCOMPARE(names, QStringList({ "", "PLA" }));
}

void tst_profileLoader::saveAndLoadSet()
{
    Profile p = builtInProfile();
    p.base.LayerHeight = 0.3;
    p.advanced.NozzleSize = 0.4;
    p.expert.SupportType = 0;
    p.support.RodDiameter = 2.5;
    // Three start blocks, one more than the built-in profile has, with several lines in a block
    // and characters of two and three bytes in UTF-8.
    p.start = QStringList { QString::fromUtf8("; Düse \xe6\xb8\xa9\nG28\n"), "T1\nG28\n", "x\n" };
    p.end = QStringList { "M84\n" };

    profileLoader saver;
    QVERIFY(saver.savePredefinedSettings(QString::fromUtf8("PLA fein ü"), p.bundle()));
    QVERIFY(QFile::exists(m_profileDir + QString::fromUtf8("/_~qM~_PLA fein ü.qmpro")));
    QVERIFY(setNames().contains(QString::fromUtf8("PLA fein ü")));

    // A fresh record and a second loader, so nothing can be carried over in memory from the save.
    Profile q = builtInProfile();
    profileLoader loader;
    QVERIFY(loader.loadPredefinedSettings(QString::fromUtf8("PLA fein ü"), q.bundle()));
    QCOMPARE(loader.getSettingsName(), QString::fromUtf8("PLA fein ü"));
    QCOMPARE(q.base.LayerHeight, 0.3);
    QCOMPARE(q.advanced.NozzleSize, 0.4);
    QCOMPARE(q.expert.SupportType, 0);
    QCOMPARE(q.support.RodDiameter, 2.5);
    // Comparing whole lists also shows that loading replaces the two built-in start blocks instead
    // of appending to them.
    QCOMPARE(q.start, p.start);
    QCOMPARE(q.end, p.end);

    // Saving again under the same name replaces the set.
    p.base.LayerHeight = 0.15;
    QVERIFY(saver.savePredefinedSettings(QString::fromUtf8("PLA fein ü"), p.bundle()));
    QVERIFY(loader.loadPredefinedSettings(QString::fromUtf8("PLA fein ü"), q.bundle()));
    QCOMPARE(q.base.LayerHeight, 0.15);
}

void tst_profileLoader::savedFileLayout()
{
    Profile p = builtInProfile();
    const QString path = m_work.filePath("export.qmpro");
    profileLoader loader;
    QVERIFY(loader.saveSettings(path, p.bundle()));
    const QString text = QString::fromUtf8(readFile(path));
    QVERIFY(text.startsWith("BASE_SETTINGS_DEF_0\n$LayerHeight: 0.1\n"));
    int at = 0;
    for (const char *anchor :
         { "ADVANCED_SETTINGS_DEF_0", "EXPERT_SETTINGS_DEF_0", "SUPPORT_SETTINGS_DEF_0",
           "START_GCODE_0", "START_GCODE_1", "FINISH_GCODE_0", "FINISH_GCODE_1" }) {
        // Searching from the previous hit checks the order as well as the presence. A missing
        // anchor gives -1, which is not greater than at, and the line feeds around the name demand
        // that it stands alone on its line.
        const int next = text.indexOf(QString("\n%1\n").arg(anchor), at);
        QVERIFY2(next > at, anchor);
        at = next;
    }
    // The G-code brings its own "\r\n" and is written unchanged, while the markers and the closing
    // empty line use a bare line feed.
    QVERIFY(text.endsWith("G90                         ;absolute positioning\r\n"
                          "END_FINISH_GCODE_1\n\n"));
    // The file does not store the name of the set; on import the name is taken from the file name,
    // see importNaming().
    QVERIFY(!text.contains("SETTINGS_NAME"));

    // An incomplete bundle is refused rather than written half.
    Profile q = builtInProfile();
    profileLoaderStruct partial = q.bundle();
    // One null member is enough for a refusal, and it has to come before the target is opened, as
    // the file must not even exist afterwards.
    partial.endGCode = nullptr;
    QVERIFY(!loader.saveSettings(m_work.filePath("partial.qmpro"), partial));
    QVERIFY(!QFile::exists(m_work.filePath("partial.qmpro")));
}

void tst_profileLoader::exportFailsWithoutFolder()
{
    Profile p = builtInProfile();
    profileLoader loader;
    // Missing parent folders are not created on export.
    QVERIFY(!loader.saveSettings(m_work.filePath("no/such/folder/x.qmpro"), p.bundle()));

    // A file where the folder should be: fails even for root, and the file
    // that was there is untouched.
    QVERIFY(writeFile(m_work.filePath("blocker"), "keep"));
    QVERIFY(!loader.saveSettings(m_work.filePath("blocker/x.qmpro"), p.bundle()));
    QCOMPARE(readFile(m_work.filePath("blocker")), QByteArray("keep"));

    // Saving a set does not recreate the profile folder either. init() brings it back for the next
    // test.
    QVERIFY(QDir(m_profileDir).removeRecursively());
    QVERIFY(!loader.savePredefinedSettings("PLA", p.bundle()));
    QVERIFY(!QFile::exists(m_profileDir));
}

// loadSettings() does two things: it fills the records and copies the file into the profile folder
// as a new set. A taken name gets the first free number, so importing My.qmpro three times gives
// "My", "My(1)" and "My(2)".
void tst_profileLoader::importNaming()
{
    Profile p = builtInProfile();
    p.base.FillDensity = 40;
    const QString source = m_work.filePath("My.qmpro");
    QVERIFY(profileLoader().saveSettings(source, p.bundle()));

    const QStringList expected { "My", "My(1)", "My(2)" };
    for (const QString &name : expected) {
        Profile q = builtInProfile();
        // A new loader each round, so the number must come from the files in the folder and not
        // from a counter in the object.
        profileLoader loader;
        QVERIFY(loader.loadSettings(source, q.bundle()));
        QCOMPARE(loader.getSettingsName(), name);
        QCOMPARE(q.base.FillDensity, 40.0);
        // The set is a byte for byte copy of the imported file, not a profile written anew from
        // the loaded records.
        QCOMPARE(readFile(m_profileDir + "/_~qM~_" + name + ".qmpro"), readFile(source));
    }
    QStringList names = setNames();
    names.sort();
    QCOMPARE(names, QStringList({ "My", "My(1)", "My(2)", "default" }));
}

// Except for the first row, these file names contain something checkSetName() refuses in a set
// name, see refusedNames_data(). An import must not fail for that, so the name is altered: the
// extension is taken off repeatedly, ".." becomes ".", a backslash becomes "_" and the marker is
// dropped.
void tst_profileLoader::importOddFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("setName");
    QTest::newRow("other extension") << "notes.txt"
                                     << "notes.txt";
    QTest::newRow("extension twice") << "x.qmpro.qmpro"
                                     << "x";
    QTest::newRow("two dots") << "a..b.qmpro"
                              << "a.b";
    QTest::newRow("backslash") << "a\\b.qmpro"
                               << "a_b";
    QTest::newRow("built-in marker") << "@$@$%mine.qmpro"
                                     << "mine";
}

void tst_profileLoader::importOddFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, setName);
    Profile p = builtInProfile();
    const QString source = m_work.filePath(fileName);
    QVERIFY(profileLoader().saveSettings(source, p.bundle()));

    profileLoader loader;
    QVERIFY(loader.loadSettings(source, p.bundle()));
    QCOMPARE(loader.getSettingsName(), setName);
    QVERIFY(setNames().contains(setName));
    // The imported set can be used by name like any other.
    QVERIFY(loader.loadPredefinedSettings(setName, p.bundle()));
    QVERIFY(loader.deletePredefinedSettings(QStringList { setName }));
    QVERIFY(!setNames().contains(setName));
    // m_work is shared by the rows and by later tests, so the source is removed here.
    QFile::remove(source);
}

void tst_profileLoader::importUnreadableFile()
{
    Profile p = builtInProfile();
    // A value set by hand, to tell a support record left alone from one reset to defaults.
    p.support.BaseDiameter = 9;
    profileLoader loader;
    QVERIFY(!loader.loadSettings(m_work.filePath("missing.qmpro"), p.bundle()));
    // Like a missing set: profile 0 and the default G-code, support untouched.
    QCOMPARE(loader.getSettingsName(), QString("Quality Normal"));
    QCOMPARE(p.support.BaseDiameter, 9.0);
    QCOMPARE(p.start.size(), 2);
    // A failed import must not leave a set behind.
    QCOMPARE(setNames(), QStringList { "default" });
}

void tst_profileLoader::softDeleteAndRestore()
{
    Profile p = builtInProfile();
    profileLoader loader;
    QVERIFY(loader.savePredefinedSettings("PLA", p.bundle()));
    QVERIFY(loader.savePredefinedSettings("ABS", p.bundle()));
    const QByteArray original = readFile(m_profileDir + "/_~qM~_PLA.qmpro");

    QVERIFY(loader.deletePredefinedSettings(QStringList { "PLA" }));
    QVERIFY(!QFile::exists(m_profileDir + "/_~qM~_PLA.qmpro"));
    // Deleting only renames the file, with "_del_" put in front of the old name. The bytes stay
    // the same, which is what makes restoring possible.
    QCOMPARE(readFile(m_profileDir + "/_del__~qM~_PLA.qmpro"), original);
    QStringList names = setNames();
    QCOMPARE(names, QStringList({ "default", "ABS" }));

    // Restoring is the reverse rename, so the file with the deleted prefix is gone afterwards.
    QVERIFY(loader.restorePredefinedSettings(QStringList { "PLA" }));
    QCOMPARE(readFile(m_profileDir + "/_~qM~_PLA.qmpro"), original);
    QVERIFY(!QFile::exists(m_profileDir + "/_del__~qM~_PLA.qmpro"));

    // Unknown names are reported, the others still handled.
    QVERIFY(!loader.deletePredefinedSettings(QStringList { "nope", "ABS" }));
    QCOMPARE(setNames(), QStringList({ "default", "PLA" }));
}

// The other names hold "PLA" at the start, at the end or in another case, so a match by part of
// the name or without regard to case would delete too much. The file system must tell "PLA" from
// "pla", or both would be saved into one file.
void tst_profileLoader::deleteMatchesExactName()
{
    Profile p = builtInProfile();
    profileLoader loader;
    for (const char *name : { "PLA", "PLA fine", "my PLA", "pla" })
        QVERIFY(loader.savePredefinedSettings(name, p.bundle()));
    QVERIFY(loader.deletePredefinedSettings(QStringList { "PLA" }));
    QStringList names = setNames();
    names.sort();
    QCOMPARE(names, QStringList({ "PLA fine", "default", "my PLA", "pla" }));
}

void tst_profileLoader::deleteAfterResave()
{
    Profile p = builtInProfile();
    profileLoader loader;
    // The densities 10 and 20 tell the older deleted set from the newer one.
    p.base.FillDensity = 10;
    QVERIFY(loader.savePredefinedSettings("PLA", p.bundle()));
    QVERIFY(loader.deletePredefinedSettings(QStringList { "PLA" }));
    p.base.FillDensity = 20;
    QVERIFY(loader.savePredefinedSettings("PLA", p.bundle()));

    // The new set stays; the older deleted one is not brought back over it.
    QVERIFY(!loader.restorePredefinedSettings(QStringList { "PLA" }));
    Profile q = builtInProfile();
    QVERIFY(loader.loadPredefinedSettings("PLA", q.bundle()));
    QCOMPARE(q.base.FillDensity, 20.0);
    QVERIFY(QFile::exists(m_profileDir + "/_del__~qM~_PLA.qmpro"));

    // Deleting the new set works although an older deleted copy is there.
    QVERIFY(loader.deletePredefinedSettings(QStringList { "PLA" }));
    QCOMPARE(setNames(), QStringList { "default" });
    // Now the restored set has density 20: the second delete replaced the older deleted copy, so
    // only the latest one can be brought back.
    QVERIFY(loader.restorePredefinedSettings(QStringList { "PLA" }));
    QVERIFY(loader.loadPredefinedSettings("PLA", q.bundle()));
    QCOMPARE(q.base.FillDensity, 20.0);
}

void tst_profileLoader::purge()
{
    Profile p = builtInProfile();
    profileLoader loader;
    // "a_del_b" has the deletion mark inside its name. The mark counts only at the start of the
    // file name, so this set must survive the purge.
    for (const char *name : { "PLA", "ABS", "a_del_b" })
        QVERIFY(loader.savePredefinedSettings(name, p.bundle()));
    QVERIFY(loader.deletePredefinedSettings(QStringList { "PLA", "ABS" }));
    QVERIFY(writeFile(m_profileDir + "/notes.txt", "mine"));
    QFile::setPermissions(m_profileDir + "/notes.txt",
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Without a list of names the call removes the soft-deleted files for good instead of marking
    // more sets as deleted.
    QVERIFY(loader.deletePredefinedSettings());
    QStringList files = QDir(m_profileDir).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({ "_~qM~_a_del_b.qmpro", "notes.txt" }));
    // The purge also changes the permissions of files it keeps, even of one that is no set:
    // read-only for everybody becomes read and write for the owner alone. The mask drops the extra
    // bits Qt reports for the current user.
    QCOMPARE(QFile::permissions(m_profileDir + "/notes.txt")
                 & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Nothing left to restore.
    QVERIFY(!loader.restorePredefinedSettings(QStringList { "PLA" }));
}

// The return value is false, but the records are changed all the same: the layer height goes from
// 0.3 to the built-in 0.1 and the G-code is replaced by the default blocks. Only the support
// record keeps its 9. A caller must not take false to mean that nothing happened.
void tst_profileLoader::loadMissingSet()
{
    Profile p = builtInProfile();
    p.base.LayerHeight = 0.3;
    p.support.HeadHeight = 9;
    p.start = QStringList { "mine" };
    profileLoader loader;
    QVERIFY(!loader.loadPredefinedSettings("nope", p.bundle()));
    QCOMPARE(loader.getSettingsName(), QString("Quality Normal"));
    QCOMPARE(p.base.LayerHeight, 0.1);
    QCOMPARE(p.support.HeadHeight, 9.0);
    QCOMPARE(p.start.size(), 2);
    QCOMPARE(p.start.at(0), defaultProfileLoader::builtInStartGCode(1));
}

void tst_profileLoader::loadDamagedSet()
{
    Profile p = builtInProfile();
    p.base.LayerHeight = 0.3;
    p.support.HeadHeight = 8;
    profileLoader loader;
    QVERIFY(loader.savePredefinedSettings("PLA", p.bundle()));
    QByteArray text = readFile(m_profileDir + "/_~qM~_PLA.qmpro");
    // Renaming the header makes the expert section impossible to find. Base and advanced stand
    // before it in the file and support comes after it.
    text.replace("\nEXPERT_SETTINGS_DEF_0\n", "\nEXPERT\n");
    QVERIFY(writeFile(m_profileDir + "/_~qM~_PLA.qmpro", text));

    Profile q = builtInProfile();
    q.support.HeadHeight = 9;
    QVERIFY(!loader.loadPredefinedSettings("PLA", q.bundle()));
    // A damaged set ends differently from a missing one: the name is "default" and not "Quality
    // Normal", and the G-code lists are emptied, not filled with the default blocks. The 0.3 from
    // the file is not kept either, although its section was intact.
    QCOMPARE(loader.getSettingsName(), QString("default"));
    QCOMPARE(q.base.LayerHeight, 0.1); // built-in profile 0
    QCOMPARE(q.support.HeadHeight, 9.0); // not reached before the failure
    QVERIFY(q.start.isEmpty());
}

void tst_profileLoader::loadSetWithoutGCode()
{
    Profile p = builtInProfile();
    p.support.HeadHeight = 8;
    profileLoader loader;
    QVERIFY(loader.savePredefinedSettings("PLA", p.bundle()));
    QByteArray text = readFile(m_profileDir + "/_~qM~_PLA.qmpro");
    // Cuts the file just before the first G-code block, so all four settings sections remain
    // complete.
    text.truncate(text.indexOf("START_GCODE_0"));
    QVERIFY(writeFile(m_profileDir + "/_~qM~_PLA.qmpro", text));

    Profile q = builtInProfile();
    QVERIFY(!loader.loadPredefinedSettings("PLA", q.bundle()));
    QVERIFY(q.start.isEmpty());
    QVERIFY(q.end.isEmpty());
    // The settings read before the failure stay in place, unlike in loadDamagedSet(): the support
    // value 8 has arrived although the call returns false.
    QCOMPARE(q.support.HeadHeight, 8.0);
}

// reasonPart is a piece of text the refusal message must contain. The message names the offending
// part in its own spelling, so "x.QMPRO" is refused with ".qmpro".
void tst_profileLoader::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("slash") << "../../outside"
                           << "\"/\"";
    QTest::newRow("slash only") << "sub/set"
                                << "\"/\"";
    QTest::newRow("backslash") << "a\\b"
                               << "\"\\\"";
    QTest::newRow("dots") << ".."
                          << "\"..\"";
    QTest::newRow("dots inside") << "a..b"
                                 << "\"..\"";
    QTest::newRow("extension") << "x.qmpro"
                               << ".qmpro";
    QTest::newRow("extension, other case") << "x.QMPRO"
                                           << ".qmpro";
    QTest::newRow("marker") << "@$@$%"
                            << "@$@$%";
    // Joined from pieces, since a plain string literal would end at the null character.
    QTest::newRow("control character") << QString("a") + QChar(0) + "b"
                                       << "control";
}

void tst_profileLoader::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reasonPart);

    QString reason;
    QVERIFY(!profileLoader::checkSetName(name, &reason));
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));

    // Several names contain path separators or "..", so the folder above is compared too: a
    // refused save must not create anything beside the profile folder.
    const QStringList before
        = QDir(m_profileDir + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Profile p = builtInProfile();
    profileLoader loader;
    QVERIFY(!loader.savePredefinedSettings(name, p.bundle()));
    QVERIFY(QDir(m_profileDir).entryList(QDir::Files).isEmpty());
    QCOMPARE(QDir(m_profileDir + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // Loading by such a name reads no file: it is treated as a missing set.
    QVERIFY(!loader.loadPredefinedSettings(name, p.bundle()));
    QCOMPARE(loader.getSettingsName(), QString("Quality Normal"));
    QVERIFY(!loader.deletePredefinedSettings(QStringList { name }));
    QVERIFY(!loader.restorePredefinedSettings(QStringList { name }));

    // Spaces, parentheses, single dots and letters beyond ASCII are allowed. reason still holds
    // the refusal from above, so finding it empty proves that a successful check clears it.
    QVERIFY(profileLoader::checkSetName("PLA 0.2 (fine) ü", &reason));
    QVERIFY(reason.isEmpty());
}

void tst_profileLoader::embedRoundTrip()
{
    Profile p = builtInProfile();
    // UTF-8 in G-code and names: every lead and continuation byte value.
    QString text;
    // Code points from two to four bytes in UTF-8, converted one at a time; those above 0xffff
    // become surrogate pairs in the QString.
    for (uint cp : { 0xe9u, 0xfcu, 0x416u, 0x6e29u, 0xd55cu, 0x1f600u, 0x7ffu, 0xffffu, 0x10ffffu })
        text += QString::fromUcs4(&cp, 1);
    p.start[0] = ";" + text + "\nG28\n";
    const QString profilePath = m_work.filePath("temp.qmpro");
    const QString gcodePath = m_work.filePath("temp.gcode");
    const QString outPath = m_work.filePath("out.gcode");
    QVERIFY(profileLoader().saveSettings(profilePath, p.bundle()));
    // Every byte value, too, except those that never occur in UTF-8.
    QByteArray profileBytes = readFile(profilePath);
    // Leaves out 0xc0, 0xc1 and 0xf5 to 0xff, 13 values in all, so 243 bytes are appended.
    for (int b = 0; b < 256; ++b) {
        if (b != 0xc0 && b != 0xc1 && b < 0xf5)
            profileBytes.append(char(b));
    }
    profileBytes.append('\n');
    QVERIFY(writeFile(profilePath, profileBytes));
    const QByteArray gcode = "G28\nG1 X10 Y10 E1\n";
    QVERIFY(writeFile(gcodePath, gcode));

    profileLoader loader;
    QVERIFY(loader.putProfileToGCode(outPath, profilePath, gcodePath));
    const QByteArray out = readFile(outPath);
    const QByteArray marker = ";QUORVIN_MAKER_PROFILE_STRING:";
    QCOMPARE(marker.size(), 30);
    QVERIFY(out.startsWith(gcode + marker));
    // One byte in gives one byte out, so the size grows only by the marker and the line feed that
    // ends the embedded line.
    QCOMPARE(out.size(), gcode.size() + marker.size() + profileBytes.size() + 1);
    QVERIFY(out.endsWith('\n'));
    // One line only: no shifted byte became a line feed or a carriage return.
    QCOMPARE(out.count('\n'), gcode.count('\n') + 1);
    // With shift s, byte 10 - s turns into a line feed and 13 - s into a carriage return, modulo
    // 256. Both fall on values absent from UTF-8 only for s from 14 to 21: with 14 they are 252
    // and 255, but with 13 the second would be 0, which this profile contains. gcodeProfileShift
    // has to stay in that range.
    QCOMPARE(out.count('\r'), 0);
    // The embedded text starts right after the 30 bytes of the marker, and its first byte is the
    // shifted 'B' of BASE_SETTINGS_DEF_0. The casts make the comparison independent of whether
    // char is signed.
    QCOMPARE(quint8(out.at(gcode.size() + 30)), quint8('B' + profileLoader::gcodeProfileShift));

    const QString back = m_work.filePath("back.qmpro");
    // The reader keeps the line feed that ends the embedded line.
    QVERIFY(loader.getProfileFromGCode(outPath, back));
    QCOMPARE(readFile(back), profileBytes + '\n');

    // And the profile in it loads.
    Profile q = builtInProfile();
    // The raw bytes appended after the last block must not disturb the loading.
    QVERIFY(loader.loadSettings(back, q.bundle()));
    QCOMPARE(q.start.at(0), p.start.at(0));
}

// The note is cut from its semicolon up to the line feed, which stays, so the number of lines does
// not change. A note on the third line is kept, and so is the text of a file without any line
// feed.
void tst_profileLoader::embedCutsGeneratedNote_data()
{
    QTest::addColumn<QByteArray>("gcode");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("first line") << QByteArray(";Generated with Vellumslice 1.0\nG28\n")
                                << QByteArray("\nG28\n");
    QTest::newRow("end of first line")
        << QByteArray("M107 ;Generated\nG28\n") << QByteArray("M107 \nG28\n");
    QTest::newRow("third line") << QByteArray("G21\nG90\n;Generated\nG28\n")
                                << QByteArray("G21\nG90\n;Generated\nG28\n");
    QTest::newRow("no line feed at all") << QByteArray(";Generated") << QByteArray(";Generated");
}

void tst_profileLoader::embedCutsGeneratedNote()
{
    QFETCH(QByteArray, gcode);
    QFETCH(QByteArray, kept);
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString profilePath = m_work.filePath("p.qmpro");
    const QString outPath = m_work.filePath("o.gcode");
    QVERIFY(writeFile(gcodePath, gcode));
    // A single byte will do as the profile, because only the text in front of the marker is looked
    // at.
    QVERIFY(writeFile(profilePath, "P"));
    QVERIFY(profileLoader().putProfileToGCode(outPath, profilePath, gcodePath));
    const QByteArray out = readFile(outPath);
    QCOMPARE(out.left(out.indexOf(";QUORVIN")), kept);
}

void tst_profileLoader::embedWithoutFinalLineFeed()
{
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString profilePath = m_work.filePath("p.qmpro");
    const QString outPath = m_work.filePath("o.gcode");
    QVERIFY(writeFile(gcodePath, "G28\nG1 X5"));
    QVERIFY(writeFile(profilePath, "BASE_SETTINGS_DEF_0\n$LayerHeight: 0.2\n"));
    profileLoader loader;
    QVERIFY(loader.putProfileToGCode(outPath, profilePath, gcodePath));
    // No line feed is inserted, so the marker follows the last command on the same line. The
    // reader must therefore find it in the middle of a line.
    QVERIFY(readFile(outPath).startsWith("G28\nG1 X5;QUORVIN_MAKER_PROFILE_STRING:"));
    QVERIFY(loader.getProfileFromGCode(outPath, m_work.filePath("b.qmpro")));
    QCOMPARE(readFile(m_work.filePath("b.qmpro")), readFile(profilePath) + '\n');
}

void tst_profileLoader::embedEmptyProfile()
{
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString profilePath = m_work.filePath("p.qmpro");
    const QString outPath = m_work.filePath("o.gcode");
    QVERIFY(writeFile(gcodePath, "G28\n"));
    QVERIFY(writeFile(profilePath, ""));
    profileLoader loader;
    QVERIFY(loader.putProfileToGCode(outPath, profilePath, gcodePath));
    QCOMPARE(readFile(outPath), QByteArray("G28\n;QUORVIN_MAKER_PROFILE_STRING:\n"));
    // An empty embedded profile still counts as found. What comes back is just the line feed that
    // ends the embedded line.
    QVERIFY(loader.getProfileFromGCode(outPath, m_work.filePath("b.qmpro")));
    QCOMPARE(readFile(m_work.filePath("b.qmpro")), QByteArray("\n"));
}

void tst_profileLoader::twoEmbeddedProfiles()
{
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString outPath = m_work.filePath("o.gcode");
    const QString twicePath = m_work.filePath("t.gcode");
    QVERIFY(writeFile(gcodePath, "G28\n"));
    QVERIFY(writeFile(m_work.filePath("a.qmpro"), "first"));
    QVERIFY(writeFile(m_work.filePath("b.qmpro"), "second"));
    profileLoader loader;
    QVERIFY(loader.putProfileToGCode(outPath, m_work.filePath("a.qmpro"), gcodePath));
    // The output of the first call is the G-code of the second, so the first embedded line is
    // copied like any other text and the new one is added behind it.
    QVERIFY(loader.putProfileToGCode(twicePath, m_work.filePath("b.qmpro"), outPath));
    QVERIFY(loader.getProfileFromGCode(twicePath, m_work.filePath("c.qmpro")));
    // The reader does not stop at the first marker: it joins the embedded texts in file order,
    // each with its own line feed.
    QCOMPARE(readFile(m_work.filePath("c.qmpro")), QByteArray("first\nsecond\n"));
}

void tst_profileLoader::embedFailures()
{
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString profilePath = m_work.filePath("p.qmpro");
    const QString outPath = m_work.filePath("o.gcode");
    QVERIFY(writeFile(gcodePath, "G28\n"));
    QVERIFY(writeFile(profilePath, "P"));
    // Earlier tests leave an o.gcode in the shared folder, which would spoil the check below that
    // no output is created.
    QFile::remove(outPath);
    profileLoader loader;
    QVERIFY(!loader.putProfileToGCode(outPath, profilePath, m_work.filePath("none.gcode")));
    QVERIFY(!loader.putProfileToGCode(outPath, m_work.filePath("none.qmpro"), gcodePath));
    QVERIFY(!QFile::exists(outPath));
    // A plain file in the place of a folder, so that nothing can be created beneath it.
    QVERIFY(writeFile(m_work.filePath("blocker"), ""));
    QVERIFY(!loader.putProfileToGCode(m_work.filePath("blocker/o.gcode"), profilePath, gcodePath));

    QVERIFY(!loader.getProfileFromGCode(m_work.filePath("none.gcode"),
                                        m_work.filePath("untouched.qmpro")));
    // When the G-code cannot be read, the target is not even created. This differs from G-code
    // without a marker, see embedNoMarker().
    QVERIFY(!QFile::exists(m_work.filePath("untouched.qmpro")));
    QVERIFY(!loader.getProfileFromGCode(gcodePath, m_work.filePath("blocker/b.qmpro")));
}

void tst_profileLoader::embedNoMarker()
{
    const QString gcodePath = m_work.filePath("g.gcode");
    const QString back = m_work.filePath("b.qmpro");
    // Only the beginning of the marker, which must not count as a match.
    QVERIFY(writeFile(gcodePath, "G28\n;QUORVIN_MAKER_PROFILE\n"));
    QVERIFY(writeFile(back, "old"));
    QVERIFY(!profileLoader().getProfileFromGCode(gcodePath, back));
    // The old contents are lost although the call fails: without a marker the target file is left
    // empty. Callers should not point it at a file they want to keep.
    QCOMPARE(readFile(back), QByteArray());
    QVERIFY(writeFile(gcodePath, ""));
    QVERIFY(!profileLoader().getProfileFromGCode(gcodePath, back));
}

void tst_profileLoader::embedWithEarlierShift()
{
    // A profile embedded with another fixed shift still reads back.
    Profile p = builtInProfile();
    const QString profilePath = m_work.filePath("p.qmpro");
    QVERIFY(profileLoader().saveSettings(profilePath, p.bundle()));
    const QByteArray profile = readFile(profilePath);
    // Shifts that turn no byte of this profile into a line feed.
    for (int shift : { 1, 100, 128, 255 }) {
        // Built by hand, as putProfileToGCode() knows only its own shift. The sum wraps at 256, so
        // 255 acts like minus one and 'B', 66, becomes 65. The profile must not contain byte 9 for
        // shift 1, 166 for 100, 138 for 128 or 11 for 255: each would become a line feed and end
        // the embedded line early.
        QByteArray file = "G28\n;QUORVIN_MAKER_PROFILE_STRING:";
        for (char c : profile)
            file.append(char(quint8(quint8(c) + shift)));
        file.append('\n');
        QVERIFY(writeFile(m_work.filePath("old.gcode"), file));
        // The reader is given no shift and the file does not state one, so it has to be worked out
        // from the embedded bytes.
        QVERIFY(profileLoader().getProfileFromGCode(m_work.filePath("old.gcode"),
                                                    m_work.filePath("b.qmpro")));
        QCOMPARE(readFile(m_work.filePath("b.qmpro")), profile + '\n');
    }
}

// Creates a QCoreApplication only, which is enough for the translators and needs no display. The
// moc output is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_profileLoader)
#include "tst_profileloader.moc"
