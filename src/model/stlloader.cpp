#include "stlloader.h"

#include "csupportobject.h"
#include "mesh.h"
#include "printableobject.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Counts at or above this would overflow the vertex arrays (3 vertices per facet).
constexpr quint32 kMaxFacets = 715827881u;
constexpr int kRecordSize = 50;
constexpr int kHeaderSize = 80;
// Facets read or written per block: whole records, about 1 MB at a time.
constexpr int kBlockFacets = 20000;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Position of "vertex" in s, ignoring case, or npos.
size_t findVertexKeyword(std::string_view s)
{
    static const char key[] = "vertex";
    for (size_t i = 0; i + 6 <= s.size(); ++i) {
        if (lower(s[i]) != 'v')
            continue;
        size_t k = 1;
        while (k < 6 && lower(s[i + k]) == key[k])
            ++k;
        if (k == 6)
            return i;
    }
    return std::string_view::npos;
}

inline bool isVertexLine(std::string_view line)
{
    return findVertexKeyword(line) != std::string_view::npos;
}

// A decimal number in the C locale: optional sign, digits with an optional
// point, optional exponent. No "inf", "nan" or hexadecimal forms. Surrounding
// white space is allowed, as a number field usually is.
bool parseFloat(std::string_view s, float &out)
{
    s = trimmed(s);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != s.size())
        return false;
    // from_chars takes no leading '+'.
    const size_t start = (s[0] == '+') ? 1 : 0;
    double d = 0.0;
    const auto res = std::from_chars(s.data() + start, s.data() + s.size(), d);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    // Must fit a float: no overflow to infinity, no underflow of a non-zero value to 0.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    const float f = float(d);
    if (d != 0.0 && f == 0.0f)
        return false;
    out = f;
    return true;
}

enum class VertexParse { Ok, WrongParts, NotANumber };

// Reads the three numbers of a trimmed, lower-cased vertex line.
VertexParse parseVertexLine(std::string_view line, float *xyz, std::string &scratch)
{
    const size_t at = findVertexKeyword(line);
    // The keyword is cut out; whatever stood before it stays.
    scratch.assign(line.substr(0, at));
    scratch.append(line.substr(at + 6));
    std::string_view rest(scratch);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    // Runs of spaces count as one separator; a trailing space leaves an empty part.
    std::string_view parts[3];
    int count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t sp = rest.find(' ', pos);
        const std::string_view part
            = rest.substr(pos, sp == std::string_view::npos ? sp : sp - pos);
        if (count == 3)
            return VertexParse::WrongParts;
        parts[count++] = part;
        if (sp == std::string_view::npos)
            break;
        pos = sp;
        while (pos < rest.size() && rest[pos] == ' ')
            ++pos;
    }
    if (count != 3)
        return VertexParse::WrongParts;
    for (int k = 0; k < 3; ++k) {
        if (!parseFloat(parts[k], xyz[k]))
            return VertexParse::NotANumber;
    }
    return VertexParse::Ok;
}

// Hands out the lines of a device without their '\n', reading large blocks.
// A line longer than the buffer is cut at the buffer's length and the rest of
// it is skipped: no STL line is anywhere near that long.
class LineScanner
{
public:
    explicit LineScanner(QIODevice &dev) : m_dev(dev), m_buf(size_t(4) << 20) { }

    bool next(std::string_view &line)
    {
        if (m_skipRest && !skipRestOfLine())
            return false;
        for (;;) {
            const char *base = m_buf.data();
            if (const void *nl = std::memchr(base + m_beg, '\n', m_end - m_beg)) {
                const size_t at = size_t(static_cast<const char *>(nl) - base);
                line = std::string_view(base + m_beg, at - m_beg);
                m_beg = at + 1;
                return true;
            }
            if (m_eof) {
                if (m_beg == m_end)
                    return false;
                line = std::string_view(base + m_beg, m_end - m_beg);
                m_beg = m_end;
                return true;
            }
            if (m_beg > 0) {
                std::memmove(m_buf.data(), base + m_beg, m_end - m_beg);
                m_end -= m_beg;
                m_beg = 0;
            }
            if (m_end == m_buf.size()) {
                line = std::string_view(m_buf.data(), m_end);
                m_beg = m_end = 0;
                m_skipRest = true;
                return true;
            }
            fill();
        }
    }

private:
    void fill()
    {
        const qint64 got = m_dev.read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
        if (got <= 0)
            m_eof = true;
        else
            m_end += size_t(got);
    }

    bool skipRestOfLine()
    {
        for (;;) {
            const char *base = m_buf.data();
            if (const void *nl = std::memchr(base + m_beg, '\n', m_end - m_beg)) {
                m_beg = size_t(static_cast<const char *>(nl) - base) + 1;
                m_skipRest = false;
                return true;
            }
            m_beg = m_end = 0;
            if (m_eof)
                return false;
            fill();
        }
    }

    QIODevice &m_dev;
    std::vector<char> m_buf;
    size_t m_beg = 0, m_end = 0;
    bool m_eof = false;
    bool m_skipRest = false;
};

// The codec probe reads eleven lines of at most this many characters.
constexpr int kProbeLines = 11;
constexpr int kProbeLineChars = 4096;
// Enough of the file's head to decode those lines in any usual encoding.
constexpr qint64 kProbeHeadBytes = 128 * 1024;

// False when probing the file with `codec` surely finds no "vertex" in its
// first eleven lines: the text those lines can span, decoded from the head of
// the file, holds none. A byte-order mark makes the probing text stream switch
// to its own encoding, so such a file is always left to the real probe.
bool probeMayFindVertex(QTextCodec *codec, const QByteArray &head, bool wholeFile)
{
    const uchar *b = reinterpret_cast<const uchar *>(head.constData());
    if (head.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return true;
    if (head.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        return true;
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    const int spanChars = kProbeLines * (kProbeLineChars + 1);
    QString text;
    int newlines = 0;
    for (int at = 0; at < head.size(); at += 4096) {
        const QString part
            = decoder->toUnicode(head.constData() + at, std::min(4096, head.size() - at));
        newlines += part.count(QLatin1Char('\n'));
        text += part;
        if (newlines >= kProbeLines || text.size() >= spanChars)
            return text.contains(QLatin1String("vertex"), Qt::CaseInsensitive);
    }
    // The head ended before the lines did: only a whole file is decided here.
    return !wholeFile || text.contains(QLatin1String("vertex"), Qt::CaseInsensitive);
}

inline bool finiteBits(quint32 bits)
{
    return (bits & 0x7f800000u) != 0x7f800000u;
}

bool placedFinite(const printableObject *obj)
{
    float size[3];
    obj->getInitSize(&size[0], &size[1], &size[2]);
    if (!std::isfinite(size[0]) || !std::isfinite(size[1]) || !std::isfinite(size[2]))
        return false;
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        for (const glm::vec3 &v : *obj->getMeshByInd(i)->getTransformedVertexes()) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return false;
        }
    }
    return true;
}

} // namespace

StlLoader::StlLoader(QObject *parent) : QObject(parent) { }

bool StlLoader::fail(const char *func, const QString &logText, const QString &userText)
{
    qDebug().noquote() << func << logText;
    m_sError = userText;
    return false;
}

bool StlLoader::fail(const char *func, const char *text)
{
    return fail(func, QString::fromLatin1(text), tr(text));
}

void StlLoader::reportProgress(int value, int &last)
{
    if (value == last)
        return;
    last = value;
    emit progress(value);
    QCoreApplication::processEvents();
}

// Loading runs in the model loader's worker: a failed allocation must come
// back as a failed load, never as an exception out of the worker.
bool StlLoader::loadStlFile(printableObject *obj, const QString &fileName)
{
    try {
        return readStlFile(obj, fileName);
    } catch (const std::bad_alloc &) {
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Could not allocate memory for part."));
    }
}

bool StlLoader::saveStlFile(printableObject *obj, const QString &fileName, bool withSupports)
{
    try {
        return writeStlFile(obj, fileName, withSupports);
    } catch (const std::bad_alloc &) {
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Could not allocate memory to save the model."));
    }
}

bool StlLoader::readStlFile(printableObject *obj, const QString &fileName)
{
    m_sFileName = fileName;
    m_sError.clear();
    if (!obj)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("printableObject *obj is Null pointer"));
    m_pObj = obj;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Q_FUNC_INFO, fileName + " doesn't exist", tr("%1 doesn't exist").arg(fileName));

    const QByteArray head = file.read(30);
    const int zero = head.indexOf('\0');
    const QString start = QString::fromUtf8(zero < 0 ? head : head.left(zero)).trimmed().toLower();
    bool ok = start.startsWith(QLatin1String("solid")) ? loadAsciiStl(file) : loadBinaryStl(file);
    if (ok) {
        m_pObj->postProcessAfterLoad();
        // Every coordinate is a finite float, but their extent or centre can
        // still overflow: such a model cannot be placed or drawn.
        if (!placedFinite(m_pObj))
            ok = fail(Q_FUNC_INFO, QT_TR_NOOP("The model's coordinates are too large to place it"));
    }
    file.close();
    return ok;
}

bool StlLoader::loadBinaryStl(QFile &file)
{
    const char *func = Q_FUNC_INFO;
    mesh *target = m_pObj ? m_pObj->getLastMesh() : nullptr;
    if (!target)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("printableObject *obj is Null pointer"));
    if (!file.seek(0) || file.skip(kHeaderSize) != kHeaderSize)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to skip Header of binary STL"));

    uchar countBytes[4];
    quint32 count = 0;
    if (file.read(reinterpret_cast<char *>(countBytes), 4) == 4)
        count = qFromLittleEndian<quint32>(countBytes);
    if (count == 0 || count >= kMaxFacets)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Wrong file format"));

    // Size the mesh for what the file can hold, not for what the header
    // claims: a truncated or misread file must not demand gigabytes. A last
    // record that only lacks its two attribute bytes still counts.
    const qint64 body = std::max<qint64>(0, file.size() - (kHeaderSize + 4));
    const quint32 room = quint32(std::min<qint64>(count, (body + 2) / kRecordSize));
    if (!target->prepareFaceCount(int(room))) {
        m_sError = target->getErrorText();
        return false;
    }

    // Progress: p = (k + 1) * 100 / count changes when k + 1 reaches the next threshold.
    int last = 0;
    auto threshold = [count](int p) { return (qint64(p) * count + 99) / 100; };
    qint64 nextAt = threshold(1);

    std::vector<char> block(size_t(kBlockFacets) * kRecordSize);
    quint32 k = 0;
    float v[9];
    auto takeFacet = [&](const char *record) -> bool {
        quint32 bits[9];
        std::memcpy(bits, record + 12, sizeof bits);
        for (int i = 0; i < 9; ++i) {
            bits[i] = qFromLittleEndian(bits[i]);
            if (!finiteBits(bits[i]))
                return false;
        }
        std::memcpy(v, bits, sizeof v);
        target->addFace(v);
        ++k;
        if (qint64(k) >= nextAt) {
            const int p = int(qint64(k) * 100 / count);
            reportProgress(p, last);
            nextAt = threshold(p + 1);
        }
        return true;
    };
    auto badValue = [&]() {
        const QString log
            = QStringLiteral(
                  "Invalid coordinate (not a number or infinite) in facet %1 of binary STL")
                  .arg(k);
        return fail(
            func, log,
            tr("Invalid coordinate (not a number or infinite) in facet %1 of binary STL").arg(k));
    };

    while (k < count) {
        const qint64 want = qint64(std::min<quint32>(count - k, kBlockFacets)) * kRecordSize;
        qint64 got = file.read(block.data(), want);
        if (got < 0)
            got = 0;
        const qint64 whole = got / kRecordSize;
        for (qint64 r = 0; r < whole; ++r) {
            if (k >= room) // the file grew while being read
                return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the Normal of binary STL"));
            if (!takeFacet(block.data() + r * kRecordSize))
                return badValue();
        }
        if (got == want)
            continue;
        // The file ends inside facet k.
        const qint64 rest = got - whole * kRecordSize;
        if (rest < 12)
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the Normal of binary STL"));
        if (rest < 48)
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the Vertex of binary STL"));
        // Only the attribute bytes are missing.
        if (k >= room)
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the Normal of binary STL"));
        if (!takeFacet(block.data() + whole * kRecordSize))
            return badValue();
        if (k < count)
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the Normal of binary STL"));
    }
    return true;
}

bool StlLoader::loadAsciiStl(QFile &file)
{
    const char *func = Q_FUNC_INFO;
    mesh *target = m_pObj ? m_pObj->getLastMesh() : nullptr;
    if (!target)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("printableObject *obj is Null pointer"));

    auto badVertexLine = [&](VertexParse r, qint64 n) {
        if (r == VertexParse::WrongParts)
            return fail(func, QStringLiteral("Error at line %1").arg(n),
                        tr("Error at line %1").arg(n));
        return fail(func, QStringLiteral("Not a number at line %1").arg(n),
                    tr("Not a number at line %1").arg(n));
    };

    // Counting pass over the bytes: every codec a system locale uses here
    // keeps the ASCII letters and digits of an STL file as they are. Vertex
    // lines are checked here too, so a broken file fails at its first bad
    // line before the mesh is sized from its count (lines of a bare "vertex"
    // would otherwise demand several times the file's size).
    qint64 lines = 0, vertexLines = 0;
    std::string scratch;
    if (!file.seek(0))
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the file"));
    {
        LineScanner scan(file);
        std::string_view line;
        float xyz[3];
        while (scan.next(line)) {
            const std::string_view text = trimmed(line);
            if (isVertexLine(text)) {
                const VertexParse r = parseVertexLine(text, xyz, scratch);
                if (r != VertexParse::Ok)
                    return badVertexLine(r, lines);
                ++vertexLines;
            }
            ++lines;
        }
    }

    // No vertex line: maybe a wide encoding. Probe each codec on the first
    // eleven lines (of bounded length, so a binary file cannot stall us).
    QTextCodec *codec = nullptr;
    if (vertexLines == 0) {
        if (!file.seek(0))
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the file"));
        const QByteArray head = file.read(kProbeHeadBytes);
        const bool wholeFile = file.atEnd();
        QSet<QTextCodec *> tried;
        QTextStream stream(&file);
        for (const QByteArray &name : QTextCodec::availableCodecs()) {
            QTextCodec *candidate = QTextCodec::codecForName(name);
            // Aliases name the same codec, which would find the same; most
            // codecs are ruled out by decoding the head of the file once.
            if (!candidate || tried.contains(candidate))
                continue;
            tried.insert(candidate);
            if (!probeMayFindVertex(candidate, head, wholeFile))
                continue;
            stream.resetStatus();
            stream.setCodec(candidate);
            stream.seek(0);
            qint64 found = 0;
            for (int n = 0; !stream.atEnd() && (found > 0 || n <= 10); ++n) {
                const QString l = found > 0 ? stream.readLine() : stream.readLine(4096);
                if (l.contains(QLatin1String("vertex"), Qt::CaseInsensitive))
                    ++found;
            }
            if (found > 0) {
                codec = candidate;
                vertexLines = found;
                qDebug() << Q_FUNC_INFO << "codec" << name;
                break;
            }
        }
        if (!codec) {
            qDebug() << Q_FUNC_INFO << "wrong file format try to open as binary";
            return loadBinaryStl(file);
        }
    }

    if (vertexLines < 3)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("ASCII STL holds no complete triangle"));
    const qint64 faces = vertexLines / 3;
    if (faces >= qint64(kMaxFacets))
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Wrong file format"));
    if (!target->prepareFaceCount(int(faces))) {
        m_sError = target->getErrorText();
        return false;
    }

    int last = 0;
    qint64 n = 0, added = 0;
    float corners[9];
    int corner = 0;
    // One line: progress first, then a vertex line adds a corner.
    auto handle = [&](std::string_view raw) -> bool {
        const int p = lines > 0 ? int(std::min<qint64>(99, n * 100 / lines)) : 0;
        reportProgress(p, last);
        const std::string_view line = trimmed(raw);
        if (isVertexLine(line)) {
            const VertexParse r = parseVertexLine(line, corners + 3 * corner, scratch);
            if (r != VertexParse::Ok)
                return badVertexLine(r, n);
            if (++corner == 3) {
                corner = 0;
                if (added == faces) // the file grew since it was counted
                    return fail(func, QT_TR_NOOP("Wrong file format"));
                target->addFace(corners);
                ++added;
            }
        }
        ++n;
        return true;
    };

    if (!codec) {
        if (!file.seek(0))
            return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to read the file"));
        LineScanner scan(file);
        std::string_view line;
        while (scan.next(line)) {
            if (!handle(line))
                return false;
        }
    } else {
        QTextStream stream(&file);
        stream.setCodec(codec);
        stream.seek(0);
        while (!stream.atEnd()) {
            const QByteArray line = stream.readLine().toUtf8();
            if (!handle(std::string_view(line.constData(), size_t(line.size()))))
                return false;
        }
    }
    return true;
}

bool StlLoader::writeStlFile(printableObject *obj, const QString &fileName, bool withSupports)
{
    m_sFileName = fileName;
    m_sError.clear();
    if (!obj)
        return fail(Q_FUNC_INFO, QT_TR_NOOP("printableObject *obj is Null pointer"));
    m_pObj = obj;

    QVector<mesh *> meshes;
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        if (mesh *m = obj->getMeshByInd(i))
            meshes.append(m);
    }
    if (withSupports) {
        for (int i = 0; i < obj->getSupportCount(); ++i) {
            CSupportObject *column = obj->getSupportObjByInd(i);
            if (column && column->getMesh())
                meshes.append(column->getMesh());
        }
    }
    // The vertices in use, never more than the mesh holds.
    auto trianglesOf = [](mesh *m) {
        return std::max(0, std::min(m->getVertexCount(), m->getTransformedVertexes()->size())) / 3;
    };
    qint64 facets = 0;
    for (mesh *m : meshes)
        facets += trianglesOf(m);
    if (facets >= qint64(kMaxFacets))
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Too many facets for binary STL"));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Q_FUNC_INFO, fileName + " doesn't exist", tr("%1 doesn't exist").arg(fileName));

    const QByteArray header(kHeaderSize, '\0');
    if (file.write(header) != header.size()) {
        file.cancelWriting();
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to save the STL header"));
    }
    uchar countBytes[4];
    qToLittleEndian<quint32>(quint32(facets), countBytes);
    if (file.write(reinterpret_cast<const char *>(countBytes), 4) != 4) {
        file.cancelWriting();
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to save the number of facets of binary STL"));
    }

    std::vector<char> block(size_t(kBlockFacets) * kRecordSize, 0);
    int inBlock = 0;
    auto flush = [&]() {
        const qint64 bytes = qint64(inBlock) * kRecordSize;
        inBlock = 0;
        return file.write(block.data(), bytes) == bytes;
    };
    for (mesh *m : meshes) {
        const glm::vec3 *v = m->getTransformedVertexes()->constData();
        const int triangles = trianglesOf(m);
        for (int t = 0; t < triangles; ++t) {
            char *record = block.data() + size_t(inBlock) * kRecordSize;
            // Normal and attribute bytes stay zero.
            quint32 bits[9];
            std::memcpy(bits, &v[3 * t], sizeof bits);
            for (quint32 &b : bits)
                b = qToLittleEndian(b);
            std::memcpy(record + 12, bits, sizeof bits);
            if (++inBlock == kBlockFacets && !flush()) {
                file.cancelWriting();
                return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to save the Vertex of binary STL"));
            }
        }
    }
    if (inBlock > 0 && !flush()) {
        file.cancelWriting();
        return fail(Q_FUNC_INFO, QT_TR_NOOP("Failed to save the Vertex of binary STL"));
    }
    if (!file.commit()) {
        return fail(Q_FUNC_INFO,
                    QStringLiteral("Failed to save %1: %2").arg(fileName, file.errorString()),
                    tr("Failed to save %1: %2").arg(fileName, file.errorString()));
    }
    return true;
}
