#include "stlloader.h"

#include "csupportobject.h"
#include "mesh.h"
#include "printableobject.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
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
#include <string_view>
#include <vector>

namespace {

// Counts at or above this would overflow the vertex arrays (3 vertices per facet).
constexpr quint32 kMaxFacets = 715827881u;
// The most facets a mesh takes: its arrays of vectors stay below INT_MAX
// bytes, as mesh::prepareFaceCount demands.
constexpr qint64 kMaxLoadFacets
    = (std::numeric_limits<int>::max() - 64) / qint64(sizeof(glm::vec3)) / 3;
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

// A decimal number in the C locale: optional sign, digits with an optional
// point, optional exponent. No "inf", "nan" or hexadecimal forms.
bool parseFloat(std::string_view s, float &out)
{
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

enum class Word { Other, Vertex, Open, Close };

// Whether the trimmed line t begins with the lower-case keyword `key` as a
// whole word, in any case.
inline bool keyword(std::string_view t, std::string_view key)
{
    if (t.size() < key.size() || (t.size() > key.size() && !isSpace(t[key.size()])))
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (lower(t[i]) != key[i])
            return false;
    }
    return true;
}

// What the first word of a trimmed line makes of it. Only the first word
// counts: a solid name or a comment may hold any keyword.
Word firstWord(std::string_view t)
{
    if (t.empty())
        return Word::Other;
    switch (lower(t[0])) {
    case 'v':
        return keyword(t, "vertex") ? Word::Vertex : Word::Other;
    case 'f':
        return keyword(t, "facet") ? Word::Open : Word::Other;
    case 'o':
        return keyword(t, "outer") ? Word::Open : Word::Other;
    case 'e':
        return keyword(t, "endloop") || keyword(t, "endfacet") ? Word::Close : Word::Other;
    default:
        return Word::Other;
    }
}

enum class TextError { None, Numbers, NotANumber, TooLong, FacetVertices, Changed, Read };

// The three numbers after "vertex" in a trimmed vertex line; any white space separates them.
TextError vertexNumbers(std::string_view t, float *xyz)
{
    std::string_view parts[3];
    int count = 0;
    size_t i = 6;
    for (;;) {
        while (i < t.size() && isSpace(t[i]))
            ++i;
        if (i == t.size())
            break;
        const size_t from = i;
        while (i < t.size() && !isSpace(t[i]))
            ++i;
        if (count == 3)
            return TextError::Numbers;
        parts[count++] = t.substr(from, i - from);
    }
    if (count != 3)
        return TextError::Numbers;
    for (int k = 0; k < 3; ++k) {
        if (!parseFloat(parts[k], xyz[k]))
            return TextError::NotANumber;
    }
    return TextError::None;
}

// Groups the vertex lines of STL text into facets. A facet opens with
// "facet" or "outer loop" and closes with "endloop" or "endfacet"; vertex
// lines outside such a group make one facet of every three. A facet of other
// than three vertices stops the read: taking its neighbours' corners would
// build triangles the file never had. With a target mesh the facets are
// added to it, at most `room` of them.
class AsciiFacets
{
public:
    AsciiFacets(mesh *target = nullptr, qint64 room = 0) : m_target(target), m_room(room) { }

    // The next line of the text; false once an error stopped the read.
    bool line(std::string_view raw, bool cut)
    {
        ++m_lines;
        const std::string_view t = trimmed(raw);
        switch (firstWord(t)) {
        case Word::Other:
            return true;
        case Word::Vertex: {
            ++m_vertexLines;
            // A line longer than the reader's buffer was cut: its numbers are not all here.
            if (cut)
                return stop(TextError::TooLong, m_lines);
            float spare[3];
            const TextError e = vertexNumbers(t, m_corners < 3 ? m_xyz + 3 * m_corners : spare);
            if (e != TextError::None)
                return stop(e, m_lines);
            ++m_corners;
            return m_inGroup || m_corners < 3 || closeFacet();
        }
        case Word::Open:
            m_inGroup = true;
            return endGroup();
        case Word::Close:
            m_inGroup = false;
            return endGroup();
        }
        return true;
    }
    // The end of the text closes the last facet.
    bool finish() { return endGroup(); }
    bool stop(TextError e, qint64 where, qint64 count = 0)
    {
        m_error = e;
        m_where = where;
        m_count = count;
        return false;
    }

    qint64 lines() const { return m_lines; }
    qint64 vertexLines() const { return m_vertexLines; }
    qint64 facets() const { return m_facets; }
    TextError error() const { return m_error; }
    // The line (or, for a facet's vertex count, the facet) the error is in, from 1.
    qint64 where() const { return m_where; }
    qint64 count() const { return m_count; }

private:
    bool endGroup()
    {
        if (m_corners == 3)
            return closeFacet();
        if (m_corners != 0)
            return stop(TextError::FacetVertices, m_facets + 1, m_corners);
        return true;
    }
    bool closeFacet()
    {
        m_corners = 0;
        if (m_target) {
            if (m_facets == m_room)
                return stop(TextError::Changed, m_lines);
            m_target->addFace(m_xyz);
        }
        ++m_facets;
        return true;
    }

    mesh *m_target;
    qint64 m_room;
    qint64 m_lines = 0, m_vertexLines = 0, m_facets = 0;
    qint64 m_corners = 0; // vertex lines of the open facet
    bool m_inGroup = false;
    float m_xyz[9] = {};
    TextError m_error = TextError::None;
    qint64 m_where = 0, m_count = 0;
};

// A byte-order mark and the encoding it names. The codec is null for UTF-8
// and for text without a mark: the reader takes those byte by byte, as the
// keywords and numbers of STL are ASCII in every 8-bit encoding.
struct TextMark
{
    QTextCodec *codec = nullptr;
    int size = 0;
};

TextMark textMark(const QByteArray &head)
{
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const int n = head.size();
    auto wide = [](const char *name, int size) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        return codec ? TextMark { codec, size } : TextMark {};
    };
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return { nullptr, 3 };
    // UTF-32 first: its little-endian mark begins like that of UTF-16.
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
        return wide("UTF-32LE", 4);
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        return wide("UTF-32BE", 4);
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return wide("UTF-16LE", 2);
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return wide("UTF-16BE", 2);
    return {};
}

// Whether the file's text, after any byte-order mark, begins with "solid".
// Without a wide mark the first 30 bytes up to a zero byte are looked at.
bool startsWithSolid(const QByteArray &head)
{
    const TextMark mark = textMark(head);
    QString start;
    if (mark.codec) {
        start = mark.codec->toUnicode(head.mid(mark.size));
    } else {
        const QByteArray bytes = head.mid(mark.size, 30);
        const int zero = bytes.indexOf('\0');
        start = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    }
    return start.trimmed().startsWith(QLatin1String("solid"), Qt::CaseInsensitive);
}

// Whether the file is exactly as long as a binary STL with its header's facet count.
bool binarySized(QFile &file)
{
    const qint64 size = file.size();
    uchar b[4];
    if (size < kHeaderSize + 4 || !file.seek(kHeaderSize)
        || file.read(reinterpret_cast<char *>(b), 4) != 4)
        return false;
    const quint32 count = qFromLittleEndian<quint32>(b);
    return count > 0 && size == kHeaderSize + 4 + qint64(count) * kRecordSize;
}

// The text of a device: its bytes as they are, or decoded to UTF-8.
class TextSource
{
public:
    TextSource(QIODevice &dev, QTextCodec *codec) : m_dev(dev)
    {
        if (codec)
            m_decoder.reset(codec->makeDecoder());
    }

    // Up to `room` bytes of text; 0 at the end.
    qint64 read(char *to, qint64 room)
    {
        if (!m_decoder)
            return take(m_dev.read(to, room));
        while (m_at == m_text.size()) {
            QByteArray raw(1 << 20, Qt::Uninitialized);
            const qint64 got = take(m_dev.read(raw.data(), raw.size()));
            if (got == 0)
                return 0;
            raw.truncate(int(got));
            m_text = m_decoder->toUnicode(raw).toUtf8();
            m_at = 0;
        }
        const int n = int(std::min<qint64>(room, m_text.size() - m_at));
        std::memcpy(to, m_text.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    bool failed() const { return m_failed; }

private:
    qint64 take(qint64 got)
    {
        if (got >= 0)
            return got;
        m_failed = true;
        return 0;
    }

    QIODevice &m_dev;
    std::unique_ptr<QTextDecoder> m_decoder;
    QByteArray m_text;
    int m_at = 0;
    bool m_failed = false;
};

// Hands out the lines of a text without their '\n', reading large blocks.
// A line longer than the buffer is cut at the buffer's length (and said to
// be cut) and the rest of it is skipped: no STL line is anywhere near that long.
class LineScanner
{
public:
    // `textBytes` bounds the text's length: a smaller file needs no larger buffer.
    LineScanner(TextSource &src, qint64 textBytes)
        : m_src(src), m_buf(size_t(std::clamp<qint64>(textBytes + 1, 4096, qint64(4) << 20)))
    { }

    bool next(std::string_view &line, bool &cut)
    {
        cut = false;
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
                m_skipRest = cut = true;
                return true;
            }
            fill();
        }
    }

private:
    void fill()
    {
        const qint64 got = m_src.read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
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

    TextSource &m_src;
    std::vector<char> m_buf;
    size_t m_beg = 0, m_end = 0;
    bool m_eof = false;
    bool m_skipRest = false;
};

bool isVertexLine(const QString &line)
{
    const QStringView t = QStringView(line).trimmed();
    return t.startsWith(QLatin1String("vertex"), Qt::CaseInsensitive)
        && (t.size() == 6 || t.at(6).isSpace());
}

// The codec probe reads eleven lines of at most this many characters.
constexpr int kProbeLines = 11;
constexpr int kProbeLineChars = 4096;
// Enough of the file's head to decode those lines in any usual encoding.
constexpr qint64 kProbeHeadBytes = 128 * 1024;

// False when probing the file with `codec` surely finds no vertex line in
// its first eleven lines: the text those lines can span, decoded from the
// head of the file, holds no "vertex" at all.
bool probeMayFindVertex(QTextCodec *codec, const QByteArray &head, bool wholeFile)
{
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

// Text without a mark whose bytes hold no vertex line may be in a wide
// encoding: the first codec whose first eleven lines (of bounded length, so
// a binary file cannot stall us) hold a vertex line, or null.
QTextCodec *probeCodec(QFile &file)
{
    if (!file.seek(0))
        return nullptr;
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
        for (int n = 0; n < kProbeLines && !stream.atEnd(); ++n) {
            if (isVertexLine(stream.readLine(kProbeLineChars)))
                return candidate;
        }
    }
    return nullptr;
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

template<typename... Args>
bool StlLoader::failWith(const char *func, const char *text, const Args &...args)
{
    QString log = QString::fromLatin1(text);
    QString user = tr(text);
    ((log = log.arg(args), user = user.arg(args)), ...);
    return fail(func, log, user);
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
    QString refused;
    QString systemError;
    if (!RegularFile::open(file, &refused, &systemError)) {
        if (!refused.isEmpty())
            return fail(Q_FUNC_INFO, refused, refused);
        if (!QFileInfo::exists(fileName))
            return fail(Q_FUNC_INFO, fileName + " doesn't exist",
                        tr("%1 doesn't exist").arg(fileName));
        // There, but not for us (permissions, an unreadable mount).
        const QString text = tr("%1 cannot be read: %2").arg(fileName, systemError);
        return fail(Q_FUNC_INFO, text, text);
    }

    bool ok = startsWithSolid(file.read(128)) ? loadAsciiStl(file) : loadBinaryStl(file);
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
        return fail(func, QT_TR_NOOP("printableObject *obj is Null pointer"));
    if (!file.seek(0) || file.skip(kHeaderSize) != kHeaderSize)
        return fail(func,
                    QStringLiteral("Failed to skip Header of binary STL: "
                                   "The file is too short to be an STL model"),
                    tr("The file is too short to be an STL model"));

    uchar countBytes[4];
    if (file.read(reinterpret_cast<char *>(countBytes), 4) != 4)
        return fail(func,
                    QStringLiteral("Wrong file format: "
                                   "The file is too short to be an STL model"),
                    tr("The file is too short to be an STL model"));
    const quint32 count = qFromLittleEndian<quint32>(countBytes);
    // An empty model is no format error: say what the file holds.
    if (count == 0)
        return fail(func, QT_TR_NOOP("The file holds no facets: its facet count is 0"));
    if (count >= kMaxFacets)
        return fail(func, QT_TR_NOOP("Wrong file format"));

    auto endsEarly = [&](qint64 held) {
        return failWith(func, QT_TR_NOOP("The file ends after %1 of %2 facets"), held, count);
    };
    // A cut-short file is refused before the mesh is sized for what its
    // header claims. A last record that only lacks its two attribute bytes
    // still counts.
    const qint64 body = std::max<qint64>(0, file.size() - (kHeaderSize + 4));
    const qint64 held = std::min<qint64>(count, (body + 2) / kRecordSize);
    if (held < count)
        return endsEarly(held);
    if (count > kMaxLoadFacets)
        return failWith(func, QT_TR_NOOP("The model has %1 facets; at most %2 can be loaded"),
                        count, kMaxLoadFacets);
    if (!target->prepareFaceCount(int(count))) {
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
                return failWith(
                    func,
                    QT_TR_NOOP("Invalid coordinate (not a number or infinite) in facet %1 of "
                               "binary STL"),
                    k + 1);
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

    while (k < count) {
        const qint64 want = qint64(std::min<quint32>(count - k, kBlockFacets)) * kRecordSize;
        const qint64 got = std::max<qint64>(0, file.read(block.data(), want));
        const qint64 whole = got / kRecordSize;
        for (qint64 r = 0; r < whole; ++r) {
            if (!takeFacet(block.data() + r * kRecordSize))
                return false;
        }
        if (got == want)
            continue;
        // The file is shorter now than when it was measured, or only the
        // last record's attribute bytes are missing.
        if (got - whole * kRecordSize >= kRecordSize - 2 && k + 1 == count
            && !takeFacet(block.data() + whole * kRecordSize))
            return false;
        if (k < count)
            return endsEarly(k);
    }
    return true;
}

bool StlLoader::loadAsciiStl(QFile &file)
{
    const char *func = Q_FUNC_INFO;
    mesh *target = m_pObj ? m_pObj->getLastMesh() : nullptr;
    if (!target)
        return fail(func, QT_TR_NOOP("printableObject *obj is Null pointer"));
    if (!file.seek(0))
        return fail(func, QT_TR_NOOP("Failed to read the file"));
    const TextMark mark = textMark(file.read(4));
    QTextCodec *codec = mark.codec;

    // One pass over the text's lines, from the start; with progress when the
    // number of lines is known.
    auto pass = [&](AsciiFacets &facets, qint64 progressLines) {
        if (!file.seek(mark.size)) {
            facets.stop(TextError::Read, 0);
            return;
        }
        TextSource source(file, codec);
        // Decoded to UTF-8, no byte of any encoding becomes more than three.
        LineScanner lines(source, (file.size() - mark.size) * (codec ? 3 : 1));
        std::string_view line;
        bool cut = false;
        int last = 0;
        while (lines.next(line, cut)) {
            if (progressLines > 0)
                reportProgress(int(std::min<qint64>(99, facets.lines() * 100 / progressLines)),
                               last);
            if (!facets.line(line, cut))
                return;
        }
        if (source.failed())
            facets.stop(TextError::Read, 0);
        else
            facets.finish();
    };
    auto refuse = [&](const AsciiFacets &f) {
        switch (f.error()) {
        case TextError::Numbers:
            return failWith(func, QT_TR_NOOP("Error at line %1: a vertex needs three numbers"),
                            f.where());
        case TextError::NotANumber:
            return failWith(func, QT_TR_NOOP("Not a number at line %1"), f.where());
        case TextError::TooLong:
            return failWith(func, QT_TR_NOOP("Line %1 is too long"), f.where());
        case TextError::FacetVertices:
            return failWith(func, QT_TR_NOOP("Facet %1 has %2 vertices"), f.where(), f.count());
        case TextError::Changed:
            return fail(func, QT_TR_NOOP("The file changed while it was read"));
        case TextError::Read:
        case TextError::None:
            break;
        }
        return fail(func, QT_TR_NOOP("Failed to read the file"));
    };
    auto asBinary = [&]() {
        qDebug() << func << "wrong file format try to open as binary";
        return loadBinaryStl(file);
    };

    // Counting pass: every line is checked before the mesh is sized, so a
    // broken file allocates nothing.
    AsciiFacets counted;
    pass(counted, 0);
    if (counted.error() == TextError::None && counted.vertexLines() == 0) {
        // Not STL text: a binary file whose header begins with "solid", or
        // text in a wide encoding without a mark.
        if (mark.size == 0 && !binarySized(file) && (codec = probeCodec(file))) {
            qDebug() << func << "codec" << codec->name();
            counted = AsciiFacets();
            pass(counted, 0);
        }
        // The probe reads long lines in pieces: what it took for a vertex
        // line may lie inside one.
        if (counted.error() == TextError::None && counted.vertexLines() == 0)
            return asBinary();
    }
    if (counted.error() != TextError::None) {
        // A binary file whose header begins with "solid" is no text, whatever
        // lines its bytes happen to make.
        if (counted.error() != TextError::Read && binarySized(file))
            return asBinary();
        return refuse(counted);
    }

    const qint64 facets = counted.facets();
    if (facets > kMaxLoadFacets)
        return failWith(func, QT_TR_NOOP("The model has %1 facets; at most %2 can be loaded"),
                        facets, kMaxLoadFacets);
    if (!target->prepareFaceCount(int(facets))) {
        m_sError = target->getErrorText();
        return false;
    }
    AsciiFacets filled(target, facets);
    pass(filled, counted.lines());
    if (filled.error() == TextError::None && filled.facets() != facets)
        filled.stop(TextError::Changed, 0);
    if (filled.error() != TextError::None)
        return refuse(filled);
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
    if (!file.open(QIODevice::WriteOnly)) {
        const QString text = tr("%1 cannot be written: %2").arg(fileName, file.errorString());
        return fail(Q_FUNC_INFO, text, text);
    }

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
