/*
 * Feeds short G-code texts to CGCodeReader and compares the layers it builds, flattened to text,
 * with strings written by hand. A reader is made for one fixed platform, takes the text through
 * feed in one or more blocks, and gives its verdict in finish; the layers are compared after that.
 * Table-driven tests run once per row with new readers. The later tests reuse a reader after
 * begin, stop one from its own callback, and press on the limits for line length, layer count and
 * segments per file.
 */
#include "cgcodereader.h"

#include <QtTest>

#include <limits>

namespace {

// Six significant digits hide float noise: 25.4 - 102 is not exactly -76.6 as a float, yet it
// prints as -76.6. Very large values come out in exponent form, so 3e38f gives 3e+38, as some of
// the expected strings have it.
QString num(float v)
{
    return QString::number(double(v), 'g', 6);
}

// Layers as one line of text: L<number>{path | path}, each path
// m<move>p<type>t<tool>: then (x,y,z)extrusion per point.
QString dump(const QVector<GCodeLayer> &layers)
{
    QStringList out;
    for (const GCodeLayer &layer : layers) {
        QStringList paths;
        for (const GCodePath &path : layer.paths) {
            QStringList points;
            // Points and extrusion run in parallel, so a path needs an extrusion value for each
            // point. The first point is where the path starts, and it carries the value of the
            // move that led there.
            for (int i = 0; i < path.points.size(); ++i) {
                const glm::vec3 &p = path.points[i];
                points << QStringLiteral("(%1,%2,%3)%4")
                              .arg(num(p.x), num(p.y), num(p.z), num(path.extrusion[i]));
            }
            paths
                << QStringLiteral("m%1p%2t%3:").arg(path.moveType).arg(path.pathType).arg(path.tool)
                    + points.join(' ');
        }
        out << QStringLiteral("L%1{%2}").arg(layer.number).arg(paths.join(" | "));
    }
    return out.join(' ');
}

// The halves are integer divisions: 205 / 2 is 102, so the centre lies at 102 and not at 102.5.
// X110 Y100 therefore becomes (8,-2), and the expected coordinates in the tables depend on it.
// Offset entry 0 belongs to tool 1; tool 0 has no offset.
GCodeReaderSettings platform205()
{
    GCodeReaderSettings s;
    s.layerHeight = 0.2f;
    s.halfWidth = 205 / 2;
    s.halfDepth = 205 / 2;
    s.extruderOffsetX[0] = 10.0f;
    return s;
}

// After a failed reading the text stays empty and the count 0, but closed keeps the layer numbers
// reported before the failure.
struct Result
{
    QString layers;
    int pathCount = 0;
    QList<int> closed;
};

// The chunk must be above zero, or the loop would not move on. The last block is cut to what is
// left. The handler runs while the text is being fed and writes to r, which is declared before the
// reader and so outlives it.
Result read(const QByteArray &text, int chunk)
{
    Result r;
    CGCodeReader reader(platform205());
    reader.setLayerClosedHandler([&r](int n) { r.closed << n; });
    reader.begin();
    for (int at = 0; at < text.size(); at += chunk)
        reader.feed(text.constData() + at, qMin(chunk, text.size() - at));
    if (!reader.finish())
        return r;
    r.layers = dump(reader.layers());
    r.pathCount = CGCodeReader::pathCount(reader.layers());
    // The dump shows neither the height nor surplus extrusion values, so both are checked here. A
    // path that fails adds a mark to the text, which then no longer equals the expected layers.
    for (const GCodeLayer &layer : reader.layers())
        for (const GCodePath &path : layer.paths)
            if (path.height != 0.2f || path.points.size() != path.extrusion.size())
                r.layers += QStringLiteral(" BAD-PATH");
    return r;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row of
// that table.
class tst_GCodeReader : public QObject
{
    Q_OBJECT
private slots:
    void snippets_data();
    void snippets();
    void pathTypeComments_data();
    void pathTypeComments();
    void words_data();
    void words();
    void intWords();
    void totals();
    void stopWhileReading();
    void overlongLines_data();
    void overlongLines();
    void layerLimit();
    void segmentBound_data();
    void segmentBound();
};

// The pathCount column counts segments, not paths: a typed extrusion or retraction path adds its
// points less one, while travel and untyped paths add nothing. The closed column holds the layer
// numbers passed to the handler, separated by blanks.
void tst_GCodeReader::snippets_data()
{
    QTest::addColumn<QByteArray>("gcode");
    QTest::addColumn<QString>("layers");
    QTest::addColumn<int>("pathCount");
    QTest::addColumn<QString>("closed");

    QTest::newRow("move after G92 E0 on a 205 platform")
        << QByteArray(";LAYER:0\nG92 E0\nG1 X110 Y100 E1.5\n")
        << "L1{m0p0t0:(0,0,0)0 | m1p0t0:(0,0,0)0 (8,-2,0)1.5}" << 0 << "";
    // The relative step goes straight onto the position: 8 + 5 = 13. Taking off the half width
    // once more would give -89.
    QTest::newRow("G91 adds without the half-width shift")
        << QByteArray(";LAYER:1\nG1 X110 Y100\nG91\nG1 X5\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (8,-2,0)0 (13,-2,0)0}" << 0 << "";
    // One inch is 25.4 mm, and 25.4 - 102 = -76.6: the scaling comes before the shift to the
    // centre.
    QTest::newRow("G20 inches") << QByteArray(";LAYER:1\nG20\nG90\nG1 X1\n")
                                << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (-76.6,0,0)0}" << 0 << "";
    QTest::newRow("M83 incremental retraction")
        << QByteArray(";LAYER:1\nM83\nG1 X102 Y102 E1\nG1 E-2\n")
        << "L1{m1p0t0:(0,0,0)0 (0,0,0)1 | m2p0t0:(0,0,0)1 (0,0,0)-2}" << 0 << "";
    // With E as a coordinate the extrusion is the difference from the last E, 5 - 7 = -2, so a
    // positive word can still be a retraction and open a path of move type 2.
    QTest::newRow("coordinate E going back is a retraction")
        << QByteArray(";LAYER:1\nG1 E7\nG1 E5\n")
        << "L1{m1p0t0:(0,0,0)0 (0,0,0)7 | m2p0t0:(0,0,0)7 (0,0,0)-2}" << 0 << "";
    // The move type stays the same throughout, yet each type comment leads to a new path that
    // starts at the last point of the one before. Four typed paths of one segment each give the
    // count of 4.
    QTest::newRow("feature types close paths")
        << QByteArray(";LAYER:1\n;TYPE:WALL-OUTER\nG1 X102 Y102 E1\n;outer perimeter\nG1 X103 E2\n"
                      ";skirt\nG1 X104 E3\n;TYPE:FILL\nG1 X105 E4\n")
        << "L1{m1p1t0:(0,0,0)0 (0,0,0)1 | m1p2t0:(0,0,0)1 (1,0,0)1 | m1p5t0:(1,0,0)1 (2,0,0)1"
           " | m1p3t0:(2,0,0)1 (3,0,0)1}"
        << 4 << "";
    // Two segments of fill and one of retraction make 3; the travel to X110 adds none, though it
    // carries the fill type too.
    QTest::newRow("typed retraction counts, typed travel does not")
        << QByteArray(";LAYER:1\n;TYPE:FILL\nG1 X102 Y102 E1\nG1 X104 E2\nG1 E1\nG1 X110\n")
        << "L1{m1p3t0:(0,0,0)0 (0,0,0)1 (2,0,0)1 | m2p3t0:(2,0,0)1 (2,0,0)-1"
           " | m0p3t0:(2,0,0)-1 (8,0,0)0}"
        << 3 << "";
    // The move before the first layer comment leaves no path, but its position and extrusion carry
    // over as the first point of L1. The last layer is ended by finish, which does not report it,
    // so only layer 1 is in the closed list.
    QTest::newRow("layer 0 dropped, layers numbered from 1")
        << QByteArray("G1 X102 Y102 E1\n;LAYER:0\nG1 X103 E2\n;LAYER:1\nG1 X104 E3\n")
        << "L1{m1p0t0:(0,0,0)1 | m1p0t0:(0,0,0)1 (1,0,0)1}"
           " L2{m1p0t0:(1,0,0)1 | m1p0t0:(1,0,0)1 (2,0,0)1}"
        << 0 << "1";
    // T1 shifts x by 10, and the T0 word inside M104 takes the shift away again, so the same X102
    // lands at 10 and then at 0. The path in progress keeps the tool it began with.
    QTest::newRow("T1 offset, removed by a T word of M104")
        << QByteArray(";LAYER:1\nG1 X102 Y102\nT1\nG1 X102 Y102 E1\nM104 T0 S0\nG1 X102 Y102 E2\n")
        << "L1{m0p0t0:(0,0,0)0 (0,0,0)0 | m1p0t1:(0,0,0)0 (10,0,0)1 (0,0,0)1}" << 0 << "";
    QTest::newRow("M221 flow factor")
        << QByteArray(";LAYER:1\nM221 S90\nG1 X102 Y102 E1\nG1 X103 E2\n")
        << "L1{m0p0t0:(0,0,0)0 | m1p0t0:(0,0,0)0 (0,0,0)0.9 (1,0,0)0.9}" << 0 << "";
    QTest::newRow("comment cut before words are read")
        << QByteArray(";LAYER:1\nG1 X10 ;X20\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (-92,0,0)0}" << 0 << "";
    // Travel moves in a row share one path. A change of move type opens a new one, which repeats
    // the last point with its extrusion so that the line has no gap.
    QTest::newRow("travel extends travel, extrusion's last point starts the next")
        << QByteArray(";LAYER:1\nG1 X102 Y102\nG1 X103\nG1 X104 E1\nG1 X105\nG1 X106\n")
        << "L1{m0p0t0:(0,0,0)0 (0,0,0)0 (1,0,0)0 | m1p0t0:(1,0,0)0 (2,0,0)1"
           " | m0p0t0:(2,0,0)1 (3,0,0)0 (4,0,0)0}"
        << 0 << "";
    // The head stands at (-52,-42,5) when G92 calls that place zero. X0 Y0 Z0 then stays there,
    // and X10 Y5 Z1 lands at (-42,-37,6).
    QTest::newRow("G92 X Y Z keep the head in place")
        << QByteArray(";LAYER:1\nG1 X50 Y60 Z5\nG92 X0 Y0 Z0\nG1 X0 Y0 Z0\nG1 X10 Y5 Z1\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (-52,-42,5)0 (-52,-42,5)0 (-42,-37,6)0}" << 0
        << "";
    // Only X is named, yet y goes back to 0 as well: the Z1 after it starts from the centre and
    // not from (8,8,0).
    QTest::newRow("G28 homes whatever axes it names")
        << QByteArray(";LAYER:1\nG1 X110 Y110\nG28 X\nG1 Z1\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (8,8,0)0 (0,0,1)0}" << 0 << "";
    QTest::newRow("last word wins, unreadable is absent, extra blanks")
        << QByteArray(";LAYER:1\nG1 X10 X20\nG1 Xabc Y110\nG1  X30\nG77 X1\nM999\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (-82,0,0)0 (-82,8,0)0 (-72,8,0)0}" << 0 << "";
    QTest::newRow("CRLF line ends, no final line end")
        << QByteArray(";LAYER:1\r\n;TYPE:WALL-INNER\r\nG1 X110 E1\r\nG1 X111 E2")
        << "L1{m0p0t0:(0,0,0)0 | m1p2t0:(0,0,0)0 (8,0,0)1 (9,0,0)1}" << 2 << "";
    QTest::newRow("no layer comment, no layer")
        << QByteArray("G1 X10 E1\nG1 X20 E2\n") << "" << 0 << "";
    // 3e38 times 25.4 is beyond the largest float, about 3.4e38, so x keeps its value. The Y word
    // of the same line still counts: 5 * 25.4 - 102 = 25.
    QTest::newRow("inch position past the float range is not moved to")
        << QByteArray(";LAYER:1\nG20\nG1 X3e38 Y5\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (0,25,0)0}" << 0 << "";
    QTest::newRow("inch offset past the float range is not taken")
        << QByteArray(";LAYER:1\nG20\nG92 X3e38\nG1 X1\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (-76.6,0,0)0}" << 0 << "";
    QTest::newRow("relative moves stop at the float range")
        << QByteArray(";LAYER:1\nG91\nG1 X3e38\nG1 X3e38\nG1 Y1\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0 (3e+38,0,0)0 (3e+38,0,0)0 (3e+38,1,0)0}" << 0
        << "";
    // The second E would bring the total to 6e38, and the last one lies 6e38 below the 3e38
    // reached. Neither fits a float, so both lines become travel and only the first segment is
    // counted.
    QTest::newRow("extrusion past the float range counts as none")
        << QByteArray(";LAYER:1\n;TYPE:FILL\nM83\nG1 X102 Y102 E3e38\nG1 X103 E3e38\nM82\n"
                      "G1 X104 E-3e38\n")
        << "L1{m1p3t0:(0,0,0)0 (0,0,0)3e+38 | m0p3t0:(0,0,0)3e+38 (1,0,0)0 (2,0,0)0}" << 1 << "";
    QTest::newRow("layer breaks report each closed layer")
        << QByteArray(";LAYER:0\n;LAYER:1\n;LAYER:2\n;LAYER:3\n")
        << "L1{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0} L2{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0}"
           " L3{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0} L4{m0p0t0:(0,0,0)0 | m0p0t0:(0,0,0)0}"
        << 0 << "1 2 3";
}

void tst_GCodeReader::snippets()
{
    QFETCH(QByteArray, gcode);
    QFETCH(QString, layers);
    QFETCH(int, pathCount);
    QFETCH(QString, closed);

    // Block boundaries anywhere in a line must not change the result.
    for (int chunk : { int(gcode.size()), 1, 7 }) {
        const Result r = read(gcode, qMax(1, chunk));
        QStringList closedText;
        for (int n : r.closed)
            closedText << QString::number(n);
        QCOMPARE(r.layers, layers);
        QCOMPARE(r.pathCount, pathCount);
        QCOMPARE(closedText.join(' '), closed);
    }
}

void tst_GCodeReader::pathTypeComments_data()
{
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<int>("pathType");

    QTest::newRow("outer wall") << QByteArray(";TYPE:WALL-OUTER") << 1;
    QTest::newRow("inner wall") << QByteArray(";TYPE:WALL-INNER") << 2;
    QTest::newRow("fill") << QByteArray(";TYPE:FILL") << 3;
    QTest::newRow("support") << QByteArray(";TYPE:SUPPORT") << 4;
    QTest::newRow("skirt") << QByteArray(";TYPE:SKIRT") << 5;
    QTest::newRow("later match wins") << QByteArray(";TYPE:FILL-SUPPORT") << 4;
    // The reader starts with type 0, so an expected 0 means that the comment changed nothing.
    QTest::newRow("unknown type keeps the last") << QByteArray(";TYPE:OTHER") << 0;
    QTest::newRow("type names are upper case") << QByteArray(";TYPE:fill") << 0;
    QTest::newRow("plain perimeter") << QByteArray("; inner perimeter") << 2;
    QTest::newRow("plain skirt") << QByteArray(";skirt") << 5;
    QTest::newRow("plain fill") << QByteArray(";sparse fill") << 3;
    QTest::newRow("perimeter then skirt in one") << QByteArray(";perimeter skirt") << 5;
    // The semicolon has to open the line; a comment behind a command does not set the type.
    QTest::newRow("not a comment") << QByteArray("G4 ; skirt") << 0;
}

void tst_GCodeReader::pathTypeComments()
{
    QFETCH(QByteArray, comment);
    QFETCH(int, pathType);

    CGCodeReader reader(platform205());
    // The line after the comment has to extrude, so that the last path takes the type then in
    // force. The reader is fed without begin, which a new one allows.
    const QByteArray text = ";LAYER:1\n" + comment + "\nG1 X1 E1\n";
    reader.feed(text.constData(), text.size());
    QVERIFY(reader.finish());
    QCOMPARE(reader.layers().size(), 1);
    QCOMPARE(reader.layers()[0].paths.last().pathType, pathType);
}

// The value column is compared only where ok is true; the zeros in the other rows are fillers.
void tst_GCodeReader::words_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<char>("letter");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");

    QTest::newRow("plain") << QByteArray("G1 X10.5 Y2") << 'X' << true << 10.5f;
    QTest::newRow("last of several") << QByteArray("G1 X10 X20") << 'X' << true << 20.0f;
    // The last word with the letter decides even when it cannot be read; the X10 before it is no
    // fallback.
    QTest::newRow("last unreadable") << QByteArray("G1 X10 Xa") << 'X' << false << 0.0f;
    // The letter is taken out of the whole word, not just its front, so X1X5 becomes 15.
    QTest::newRow("letter removed everywhere") << QByteArray("G1 X1X5") << 'X' << true << 15.0f;
    QTest::newRow("negative") << QByteArray("G1 E-2.5") << 'E' << true << -2.5f;
    QTest::newRow("plus sign") << QByteArray("G1 X+5") << 'X' << true << 5.0f;
    QTest::newRow("leading point") << QByteArray("G1 Z.3") << 'Z' << true << 0.3f;
    QTest::newRow("exponent") << QByteArray("G1 X1e1") << 'X' << true << 10.0f;
    QTest::newRow("bare letter") << QByteArray("G1 X") << 'X' << false << 0.0f;
    QTest::newRow("lower case letter") << QByteArray("G1 x10") << 'X' << false << 0.0f;
    QTest::newRow("not a number") << QByteArray("G1 Xnan Yinf") << 'X' << false << 0.0f;
    QTest::newRow("infinity") << QByteArray("G1 Yinf") << 'Y' << false << 0.0f;
    QTest::newRow("beyond float") << QByteArray("G1 X1e40") << 'X' << false << 0.0f;
    // Only blanks part the words. With a tab the line is a single word that starts with G, and no
    // X is found.
    QTest::newRow("tab is part of the word") << QByteArray("G1\tX10") << 'X' << false << 0.0f;
    QTest::newRow("trailing tab trimmed") << QByteArray("G1 X10\t") << 'X' << true << 10.0f;
    QTest::newRow("comma is not a decimal mark") << QByteArray("G1 X1,5") << 'X' << false << 0.0f;
}

void tst_GCodeReader::words()
{
    QFETCH(QByteArray, line);
    QFETCH(char, letter);
    QFETCH(bool, ok);
    QFETCH(float, value);

    float v = 0.0f;
    QCOMPARE(CGCodeReader::wordFloat(line.constData(), line.size(), letter, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

void tst_GCodeReader::intWords()
{
    // G and M numbers and tools are integers.
    int i = -1;
    QVERIFY(CGCodeReader::wordInt("G1 X2", 5, 'G', &i));
    QCOMPARE(i, 1);
    QVERIFY(!CGCodeReader::wordInt("G1.5 X2", 7, 'G', &i));
    QVERIFY(CGCodeReader::wordInt("M104 T1 S0", 10, 'T', &i));
    QCOMPARE(i, 1);
    // Eleven nines do not fit an int, and the word is refused instead of being cut to some other
    // number.
    QVERIFY(!CGCodeReader::wordInt("G99999999999", 12, 'G', &i));
}

void tst_GCodeReader::totals()
{
    CGCodeReader reader(platform205());
    const QByteArray text = "M83\nG1 E1\nG1 E1\nG1 E-1.5\nG1 E1\nG4 S30\nG4 P30000\n;LAYER:1\n";
    reader.feed(text.constData(), text.size());
    QVERIFY(reader.finish());
    // The running total goes 1, 2, 0.5, 1.5. The result is its highest point, not the 3 pushed out
    // in all and not the final 1.5. The dwell is 30 s plus 30000 ms, one minute. Both count
    // although the lines come before the first layer comment.
    QCOMPARE(reader.largestExtrusion(), 2.0f);
    QCOMPARE(reader.dwellMinutes(), 1.0f);

    // A new reading starts from scratch.
    reader.begin();
    QVERIFY(reader.layers().isEmpty());
    QVERIFY(reader.finish());
    QCOMPARE(reader.largestExtrusion(), 0.0f);
    QCOMPARE(reader.dwellMinutes(), 0.0f);
}

void tst_GCodeReader::stopWhileReading()
{
    std::atomic<bool> stop { false };
    CGCodeReader reader(platform205());
    reader.setStopFlag(&stop);
    QList<int> closed;
    // The handler is called from within feed, when the next layer comment closes a layer. Setting
    // the flag at layer 2 must take effect inside the same block: layer 3 is not reported, and
    // finish returns false.
    reader.setLayerClosedHandler([&](int n) {
        closed << n;
        if (n == 2)
            stop = true;
    });
    const QByteArray text = ";LAYER:0\n;LAYER:1\n;LAYER:2\n;LAYER:3\n;LAYER:4\n";
    reader.feed(text.constData(), text.size());
    QVERIFY(!reader.finish());
    QCOMPARE(closed, QList<int>({ 1, 2 }));
}

void tst_GCodeReader::overlongLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("chunk");

    const QByteArray before = ";LAYER:1\n;TYPE:FILL\nG1 X102 Y102 E1\n";
    const QByteArray after = "G1 X104 E2\n;LAYER:2\nG1 X105 E3\n";
    // The long line lies inside one block, spans blocks, or never ends.
    QTest::newRow("in one block") << before << after << std::numeric_limits<int>::max();
    QTest::newRow("across blocks") << before << after << 4096;
    QTest::newRow("small blocks") << before << after << 1000;
    QTest::newRow("without line end") << before + after << QByteArray() << 4096;
}

void tst_GCodeReader::overlongLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, chunk);

    // A line with the words of a move, but far beyond any G-code line.
    QByteArray longLine = "G1 X110 E9 ;";
    longLine += QByteArray(3 * CGCodeReader::kMaxLineLength, 'x');
    longLine += after.isEmpty() ? "" : "\n";
    const QByteArray text = before + longLine + after;

    CGCodeReader reader(platform205());
    reader.begin();
    // Taken after each block, since what a reader holds of an unfinished line can grow only
    // between line ends.
    int largestHeld = 0;
    for (int at = 0; at < text.size(); at += chunk) {
        reader.feed(text.constData() + at, qMin(chunk, text.size() - at));
        largestHeld = qMax(largestHeld, reader.heldLineBytes());
    }
    QVERIFY(reader.finish());
    // Read as if the long line was not there, and never held whole.
    CGCodeReader plain(platform205());
    const QByteArray expected = before + after;
    plain.feed(expected.constData(), expected.size());
    QVERIFY(plain.finish());
    QCOMPARE(dump(reader.layers()), dump(plain.layers()));
    QVERIFY(largestHeld <= 2 * CGCodeReader::kMaxLineLength);
}

// The third layer may still be completed by finish; it is the comment opening a fourth that trips
// the limit. That makes finish fail, and begin clears the mark again.
void tst_GCodeReader::layerLimit()
{
    CGCodeReader reader(platform205());
    reader.setLayerLimit(3);
    const QByteArray three = ";LAYER:0\n;LAYER:1\n;LAYER:2\n";
    reader.feed(three.constData(), three.size());
    QVERIFY(reader.finish());
    QCOMPARE(reader.layers().size(), 3);

    // One layer more ends the reading; nothing is kept of it.
    reader.begin();
    const QByteArray four = three + ";LAYER:3\nG1 X1 E1\n";
    reader.feed(four.constData(), four.size());
    QVERIFY(reader.tooManyLayers());
    QVERIFY(!reader.finish());
    reader.release();
    QVERIFY(reader.layers().isEmpty());

    // The next reading starts afresh.
    reader.begin();
    QVERIFY(!reader.tooManyLayers());
    reader.feed(three.constData(), three.size());
    QVERIFY(reader.finish());
    QCOMPARE(reader.layers().size(), 3);
}

// The bound the preview sizes its arrays by before reading holds for the
// densest files a segment can come from: each needs a line with a G and an
// E word.
void tst_GCodeReader::segmentBound_data()
{
    QTest::addColumn<QByteArray>("gcode");
    QTest::addColumn<int>("segments");
    QByteArray relative = "M83\n;LAYER:0\n;TYPE:FILL\n";
    // The sign of E alternates, so each line changes the move type and makes a path of its own
    // with one segment, from only six or seven bytes.
    for (int i = 0; i < 500; ++i)
        relative += i % 2 ? "G1 E1\n" : "G0 E-1\n";
    QTest::newRow("relative E, one segment per line") << relative << 500;
    QTest::newRow("no line feed at the end") << relative.left(relative.size() - 1) << 500;
    QByteArray comments = ";LAYER:0\n;TYPE:WALL-OUTER\n";
    // A leading semicolon does not keep a line from being read as a move. E jumps from 9 to -10
    // and then to 11, so no two lines share a value and each one gives a segment.
    for (int i = 1; i <= 500; ++i)
        comments += ";G1 E" + QByteArray::number(i % 10 ? i : -i) + "\n";
    QTest::newRow("moves in comment lines") << comments << 500;
    QByteArray layers = ";TYPE:FILL\n";
    // E rises by one in each layer, so each layer holds exactly one typed segment.
    for (int i = 1; i <= 300; ++i)
        layers += ";LAYER:" + QByteArray::number(i) + "\nG1 E" + QByteArray::number(i) + "\n";
    QTest::newRow("a layer a line") << layers << 300;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_GCodeReader::segmentBound()
{
    QFETCH(QByteArray, gcode);
    QFETCH(int, segments);
    QCOMPARE(read(gcode, 4096).pathCount, segments);
    QVERIFY(segments <= CGCodeReader::segmentBound(gcode.size()));
    // For a file of 2^40 bytes the bound stops at the largest int instead of wrapping round to a
    // small or negative array size.
    QCOMPARE(CGCodeReader::segmentBound(qint64(1) << 40), std::numeric_limits<int>::max());
}

QTEST_GUILESS_MAIN(tst_GCodeReader)
#include "tst_cgcodereader.moc"
