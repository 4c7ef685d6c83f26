/*
 * Runs an STL loader and saver against files built in memory and compares triangles, error
 * messages, log lines and file bytes with exact expectations. The small helpers patch or re-encode
 * the image of a sound file, and the table in load_data feeds those variants one by one to load,
 * which writes each to a temporary folder, reads it back through the loader and inspects the
 * object it filled. Other tests cover size limits, progress signals and unreadable files. The
 * saving tests build objects directly, save them, and check the size, facet count and vertices on
 * disk. The tests share only that folder and the file counter behind write.
 */
#include "csupportobject.h"
#include "filefixtures.h"
#include "meshfixtures.h"
#include "modeliofixtures.h"
#include "printableobject.h"
#include "stlloader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/resource.h>

using TestSupport::Triangles;
using TestSupport::operator+;

namespace {

// Overwrites the facet count, which follows the 80-byte header at bytes 80 to 83. The image must
// hold at least 84 bytes. The array is passed by value, so the caller's image stays as it was and
// one base file can serve many rows.
QByteArray withCount(QByteArray stl, quint32 count)
{
    qToLittleEndian<quint32>(count, stl.data() + 80);
    return stl;
}

// Sets one coordinate (0..8) of facet f in a binary image.
QByteArray withCoordinate(QByteArray stl, int f, int k, float value)
{
    // The bits are copied rather than converted, so NaN and infinity reach the file unchanged.
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    // A record is 50 bytes: 12 for the normal, 36 for nine coordinates, 2 for attributes. Facet 3,
    // coordinate 4 (y of the second vertex) is thus at 84 + 150 + 12 + 16 = 262.
    qToLittleEndian<quint32>(bits, stl.data() + 84 + 50 * f + 12 + 4 * k);
    return stl;
}

// Flattens the untransformed vertices of the object's last mesh to nine floats per facet, in file
// order, so that they compare directly with the list a test file was built from.
Triangles initialTriangles(printableObject *obj)
{
    Triangles t;
    const QVector<glm::vec3> &v = *obj->getLastMesh()->getInitVertexes();
    for (const glm::vec3 &p : v) {
        t.push_back(p.x);
        t.push_back(p.y);
        t.push_back(p.z);
    }
    return t;
}

// The text in UTF-16 (unit 2) or UTF-32 (unit 4), little- or big-endian,
// after a byte-order mark.
QByteArray wideText(const QByteArray &utf8, int unit, bool bigEndian)
{
    QByteArray out;
    // Writes one code unit byte by byte. Big-endian starts with the highest byte: for unit 4, the
    // mark 0xFEFF becomes 00 00 FE FF, and little-endian gives FF FE 00 00.
    auto put = [&](uint v) {
        for (int i = 0; i < unit; ++i)
            out.append(char((v >> (8 * (bigEndian ? unit - 1 - i : i))) & 0xff));
    };
    put(0xFEFF);
    const QString text = QString::fromUtf8(utf8);
    // UTF-16 takes the string's own units, so a surrogate pair stays two units. UTF-32 needs whole
    // code points, hence the conversion below.
    if (unit == 2) {
        for (const QChar c : text)
            put(c.unicode());
    } else {
        for (const uint c : text.toUcs4())
            put(c);
    }
    return out;
}

// Expects bare line feeds: text that already has CR LF would end up with two carriage returns per
// line.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

const char *const kAsciiFacet = "facet normal 0 0 0\nouter loop\n"
                                "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                "endloop\nendfacet\n";

} // namespace

// Lets the triangle list travel through QVariant, which the addColumn and QFETCH calls of the load
// test need. It has to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(TestSupport::Triangles)

class tst_StlLoader : public QObject
{
    Q_OBJECT
private slots:
    // If the folder could not be made, the failure here keeps Qt Test from running the other
    // tests.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void load_data();
    void load();
    void refusesModelBeyondLimit();
    void fuzzSeedsLoad();
    void missingFileAndObject();
    void progressSteps();
    void savesPlacedMeshes();
    void savesSupportColumns();
    void savesVerticesInUse_data();
    void savesVerticesInUse();
    void saveFailureKeepsOldFile();

private:
    // Stores the data under a fresh name on each call, so no row sees a file left by an earlier
    // one. QVERIFY cannot be used because it returns without a value, so a failed write aborts the
    // whole run.
    QString write(const QByteArray &data)
    {
        const QString path = m_dir.filePath(QString("f%1.stl").arg(++m_files));
        if (!TestSupport::writeFile(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

// Files as other programs write them, and broken ones: each is read into
// exactly these triangles, or refused with exactly this message.
void tst_StlLoader::load_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Triangles>("expected"); // when read
    QTest::addColumn<QString>("error"); // empty when read
    // Checked through a log line rather than the result: a binary file whose header begins with
    // "solid" loads correctly either way, and only the log shows that the text reader was tried
    // first.
    QTest::addColumn<bool>("textFirst"); // tried as text, then read as binary
    // Tells when a refusal came: 0 means the mesh had not been sized yet, while 12 or 1 means the
    // fault was found only after the facets had their place.
    QTest::addColumn<int>("facetsHeld"); // in the mesh after a refusal

    const Triangles cube = TestSupport::cube(10.0f, 3.0f, -4.0f);
    const QByteArray binary = TestSupport::binaryStl(cube);
    const QByteArray ascii = TestSupport::asciiStl(cube);
    const Triangles one { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    const Triangles none;

    // Read.
    QTest::newRow("binary") << binary << cube << QString() << false << 0;
    QTest::newRow("binary header starting with solid")
        << TestSupport::binaryStl(cube, "solid cube exported by a CAD tool") << cube << QString()
        << true << 0;
    QTest::newRow("binary header solid, facet, vertex")
        << TestSupport::binaryStl(cube, "solid part facet 12 vertex 36 by a CAD tool") << cube
        << QString() << true << 0;
    // The header makes a broken vertex line, but the size is that of a binary file.
    QTest::newRow("binary header solid, broken vertex line")
        << TestSupport::binaryStl(cube, "solid part\nfacet\nouter loop\nvertex 1 2\n") << cube
        << QString() << true << 0;
    QByteArray attrs = binary;
    // Byte 48 of a record is the first of its two attribute bytes, so the coordinates stay
    // untouched and the same cube must result.
    for (int f = 0; f < 12; ++f)
        attrs[84 + 50 * f + 48] = char(0x7f);
    QTest::newRow("attribute bytes set") << attrs << cube << QString() << false << 0;
    // Leaves 682 bytes of 684. The last facet still has all its coordinates, so a reader that
    // insists on 50 bytes for each record would lose it.
    QTest::newRow("last record without attribute bytes")
        << binary.chopped(2) << cube << QString() << false << 0;
    QTest::newRow("ascii") << ascii << cube << QString() << false << 0;
    QTest::newRow("ascii CR LF") << crlf(ascii) << cube << QString() << false << 0;
    QTest::newRow("ascii tabs between numbers")
        << QByteArray("solid t\nfacet normal 0 0 1\nouter loop\n"
                      "vertex\t1\t2\t3\n\tvertex \t 4\t 5 6\t\nvertex 7 \t8\t\t0\n"
                      "endloop\nendfacet\nendsolid t\n")
        << Triangles { 1, 2, 3, 4, 5, 6, 7, 8, 0 } << QString() << false << 0;
    // Covers number forms with a plus sign, no leading or no trailing digit, and exponents in
    // either case. The text also ends without a line feed.
    QTest::newRow("ascii upper case, blank runs, exponents")
        << QByteArray("  SOLID Part\n FACET NORMAL 0 0 1\n  OUTER LOOP\n"
                      "   VERTEX   1.0E+01    -2.5e-1 +3\r\n"
                      "\tVertex 0.5   .25     7.\n"
                      "   vertex 1e0 2 3   \n"
                      "  ENDLOOP\n ENDFACET\nENDSOLID Part")
        << Triangles { 10.0f, -0.25f, 3.0f, 0.5f, 0.25f, 7.0f, 1.0f, 2.0f, 3.0f } << QString()
        << false << 0;
    QTest::newRow("ascii name containing vertex and facet")
        << TestSupport::asciiStl(cube, "vertex facet outer loop") << cube << QString() << false
        << 0;
    // With no facet or loop lines to mark the borders, vertices are grouped by threes, so six
    // lines make two facets.
    QTest::newRow("ascii without loop lines")
        << QByteArray("solid t\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                      "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendsolid t\n")
        << one + one << QString() << false << 0;
    // The name holds a letter outside ASCII, which takes two bytes in UTF-8 but one unit in the
    // wide encodings, so the wide rows need a real conversion.
    const QByteArray named = TestSupport::asciiStl(cube, "W\xC3\xBCrfel");
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + named << cube << QString() << false << 0;
    QTest::newRow("UTF-16 LE with mark")
        << wideText(named, 2, false) << cube << QString() << false << 0;
    QTest::newRow("UTF-16 BE with mark, CR LF")
        << wideText(crlf(named), 2, true) << cube << QString() << false << 0;
    // This mark, FF FE 00 00, begins with the UTF-16 LE mark FF FE. The longer one has to be
    // recognised first, or the text would be taken for UTF-16.
    QTest::newRow("UTF-32 LE with mark")
        << wideText(named, 4, false) << cube << QString() << false << 0;
    QTest::newRow("UTF-32 BE with mark")
        << wideText(named, 4, true) << cube << QString() << false << 0;
    // Text whose vertex lines only show in a wide encoding is read with the
    // first codec that finds them.
    QByteArray wide("solid x\n");
    // A zero after each ASCII byte makes UTF-16 LE without a mark. The opening line is eight plain
    // bytes, an even number, so the two-byte units after it stay aligned.
    for (const char c : ascii)
        wide.append(c).append('\0');
    QTest::newRow("ascii in UTF-16 after a solid line") << wide << cube << QString() << false << 0;

    // Refused: binary.
    const QByteArray first = binary.left(84 + 50);
    QTest::newRow("count 0") << withCount(binary, 0) << none
                             << "The file holds no facets: its facet count is 0" << false << 0;
    QTest::newRow("header and count 0 only")
        << withCount(binary.left(84), 0) << none << "The file holds no facets: its facet count is 0"
        << false << 0;
    QTest::newRow("count 715827881")
        << withCount(first, 715827881u) << none << "Wrong file format" << false << 0;
    // The largest count passes the format test; the file is too short for it
    // and nothing is allocated.
    QTest::newRow("count 715827880") << withCount(first, 715827880u) << none
                                     << "The file ends after 1 of 715827880 facets" << false << 0;
    QTest::newRow("announces 13, holds 12")
        << withCount(binary, 13) << none << "The file ends after 12 of 13 facets" << false << 0;
    // 5 whole records and 8 bytes of the next normal. The message counts whole facets only, so
    // this and the cut at 30 bytes, inside the second vertex, both report 5.
    QTest::newRow("cut short inside a normal")
        << binary.left(84 + 50 * 5 + 8) << none << "The file ends after 5 of 12 facets" << false
        << 0;
    QTest::newRow("cut short inside a vertex")
        << binary.left(84 + 50 * 5 + 30) << none << "The file ends after 5 of 12 facets" << false
        << 0;
    QTest::newRow("shorter than the header")
        << QByteArray(40, 'x') << none << "The file is too short to be an STL model" << false << 0;
    QTest::newRow("no facet count")
        << binary.left(82) << none << "The file is too short to be an STL model" << false << 0;
    // Text read as binary: the spaces announce 538,976,288 facets.
    QTest::newRow("text read as binary")
        << QByteArray(290, ' ') << none << "The file ends after 4 of 538976288 facets" << false
        << 0;
    QTest::newRow("cut-short binary header starting with solid")
        << TestSupport::binaryStl(cube, "solid part").chopped(20) << none
        << "The file ends after 11 of 12 facets" << true << 0;
    // Index 3 is reported as facet 4, since messages count facets from 1. The mesh was already
    // sized for all 12 facets when the bad value turned up, hence the 12 at the end.
    QTest::newRow("NaN coordinate")
        << withCoordinate(binary, 3, 4, std::numeric_limits<float>::quiet_NaN()) << none
        << "Invalid coordinate (not a number or infinite) in facet 4 of binary STL" << false << 12;
    QTest::newRow("infinite coordinate")
        << withCoordinate(binary, 11, 8, -std::numeric_limits<float>::infinity()) << none
        << "Invalid coordinate (not a number or infinite) in facet 12 of binary STL" << false << 12;
    // Found by fuzzing: finite coordinates whose extent overflows a float.
    const QByteArray wideExtent = withCoordinate(withCoordinate(first, 0, 0, 3e38f), 0, 3, -3e38f);
    QTest::newRow("extent beyond float")
        << withCount(wideExtent, 1) << none << "The model's coordinates are too large to place it"
        << false << 1;
    // All three x values are equal, so the extent along x is 0 and a check of the extent alone
    // would let this through. Adding two of them already gives 6e38, beyond a float.
    QTest::newRow("centre beyond float")
        << withCount(withCoordinate(withCoordinate(withCoordinate(first, 0, 0, 3e38f), 0, 3, 3e38f),
                                    0, 6, 3e38f),
                     1)
        << none << "The model's coordinates are too large to place it" << false << 1;

    // Refused: text. Every line is checked before the mesh is sized, so
    // nothing is allocated for a broken file. Lines count from 1.
    const QByteArray head = QByteArray("solid t\n").append(kAsciiFacet); // lines 1..8
    QTest::newRow("ascii two numbers")
        << QByteArray(head).append("facet normal 0 0 0\nouter loop\nvertex 1 2\n") << none
        << "Error at line 11: a vertex needs three numbers" << false << 0;
    QTest::newRow("ascii keyword alone")
        << QByteArray(head).append("vertex\nvertex 1 2 3\nvertex 1 2 3\n") << none
        << "Error at line 9: a vertex needs three numbers" << false << 0;
    QTest::newRow("ascii four numbers")
        << QByteArray(head).append("vertex 1 2 3 4\n") << none
        << "Error at line 9: a vertex needs three numbers" << false << 0;
    QTest::newRow("ascii letters for a number") << QByteArray(head).append("vertex 1 2 abc\n")
                                                << none << "Not a number at line 9" << false << 0;
    // 1e39 is a well-formed number but above the largest float, so it is refused like letters
    // instead of becoming infinity.
    QTest::newRow("ascii number beyond float") << QByteArray(head).append("vertex 1 2 1e39\n")
                                               << none << "Not a number at line 9" << false << 0;
    QTest::newRow("ascii nan") << QByteArray(head).append("vertex 1 nan 2\n") << none
                               << "Not a number at line 9" << false << 0;
    QTest::newRow("UTF-16 LE with mark, two numbers")
        << wideText(crlf(QByteArray(head).append("vertex 1 2\n")), 2, false) << none
        << "Error at line 9: a vertex needs three numbers" << false << 0;
    // Thousands of faulty lines, of which the first must be the one reported.
    QByteArray bare("solid t\n");
    for (int i = 0; i < 3000; ++i)
        bare.append("vertex\n");
    QTest::newRow("ascii of bare keywords")
        << bare << none << "Error at line 2: a vertex needs three numbers" << false << 0;
    // The codec probe reads long lines in pieces; a piece that begins with
    // "vertex" is no vertex line, and the file no model without facets.
    QTest::newRow("ascii vertex inside a long line")
        << QByteArray("solid t\n").append(QByteArray(4096, 'a')).append("vertex 1 2 3\nendsolid\n")
        << none << "Wrong file format" << true << 0;
    // The line is more than 5 MiB of blanks before its numbers. It must be refused by its length,
    // not misread from the part that fits the buffer.
    QTest::newRow("ascii vertex line beyond the buffer")
        << QByteArray("solid t\nvertex ").append(QByteArray(5 << 20, ' ')).append("1 2 3\n") << none
        << "Line 2 is too long" << false << 0;
    // A facet that lost or gained a vertex would take its neighbours' corners.
    QTest::newRow("facet with two vertices")
        << QByteArray(head)
               .append("facet normal 0 0 0\nouter loop\nvertex 1 1 1\nvertex 2 2 2\n"
                       "endloop\nendfacet\n")
               .append(kAsciiFacet)
        << none << "Facet 2 has 2 vertices" << false << 0;
    QTest::newRow("facet with four vertices")
        << QByteArray(head)
               .append("facet normal 0 0 0\nouter loop\nvertex 1 1 1\nvertex 2 2 2\n"
                       "vertex 3 3 3\nvertex 4 4 4\nendloop\nendfacet\n")
               .append(kAsciiFacet)
        << none << "Facet 2 has 4 vertices" << false << 0;
    // Without loop lines, the facet and endfacet lines alone must mark where the facet ends, with
    // carriage returns still attached to them.
    QTest::newRow("facet with two vertices, CR LF, no loop lines")
        << crlf(QByteArray(head).append("facet normal 0 0 0\nvertex 1 1 1\nvertex 2 2 2\n"
                                        "endfacet\n"))
        << none << "Facet 2 has 2 vertices" << false << 0;
    // 3 + 3 + 1: the seventh vertex stands after the last endfacet and opens a third facet that
    // the end of the file leaves unfinished.
    QTest::newRow("seven vertex lines")
        << QByteArray(head).append(kAsciiFacet).append("vertex 5 5 5\nendsolid\n") << none
        << "Facet 3 has 1 vertices" << false << 0;
    QTest::newRow("ascii without a whole triangle")
        << QByteArray("solid t\nvertex 0 0 0\nvertex 1 0 0\nendsolid t\n") << none
        << "Facet 1 has 2 vertices" << false << 0;
}

void tst_StlLoader::load()
{
    QFETCH(QByteArray, data);
    QFETCH(Triangles, expected);
    QFETCH(QString, error);
    QFETCH(bool, textFirst);
    QFETCH(int, facetsHeld);

    const QString path = write(data);
    printableObject obj(path);
    StlLoader loader;
    ModelIo::LogCapture log;
    const bool ok = loader.loadStlFile(&obj, path);
    // Compared before the result flag, so that a failing row prints the loader's message instead
    // of just true against false.
    QCOMPARE(loader.errorString(), error);
    QCOMPARE(ok, error.isEmpty());
    QCOMPARE(log.contains("wrong file format try to open as binary"), textFirst);
    if (!ok) {
        // A refusal must also reach the log, and the mesh must hold exactly the number of vertices
        // the row names.
        QVERIFY2(log.contains(error), qPrintable(log.lines().join('\n')));
        QCOMPARE(obj.getLastMesh()->getInitVertexes()->size(), 3 * facetsHeld);
        return;
    }
    QCOMPARE(initialTriangles(&obj), expected);
    // The object was finished: normals computed and the model placed.
    const mesh *m = obj.getLastMesh();
    QCOMPARE(m->getNormals()->size(), m->getInitVertexes()->size());
    // Some rows give no normals or zero ones in the file, so a length near 1 shows that the normal
    // was computed from the corners.
    QVERIFY(glm::length(m->getNormals()->at(0)) > 0.99f);
    float sx = 0, sy = 0, sz = 0;
    obj.getSize(&sx, &sy, &sz);
    // The height is left out on purpose of the check: the facets of the row without loop lines all
    // lie in the plane z = 0.
    QVERIFY(sx > 0.0f && sy > 0.0f);
}

// More facets than a mesh can hold are refused before anything is
// allocated. The file is sparse: it takes no room on the disk.
void tst_StlLoader::refusesModelBeyondLimit()
{
    const QString path = m_dir.filePath("huge.stl");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(withCount(QByteArray(84, '\0'), 59652322u)) == 84);
    // The length must match the announced count, or the loader would report a file cut short
    // instead of the limit. The product is 2982616100, beyond a 32-bit int, hence the qint64.
    QVERIFY(f.resize(84 + qint64(50) * 59652322));
    f.close();
    printableObject obj(path);
    StlLoader loader;
    QVERIFY(!loader.loadStlFile(&obj, path));
    QCOMPARE(loader.errorString(),
             QString("The model has 59652322 facets; at most 59652321 can be loaded"));
    QCOMPARE(obj.getLastMesh()->getInitVertexes()->size(), 0);
    QVERIFY(f.remove());
}

// The fuzzer starts from these files: each must get through the reader it
// was written for, or the fuzzer starts blind.
void tst_StlLoader::fuzzSeedsLoad()
{
    const QDir seeds(QStringLiteral(VC_SOURCE_DIR "/tests/fuzz/seeds/stlloader"));
    const QStringList names = seeds.entryList(QDir::Files);
    // A wrong path or an empty folder would give no names, and the loop below would then pass
    // without testing anything.
    QVERIFY(names.size() >= 5);
    for (const QString &name : names) {
        const QString path = seeds.filePath(name);
        printableObject obj(path);
        StlLoader loader;
        ModelIo::LogCapture log;
        QVERIFY2(loader.loadStlFile(&obj, path), qPrintable(name + ": " + loader.errorString()));
        QVERIFY(obj.getLastMesh()->getVertexCount() > 0);
        // The seed in a wide encoding without a mark is there for the codec probe.
        QCOMPARE(log.contains("codec"), name.contains("probe"));
    }
}

void tst_StlLoader::missingFileAndObject()
{
    StlLoader loader;
    const QString missing = m_dir.filePath("missing.stl");
    printableObject obj(missing);
    QVERIFY(!loader.loadStlFile(&obj, missing));
    QCOMPARE(loader.errorString(), missing + " doesn't exist");
    // The file does not exist either, so the message also fixes the order: the object is checked
    // before the file.
    QVERIFY(!loader.loadStlFile(nullptr, missing));
    QCOMPARE(loader.errorString(), QString("printableObject *obj is Null pointer"));
    QVERIFY(!loader.saveStlFile(nullptr, missing, false));
    QVERIFY(!QFile::exists(missing));

    // A file that is there but cannot be read is not called missing.
    QString locked = m_dir.filePath("locked.stl");
    // If this file could be opened, its zero count would bring the message about no facets, so the
    // two outcomes cannot be confused.
    QVERIFY(TestSupport::writeFile(locked, QByteArray(84, '\0')));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Permissions do not stop root; the kernel's write-only switches do.
    if (QFile(locked).open(QIODevice::ReadOnly))
        locked = "/proc/sys/vm/drop_caches";
    // Where neither file serves, because the switch is absent or can be read after all, the test
    // is skipped instead of failing on the environment.
    if (!QFileInfo(locked).isFile() || QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("no file here that this user cannot read");
    QVERIFY(!loader.loadStlFile(&obj, locked));
    QVERIFY2(loader.errorString().startsWith(locked + " cannot be read: "),
             qPrintable(loader.errorString()));
}

void tst_StlLoader::progressSteps()
{
    const Triangles ball = TestSupport::sphere(10.0f, 3000);
    for (const QByteArray &data : { TestSupport::binaryStl(ball), TestSupport::asciiStl(ball) }) {
        const QString path = write(data);
        printableObject obj(path);
        StlLoader loader;
        // The spy has to be connected before loading starts, since it records only signals sent
        // from then on.
        QSignalSpy spy(&loader, &StlLoader::progress);
        QVERIFY(loader.loadStlFile(&obj, path));
        QVERIFY(spy.count() > 50);
        int last = 0;
        for (const QList<QVariant> &args : spy) {
            // Starting from 0, each value must exceed the one before, so repeats, steps back and
            // an initial 0 all fail.
            QVERIFY(args.at(0).toInt() > last);
            last = args.at(0).toInt();
        }
        // Binary reads end on 100; the ASCII reader stays below it.
        QCOMPARE(last, data.startsWith("solid") ? 99 : 100);
    }
}

void tst_StlLoader::savesPlacedMeshes()
{
    // Two meshes of 12 and 36 vertices: 16 facets, 84 + 16 * 50 bytes.
    const Triangles firstBox = TestSupport::box(0, 0, 0, 4, 4, 4);
    // A facet is 9 floats, so 4 * 9 takes the first four of the box: 12 vertices, fewer than the
    // second mesh has. With unequal sizes, a mix-up of the two meshes' counts shows.
    std::unique_ptr<printableObject> obj(
        ModelIo::makeObject(Triangles(firstBox.begin(), firstBox.begin() + 4 * 9)));
    mesh *second = obj->createNewMesh();
    const Triangles box = TestSupport::box(10, 0, 0, 12, 3, 5);
    // Room for the 12 facets is prepared before they are added one by one, and the normals follow
    // once all are in.
    second->prepareFaceCount(12);
    std::vector<float> v(box);
    for (int f = 0; f < 12; ++f)
        second->addFace(v.data() + 9 * f);
    second->calculateNormals();
    // Moves the object away from where it was built, so the placed vertices differ from the
    // initial ones and the comparison below can tell which were saved.
    obj->setPosition(25.0f, -7.0f, false);
    obj->processMatrix(false);

    const QString path = m_dir.filePath("placed.stl");
    StlLoader writer;
    QVERIFY(writer.saveStlFile(obj.get(), path, true));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size(), 884);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), 16u);
    // A header of zeros does not begin with "solid", so the file cannot be mistaken for text when
    // it is read back.
    QCOMPARE(bytes.left(80), QByteArray(80, '\0'));

    // The file holds the placed vertices, mesh by mesh; reading it back gives them.
    printableObject back(path);
    StlLoader reader;
    QVERIFY(reader.loadStlFile(&back, path));
    QVector<glm::vec3> placed = *obj->getMeshByInd(0)->getTransformedVertexes();
    placed += *obj->getMeshByInd(1)->getTransformedVertexes();
    // Exact equality is right here: binary STL keeps each float bit for bit, so no rounding comes
    // in. The reader joins both meshes into one, in the order they were saved.
    QCOMPARE(*back.getLastMesh()->getInitVertexes(), placed);
}

void tst_StlLoader::savesSupportColumns()
{
    std::unique_ptr<printableObject> obj(ModelIo::makeObject(TestSupport::cube(20.0f)));
    supportSettings s;
    s.SectionalShape = 1;
    s.BaseDiameter = 4;
    s.BaseHeight = 1;
    s.HeadDiameter = 1;
    s.HeadHeight = 1;
    s.RodDiameter = 1.5;
    s.DistanceBetweenRod = 3;
    QVector<glm::vec2> rel { glm::vec2(2, 3), glm::vec2(-4, 1) };
    QVector<float> tops { 10.0f, 12.0f }, feet { 0.0f, 0.0f };
    QVector<supportSettings> settings { s, s };
    // The lists run in parallel, one entry per column in each, and therefore need equal lengths.
    obj->restoreSupport(glm::vec2(0, 0), &rel, &tops, &feet, &settings, nullptr);
    QCOMPARE(obj->getSupportCount(), 2);
    int columnFacets = 0;
    for (int i = 0; i < 2; ++i)
        columnFacets += obj->getSupportObjByInd(i)->getMesh()->getVertexCount() / 3;
    // With empty columns, both passes below would expect 12 facets and the flag would go untested.
    QVERIFY(columnFacets > 0);

    for (bool withSupports : { false, true }) {
        const QString path = m_dir.filePath(QString("columns%1.stl").arg(withSupports));
        StlLoader writer;
        QVERIFY(writer.saveStlFile(obj.get(), path, withSupports));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The cube alone gives 12 facets, or 684 bytes. Support facets are added to the count only
        // when they were asked for.
        const quint32 expected = quint32(12 + (withSupports ? columnFacets : 0));
        QCOMPARE(f.size(), qint64(84 + 50 * expected));
        QCOMPARE(qFromLittleEndian<quint32>(f.read(84).constData() + 80), expected);
    }
}

void tst_StlLoader::savesVerticesInUse_data()
{
    QTest::addColumn<int>("inUse");
    QTest::addColumn<quint32>("facets");
    // The split preview draws a leading part of a mesh by lowering its count.
    QTest::newRow("leading part") << 18 << 6u;
    // 20 / 3 is 6 with two vertices left over, which must not be written as a facet.
    QTest::newRow("partial triangle dropped") << 20 << 6u;
    QTest::newRow("count beyond the arrays") << 1000 << 12u;
    // Must end as an empty file with count 0. Converted to unsigned unchecked, -3 would become a
    // huge count.
    QTest::newRow("negative count") << -3 << 0u;
}

void tst_StlLoader::savesVerticesInUse()
{
    QFETCH(int, inUse);
    QFETCH(quint32, facets);
    std::unique_ptr<printableObject> obj(ModelIo::makeObject(TestSupport::cube(10.0f)));
    // Changes only the count: the arrays still hold the cube's 36 vertices, which is why 1000 has
    // to come down to 12 facets.
    obj->getLastMesh()->setVetexCount(inUse);
    const QString path = m_dir.filePath(QString("inuse%1.stl").arg(inUse));
    StlLoader writer;
    QVERIFY(writer.saveStlFile(obj.get(), path, false));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), qint64(84 + 50 * facets));
    const QByteArray bytes = f.readAll();
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), facets);
    if (facets > 0) {
        const glm::vec3 *placed = obj->getLastMesh()->getTransformedVertexes()->constData();
        // Bytes 96 to 131 are the three corners of the first facet. They are compared with memory
        // as it stands, which relies on tightly packed vectors and a little-endian machine.
        QCOMPARE(bytes.mid(84 + 12, 36), QByteArray(reinterpret_cast<const char *>(placed), 36));
    }
}

void tst_StlLoader::saveFailureKeepsOldFile()
{
    std::unique_ptr<printableObject> small(ModelIo::makeObject(TestSupport::cube(5.0f)));
    // Must be well over 64 KiB when saved: 1309 facets fit below that limit, so a much smaller
    // sphere would be saved without an error.
    std::unique_ptr<printableObject> big(ModelIo::makeObject(TestSupport::sphere(5.0f, 20000)));
    const QString path = m_dir.filePath("keep.stl");
    StlLoader writer;
    QVERIFY(writer.saveStlFile(small.get(), path, false));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Let writes beyond 64 KiB fail, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // afterwards.
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = writer.saveStlFile(big.get(), path, false);
    // Restored before the result is checked, because a failing QVERIFY returns at once and would
    // leave the limit in force for whatever runs next.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!saved);
    QCOMPARE(writer.errorString(), QString("Failed to save the Vertex of binary STL"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({ "keep*" }, QDir::Files), QStringList { "keep.stl" });

    const QString noFolder = m_dir.filePath("no/such/folder/x.stl");
    QVERIFY(!writer.saveStlFile(small.get(), noFolder, false));
    // The file's folder is missing, not the file: the system's reason says which.
    QVERIFY(writer.errorString().startsWith(noFolder + " cannot be written: "));
    QVERIFY(writer.errorString().contains("No such file or directory"));
}

// Runs without a display, as the main function creates only a core application. The include after
// it is needed because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_GUILESS_MAIN(tst_StlLoader)
#include "tst_stlloader.moc"
