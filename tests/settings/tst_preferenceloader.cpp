/*
 * Runs preference files through the loaders and checks the record that comes out together with the
 * bytes left on disk. The tests share the path in m_cur, which initTestCase() sets and which
 * init() clears along with its ".bak" neighbour, so a test starts without a file of its own. A
 * test then either saves a record or writes raw bytes, loads through preferenceLoader, and
 * compares the result with defaults() or with one field turned to text by fieldText(). A load that
 * returns false still fills the record, with the defaults, and rewrites the file.
 */
#include "cglobalsettings.h"
#include "defaultpreferenceloader.h"
#include "filefixtures.h"
#include "preferenceloader.h"
#include "txtpreferenceloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// The exact bytes expected after a first load and after a damaged file is replaced. Order, number
// format and the final line break count, because the tests compare whole files. A new key in the
// written format needs a line here at the same place. The port is stored under $SerilPort,
// although the record's field is SerialPort.
const char *const kDefaultListing = "#Add comment\n"
                                    "\n"
                                    "$E_Step: 0\n"
                                    "$MachineWidth: 205\n"
                                    "$MachineDepth: 205\n"
                                    "$MachineHeight: 200\n"
                                    "$ExtruderCount: 1\n"
                                    "$HeatedBed: 0\n"
                                    "$HeadSizeXmin: 28\n"
                                    "$HeadSizeYmin: 32.5\n"
                                    "$HeadSizeXmax: 34\n"
                                    "$HeadSizeYmax: 37.5\n"
                                    "$GantryHeight: 28\n"
                                    "$Density: 1240\n"
                                    "$CostKg: 0\n"
                                    "$CostM: 0\n"
                                    "$SerilPort: AUTO\n"
                                    "$Baudrate: AUTO\n"
                                    "$GcodeFlavorType: 0\n"
                                    "$MousePan: 17\n"
                                    "$MouseRotate: 18\n"
                                    "$MouseZoom: 24\n"
                                    "$MouseObjDrag: 17\n"
                                    "$MouseObjRot: 17\n"
                                    "$MouseObjScale: 17\n"
                                    "$Language: sys\n"
                                    "$UsingStyle: 1\n"
                                    "$UsingDotDecimalMark: 0\n"
                                    "$ExtruderOffset_X_0: -21.6\n"
                                    "$ExtruderOffset_Y_0: 0\n"
                                    "$ExtruderOffset_X_1: 0\n"
                                    "$ExtruderOffset_Y_1: 0\n"
                                    "$ExtruderOffset_X_2: 0\n"
                                    "$ExtruderOffset_Y_2: 0\n"
                                    "$ModelColor_0: #ffc924\n"
                                    "$ModelColor_1: #cb3030\n"
                                    "$ModelColor_2: #ddd93c\n"
                                    "$ModelColor_3: #4550d3\n";

// The few fields the table checks, as text.
QString fieldText(const preferenceSettings &p, const QString &name)
{
    // Numbers are printed with Qt's default of six significant digits, so a float such as -21.6f
    // reads "-21.6" and not its longer binary value. The expected texts in reading_data() rely on
    // that.
    if (name == "MachineWidth")
        return QString::number(p.MachineWidth);
    if (name == "MachineDepth")
        return QString::number(p.MachineDepth);
    if (name == "HeadSizeXmin")
        return QString::number(p.HeadSizeXmin);
    if (name == "Language")
        return p.Language;
    if (name == "SerialPort")
        return p.SerialPort;
    if (name == "MousePan")
        return QString::number(p.MousePan);
    if (name == "UsingStyle")
        return QString::number(p.UsingStyle);
    if (name == "ExtruderCount")
        return QString::number(p.ExtruderCount);
    if (name == "Density")
        return QString::number(p.Density);
    // Order is Xmin, Xmax, Ymin, Ymax, gantry height, which differs from the order of the keys in
    // the file. Expected texts must follow this order.
    if (name == "Head")
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(p.HeadSizeXmin)
            .arg(p.HeadSizeXmax)
            .arg(p.HeadSizeYmin)
            .arg(p.HeadSizeYmax)
            .arg(p.GantryHeight);
    if (name == "Offsets")
        return QStringLiteral("%1 %2 %3 / %4 %5 %6")
            .arg(p.ExtruderOffset_X[0])
            .arg(p.ExtruderOffset_X[1])
            .arg(p.ExtruderOffset_X[2])
            .arg(p.ExtruderOffset_Y[0])
            .arg(p.ExtruderOffset_Y[1])
            .arg(p.ExtruderOffset_Y[2]);
    // An invalid QColor also gives "#000000" as its name. Without the check, a colour that could
    // not be read would look the same as real black, which another row expects.
    if (name == "Color3")
        return p.ModelColor[3].isValid() ? p.ModelColor[3].name() : QStringLiteral("invalid");
    // No row expects this text, so a misspelt field name in the table makes its row fail instead
    // of passing unnoticed.
    return QStringLiteral("?");
}

// Takes the expected values straight from defaultPreferenceLoader, without going through a file,
// so a mistake in writing or reading text cannot hide in both sides of a comparison.
preferenceSettings defaults()
{
    preferenceSettings p;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), &p);
    return p;
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() once at the start, init() before each
// test and before each row of a table, and a slot ending in _data to supply the rows of the slot
// it is named after. Renaming one half of such a pair breaks the link.
class tst_PreferenceLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newRecordIsEmpty();
    void firstLoadWritesDefaults();
    void roundTrip();
    void textHoldingKeys_data();
    void textHoldingKeys();
    void reading_data();
    void reading();
    void failedWriteIsReported();

private:
    // Owned by the test object through its QObject parent, so there is no delete.
    CGlobalSettings *m_global = nullptr;
    // Full path of the current preference file. It is empty until initTestCase() has run.
    QString m_cur;
};

void tst_PreferenceLoader::initTestCase()
{
    m_global = new CGlobalSettings(this);
    m_cur = CGlobalSettings::getMachinePath() + "/curPreference";
    // The tests read and write m_cur directly while the loader works out its own path. If the two
    // differed, the file checks would look at the wrong place, so this is settled before anything
    // else runs.
    QCOMPARE(preferenceLoader::currentPreferencePath(), m_cur);
}

void tst_PreferenceLoader::init()
{
    // The results are ignored, since a missing file is the normal case. The backup has to go too,
    // or one left by a failing row would upset the next check that no ".bak" exists.
    QFile::remove(m_cur);
    QFile::remove(m_cur + ".bak");
}

// Pins the state of a record that no loader has touched. The zeros differ from the defaults, such
// as a width of 205, so a field that a loader skips can be told from one it filled.
void tst_PreferenceLoader::newRecordIsEmpty()
{
    const preferenceSettings p;
    QCOMPARE(p.MachineWidth, 0);
    QCOMPARE(p.HeadSizeXmin, 0.0f);
    QVERIFY(!p.HeatedBed);
    QVERIFY(p.Language.isEmpty());
    for (const QColor &c : p.ModelColor)
        QVERIFY(!c.isValid());
}

void tst_PreferenceLoader::firstLoadWritesDefaults()
{
    preferenceSettings p;
    // False means the values did not come from a file. The record is still complete and usable, as
    // the next comparison shows.
    QVERIFY(!preferenceLoader().loadPreferenceSettings(&p));
    QVERIFY(p == defaults());
    QCOMPARE(readFile(m_cur), QByteArray(kDefaultListing));
    QVERIFY(!QFile::exists(m_cur + ".bak")); // nothing to keep from a missing file

    // The written file now reads cleanly.
    preferenceSettings again;
    QVERIFY(preferenceLoader().loadPreferenceSettings(&again));
    QVERIFY(again == defaults());

    // The Default button's file works the same way.
    const QString def = CGlobalSettings::getMachinePath() + "/defPreference";
    // init() does not clear this second file, so it is removed here. Otherwise a copy from an
    // earlier run could satisfy the comparison without being written now.
    QFile::remove(def);
    preferenceSettings d;
    preferenceLoader().loadDefaultPreferenceSettings(&d);
    QCOMPARE(readFile(def), QByteArray(kDefaultListing));
}

void tst_PreferenceLoader::roundTrip()
{
    // Starts from the defaults and moves most fields away from them, so a key lost in writing or
    // reading comes back as its default and breaks the final comparison. The new values must stay
    // within the limits applied on loading: an offset of -18.5 fits within half the width of 300,
    // while -200 would come back as -150.
    preferenceSettings p = defaults();
    p.E_Step = 93;
    p.MachineWidth = 300;
    p.MachineDepth = 250;
    p.MachineHeight = 410;
    p.ExtruderCount = 2;
    p.HeatedBed = true;
    p.HeadSizeXmin = 12.25f;
    p.HeadSizeYmin = 1.5f;
    p.HeadSizeXmax = 2.75f;
    p.HeadSizeYmax = 3.125f;
    p.GantryHeight = 44.5f;
    p.Density = 1250.5f;
    // 19.99f and 0.05f have no exact binary form, so the comparison below holds only if the
    // written text leads back to the same float.
    p.CostKg = 19.99f;
    p.CostM = 0.05f;
    p.MousePan = 0x21;
    p.MouseRotate = 0x44;
    p.MouseZoom = 0x88;
    p.MouseObjDrag = 0x12;
    p.MouseObjRot = 0x41;
    p.MouseObjScale = 0x81;
    p.ExtruderOffset_X[0] = -18.5f;
    p.ExtruderOffset_X[2] = 7.25f;
    p.ExtruderOffset_Y[1] = -0.5f;
    p.GcodeFlavorType = 3;
    p.ModelColor[0] = QColor("#102030");
    p.ModelColor[3] = QColor("#a0b0c0");
    p.SerialPort = "/dev/ttyACM0";
    p.Baudrate = "115200";
    p.Language = "de";
    p.UsingStyle = false;
    p.UsingDotDecimalMark = true;

    QVERIFY(preferenceLoader().savePreferenceSettings(&p));
    preferenceSettings back;
    QVERIFY(preferenceLoader().loadPreferenceSettings(&back));
    QVERIFY(back == p);
}

// A text field is taken whole, whatever keys of the file its text holds; a
// line break (which the one-line format cannot hold) is written as a space.
void tst_PreferenceLoader::textHoldingKeys_data()
{
    // The first column is what gets saved, the second what must come back. They differ just in the
    // line break row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("strict key") << "x$MachineWidth: 5" << "x$MachineWidth: 5";
    // Read as a setting, this text would make the whole load fail, because $CostKg needs a number.
    // A row in reading_data() shows that this happens even when the key stands inside a comment.
    QTest::newRow("strict key that is no number") << "$CostKg: none" << "$CostKg: none";
    QTest::newRow("its own key") << "a$SerilPort: b" << "a$SerilPort: b";
    QTest::newRow("another text key") << "$Language: fr" << "$Language: fr";
    QTest::newRow("offset and colour keys")
        << "$ExtruderOffset_X_0: 9 $ModelColor_0: #000000"
        << "$ExtruderOffset_X_0: 9 $ModelColor_0: #000000";
    // Written as it is, the break would start a genuine "$MachineWidth: 7" line, and the saved
    // width would be lost.
    QTest::newRow("line break before a key") << "ttyS0\n$MachineWidth: 7"
                                             << "ttyS0 $MachineWidth: 7";
}

void tst_PreferenceLoader::textHoldingKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    preferenceSettings p = defaults();
    // 300 differs from the default 205 and from the 5 and 7 inside the texts, so a width taken
    // from either source is noticed.
    p.MachineWidth = 300;
    p.SerialPort = text;
    p.Baudrate = text;
    p.Language = text;
    QVERIFY(preferenceLoader().savePreferenceSettings(&p));

    preferenceSettings back;
    QVERIFY(preferenceLoader().loadPreferenceSettings(&back));
    QCOMPARE(back.SerialPort, readBack);
    QCOMPARE(back.Baudrate, readBack);
    QCOMPARE(back.Language, readBack);
    // The saved record still holds the original text, which in the line break row is not what is
    // read back. Putting in the expected text lets the whole record be compared.
    p.SerialPort = p.Baudrate = p.Language = readBack;
    QVERIFY(back == p); // no other field took a value from the texts
}

void tst_PreferenceLoader::reading_data()
{
    // A row gives the file's bytes, the expected return value, and one field with its text after
    // loading. Where readOk is false the expected text is the default, since a rejected file
    // contributes nothing.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOk");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing keys keep defaults")
        << QByteArray("$MachineWidth: 300\n$UsingStyle: 0\n") << true << "Language"
        << "sys";
    QTest::newRow("present key read")
        << QByteArray("$MachineWidth: 300\n") << true << "MachineWidth"
        << "300";
    // A well formed $Language line is not enough for a file to be accepted. The same kind of line
    // counts when a $MachineWidth stands beside it, as in the last row.
    QTest::newRow("lenient lines only fail") << QByteArray("$Language: fr\n") << false << "Language"
                                             << "sys";
    // A leading # does not hide a key from the reader. The bad cost also discards the 300 already
    // read, so the width returns to 205.
    QTest::newRow("strict key in a comment")
        << QByteArray("$MachineWidth: 300\n# $CostKg: none\n") << false << "MachineWidth"
        << "205";
    // The value up to the line's end must be a number. As 205 is also the default, it is the false
    // result that shows the line was refused.
    QTest::newRow("text after the number")
        << QByteArray("$MachineDepth: 205 mm\n") << false << "MachineDepth"
        << "205";
    QTest::newRow("integer overflow")
        << QByteArray("$MachineWidth: 99999999999\n") << false << "MachineWidth"
        << "205";
    // Qt's text conversion accepts "nan" and "inf" as numbers, so refusing them takes a check of
    // its own.
    QTest::newRow("not a number is rejected")
        << QByteArray("$HeadSizeXmin: nan\n") << false << "HeadSizeXmin"
        << "28";
    QTest::newRow("infinity is rejected")
        << QByteArray("$HeadSizeXmin: inf\n") << false << "HeadSizeXmin"
        << "28";
    // 1e60 fits a double but lies far above the largest float, about 3.4e38.
    QTest::newRow("float overflow is rejected")
        << QByteArray("$HeadSizeXmin: 1e60\n") << false << "HeadSizeXmin"
        << "28";
    // Offsets have the indexes 0 to 2 and colours 0 to 3. An offset with index 3 is skipped and
    // does not count as an error.
    QTest::newRow("fourth offset ignored, fourth colour read")
        << QByteArray("$MachineWidth: 300\n$ExtruderOffset_X_3: 5\n$ExtruderOffset_Y_3: 5\n"
                      "$ModelColor_3: #000000\n")
        << true << "Offsets"
        << "-21.6 0 0 / 0 0 0";
    QTest::newRow("fourth colour")
        << QByteArray("$MachineWidth: 300\n$ModelColor_3: #000000\n") << true << "Color3"
        << "#000000";
    // An unknown colour name replaces the default with an invalid colour. It neither keeps the old
    // one nor fails the load.
    QTest::newRow("unknown colour name")
        << QByteArray("$MachineWidth: 1\n$ModelColor_3: nocolour\n") << true << "Color3"
        << "invalid";
    QTest::newRow("bad offset last fails")
        << QByteArray("$MachineWidth: 300\n$ExtruderOffset_X_1: x\n") << false << "MachineWidth"
        << "205";
    // The same bad line fails the file in the row above, where it comes last. Here a good offset
    // follows, and the load succeeds with X_1 still at its default of 0.
    QTest::newRow("bad offset then good one")
        << QByteArray("$ExtruderOffset_X_1: x\n$ExtruderOffset_Y_2: 4.5\n") << true << "Offsets"
        << "-21.6 0 0 / 0 0 4.5";
    QTest::newRow("non-finite offset keeps its value")
        << QByteArray("$ExtruderOffset_X_0: inf\n$ExtruderOffset_Y_0: 1\n") << true << "Offsets"
        << "-21.6 0 0 / 1 0 0";
    QTest::newRow("offset beyond float keeps its value")
        << QByteArray("$ExtruderOffset_X_0: 1e39\n$ExtruderOffset_Y_0: 1\n") << true << "Offsets"
        << "-21.6 0 0 / 1 0 0";
    QTest::newRow("serial port key with its typo")
        << QByteArray("$MachineWidth: 205\n$SerilPort: /dev/ttyUSB0\n") << true << "SerialPort"
        << "/dev/ttyUSB0";
    QTest::newRow("correctly spelt serial key is no key")
        << QByteArray("$MachineWidth: 205\n$SerialPort: x\n") << true << "SerialPort"
        << "AUTO";
    // Some keys are lenient: a bad value leaves the field as it was and the load goes on. The
    // $MachineWidth line is there because a file of lenient lines alone is refused.
    QTest::newRow("lenient value that is no number keeps its value")
        << QByteArray("$MachineWidth: 205\n$MousePan: abc\n") << true << "MousePan"
        << "17";
    QTest::newRow("flag that is no number keeps its value")
        << QByteArray("$MachineWidth: 205\n$UsingStyle: yes\n") << true << "UsingStyle"
        << "1";
    QTest::newRow("offset that is no number keeps its value")
        << QByteArray("$ExtruderOffset_X_0: x\n$ExtruderOffset_Y_2: 4.5\n") << true << "Offsets"
        << "-21.6 0 0 / 0 0 4.5";
    // Kept within what the preferences dialog offers, whatever the order of the lines.
    QTest::newRow("width beyond the dialog's range")
        << QByteArray("$MachineWidth: 100000\n") << true << "MachineWidth"
        << "1000";
    QTest::newRow("negative depth")
        << QByteArray("$MachineDepth: -5\n") << true << "MachineDepth"
        << "0";
    // The machine's size comes after the values it limits, so the limits have to be applied once
    // the whole file is read. Xmin 150 drops to the width of 100, Ymax -1 rises to 0 and the
    // gantry 900 drops to the height of 50. Xmax and Ymin keep their defaults.
    QTest::newRow("head larger than the platform")
        << QByteArray("$HeadSizeXmin: 150\n$HeadSizeYmax: -1\n$GantryHeight: 900\n"
                      "$MachineHeight: 50\n$MachineWidth: 100\n")
        << true << "Head"
        << "100 34 32.5 0 50";
    // The limit is half the platform on that axis: 100 / 2 gives -50 for X, and the default depth
    // of 205 gives 102.5 for Y.
    QTest::newRow("offsets beyond half the platform")
        << QByteArray("$MachineWidth: 100\n$ExtruderOffset_X_0: -80\n$ExtruderOffset_Y_2: 500\n")
        << true << "Offsets"
        << "-50 0 0 / 0 0 102.5";
    QTest::newRow("no extruder") << QByteArray("$ExtruderCount: 0\n") << true << "ExtruderCount"
                                 << "1";
    QTest::newRow("more extruders than a record holds")
        << QByteArray("$ExtruderCount: 9\n") << true << "ExtruderCount"
        << "4";
    QTest::newRow("no density") << QByteArray("$Density: 0\n") << true << "Density"
                                << "0.1";
    QTest::newRow("later line wins")
        << QByteArray("$MachineWidth: 1\n$MachineWidth: 2\n") << true << "MachineWidth"
        << "2";
    QTest::newRow("crlf line ends")
        << QByteArray("$MachineWidth: 310\r\n$Language: it\r\n") << true << "Language"
        << "it";
}

void tst_PreferenceLoader::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readOk);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QVERIFY(writeFile(m_cur, content));

    preferenceSettings p;
    QCOMPARE(preferenceLoader().loadPreferenceSettings(&p), readOk);
    QCOMPARE(fieldText(p, field), expected);
    // A value brought into range counts as a good read and is not written back: a file with a
    // width of 100000 keeps that text. A failed read drops the values already taken, moves the
    // bytes to ".bak" and writes the defaults in their place.
    if (readOk) {
        QCOMPARE(readFile(m_cur), content); // a good file is left alone
        QVERIFY(!QFile::exists(m_cur + ".bak"));
    } else {
        QVERIFY(p == defaults());
        QCOMPARE(readFile(m_cur), QByteArray(kDefaultListing));
        QCOMPARE(readFile(m_cur + ".bak"), content); // the damaged file is kept
    }
}

void tst_PreferenceLoader::failedWriteIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A regular file stands where a folder is needed, so the path cannot be opened whatever rights
    // the user running the test has.
    const QString blocker = dir.path() + "/not-a-folder";
    QVERIFY(writeFile(blocker, "x"));
    preferenceSettings p = defaults();
    QVERIFY(!preferenceLoader().savePreferenceSettings(blocker + "/curPreference", &p));
    QVERIFY(!txtPreferenceLoader().save(blocker + "/curPreference", &p));

    // Replacing a file keeps the old one whole until the new one is complete.
    const QString target = dir.path() + "/prefs";
    QVERIFY(writeFile(target, "$MachineWidth: 111\n"));
    p.MachineWidth = 222;
    QVERIFY(preferenceLoader().savePreferenceSettings(target, &p));
    QVERIFY(readFile(target).contains("$MachineWidth: 222\n"));
    // The two files are the blocker and the target. Hidden files are counted as well, so a
    // leftover temporary file or backup would raise the number.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Starts a QCoreApplication, so no display is needed. The .moc include has to stay below, because
// a class with Q_OBJECT that is declared in a .cpp file needs its generated code there.
QTEST_GUILESS_MAIN(tst_PreferenceLoader)
#include "tst_preferenceloader.moc"
