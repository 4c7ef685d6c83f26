/*
 * Cuts blocks of G-code into lines and turns them into layers, each a list of paths with one
 * extrusion amount per point. feed() holds back a line that has no line feed yet; readLine() takes
 * the path type and the layer breaks from comments, indexes the words by letter and passes the
 * codes to handleG() and handleM(). Those change the running state (position, offsets, units, E
 * mode), which move() uses to add a point to m_path. closePath() moves m_path into m_layer, and
 * layerBreak() moves m_layer into m_layers. The order of calls is begin(), which the constructor
 * also runs, then feed() or read(), then finish() and takeLayers().
 */
#include "cgcodereader.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// The letters whose words the reader looks at.
const char kLetters[] = { 'E', 'G', 'M', 'P', 'S', 'T', 'X', 'Y', 'Z' };

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the range in place through the references; a range of nothing but blanks ends with b ==
// e, which the parsers reject as empty.
inline void trim(const char *&b, const char *&e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
}

inline bool contains(const char *line, int length, std::string_view what)
{
    return std::string_view(line, size_t(length)).find(what) != std::string_view::npos;
}

} // namespace

CGCodeReader::CGCodeReader(const GCodeReaderSettings &settings) : m_settings(settings)
{
    begin();
}

// On failure *value keeps what it had, so callers must look at the result first.
bool CGCodeReader::parseInt(const char *b, const char *e, int *value)
{
    trim(b, e);
    // std::from_chars takes a minus sign but no plus, so the plus is skipped by hand. The second
    // check keeps "+-5" from being read as -5.
    if (b < e && *b == '+') {
        ++b;
        if (b < e && (*b == '-' || *b == '+'))
            return false;
    }
    if (b == e)
        return false;
    int v = 0;
    auto r = std::from_chars(b, e, v, 10);
    // The number has to fill the whole word: for "92.1" the parse stops at the point and fails, so
    // G92.1 is not run as G92. Overflow comes back in r.ec.
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    *value = v;
    return true;
}

bool CGCodeReader::parseFloat(const char *b, const char *e, float *value)
{
    trim(b, e);
    if (b < e && *b == '+') {
        ++b;
        if (b < e && (*b == '-' || *b == '+'))
            return false;
    }
    if (b == e)
        return false;
    double v = 0.0;
    // Parsed as double first, so that a value too large for float can be recognised before the
    // narrowing cast. Unlike strtod, from_chars ignores the locale, so the decimal separator is a
    // point everywhere.
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    // "nan", "inf" and values beyond float range are not coordinates.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    *value = float(v);
    return true;
}

namespace {

// Calls `parse` on the word with every occurrence of its letter removed.
template<typename T, typename F> bool wordValue(const char *b, const char *e, T *value, F parse)
{
    // The word must hold at least its letter. "X1X2" gives "12"; a bare "X" leaves an empty range,
    // which the parser refuses. The usual word has no second letter and is parsed in place without
    // an allocation.
    const char letter = *b;
    ++b;
    if (!std::memchr(b, letter, size_t(e - b)))
        return parse(b, e, value);
    QByteArray stripped;
    stripped.reserve(int(e - b));
    for (const char *p = b; p < e; ++p)
        if (*p != letter)
            stripped.append(*p);
    return parse(stripped.constData(), stripped.constData() + stripped.size(), value);
}

// Finds the last word of the line that starts with `letter`.
bool lastWord(const char *line, int length, char letter, const char **wb, const char **we)
{
    const char *end = line + length;
    const char *p = line;
    bool found = false;
    // p may equal end after a trailing space; memchr then searches zero bytes, and wordEnd > p
    // keeps *p from being read past the line.
    while (p <= end) {
        const char *blank = static_cast<const char *>(std::memchr(p, ' ', size_t(end - p)));
        const char *wordEnd = blank ? blank : end;
        if (wordEnd > p && *p == letter) {
            *wb = p;
            *we = wordEnd;
            found = true;
        }
        if (!blank)
            break;
        p = blank + 1;
    }
    return found;
}

} // namespace

// Searches the line again on each call and does not stop at a semicolon, whereas readLine() cuts
// the comment off and indexes the words once.
bool CGCodeReader::wordInt(const char *line, int length, char letter, int *value)
{
    const char *b, *e;
    if (!lastWord(line, length, letter, &b, &e))
        return false;
    return wordValue(b, e, value, &CGCodeReader::parseInt);
}

bool CGCodeReader::wordFloat(const char *line, int length, char letter, float *value)
{
    const char *b, *e;
    if (!lastWord(line, length, letter, &b, &e))
        return false;
    return wordValue(b, e, value, &CGCodeReader::parseFloat);
}

bool CGCodeReader::intValue(const Word &w, int *value) const
{
    // A null begin means that the line has no word with this letter.
    return w.begin && wordValue(w.begin, w.end, value, &CGCodeReader::parseInt);
}

bool CGCodeReader::floatValue(const Word &w, float *value) const
{
    return w.begin && wordValue(w.begin, w.end, value, &CGCodeReader::parseFloat);
}

// The first point goes in at once, so points and extrusion start with equal length and are not
// empty. closePath() and layerBreak() rely on this when they read the last element.
GCodePath CGCodeReader::newPath(const glm::vec3 &point, float extrusion) const
{
    GCodePath path;
    path.moveType = m_moveType;
    path.pathType = m_pathType;
    path.tool = m_tool;
    path.height = m_settings.layerHeight;
    path.points.append(point);
    path.extrusion.append(extrusion);
    return path;
}

// The settings, stop flag, layer handler and layer limit survive a restart; only the reading state
// is reset.
void CGCodeReader::begin()
{
    m_layers.clear();
    m_carry.clear();
    m_lineTooLong = false;
    m_tooManyLayers = false;
    m_position = glm::vec3(0.0f);
    m_offset = glm::vec3(0.0f);
    m_lastE = 0.0f;
    m_cumulativeE = 0.0f;
    m_maxCumulativeE = 0.0f;
    m_tool = 0;
    m_flow = 1.0f;
    m_dwellMinutes = 0.0f;
    m_relativeE = false;
    m_unit = 1.0f;
    m_relativePosition = false;
    m_moveType = 0;
    m_pathType = 0;
    m_layerNumber = 0;
    // Must come after the resets above, because newPath() copies the current move type, path type
    // and tool.
    m_path = newPath(glm::vec3(0.0f), 0.0f);
    m_layer = GCodeLayer();
    m_layer.paths.append(m_path);
}

void CGCodeReader::appendToLine(const char *data, qint64 size)
{
    if (m_lineTooLong)
        return;
    // Added up as qint64, so a huge block cannot overflow the sum. Past the limit the bytes held
    // so far are freed and only the flag marks the line until its line feed comes.
    if (qint64(m_carry.size()) + size > kMaxLineLength) {
        m_lineTooLong = true;
        QByteArray().swap(m_carry);
        return;
    }
    m_carry.append(data, int(size));
}

void CGCodeReader::readHeldLine()
{
    if (m_lineTooLong)
        qDebug() << Q_FUNC_INFO << "skipped a line longer than" << kMaxLineLength << "bytes";
    else
        readLine(m_carry.constData(), m_carry.size());
    m_lineTooLong = false;
    m_carry.clear();
}

void CGCodeReader::release()
{
    QVector<GCodeLayer>().swap(m_layers);
    QByteArray().swap(m_carry);
    m_path = GCodePath();
    m_layer = GCodeLayer();
}

void CGCodeReader::feed(const char *data, qint64 size)
{
    const char *p = data;
    const char *end = data + size;
    // The flag is tested too, since an overlong line leaves m_carry empty while its rest is still
    // to be skipped.
    if (!m_carry.isEmpty() || m_lineTooLong) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        appendToLine(p, (nl ? nl : end) - p);
        if (!nl || isStopped())
            return;
        readHeldLine();
        p = nl + 1;
    }
    while (p < end) {
        if (isStopped())
            return;
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl) {
            appendToLine(p, end - p);
            return;
        }
        // Compared before the cast to int, as one block may hold a line longer than an int can
        // count.
        if (nl - p > kMaxLineLength)
            qDebug() << Q_FUNC_INFO << "skipped a line longer than" << kMaxLineLength << "bytes";
        else
            readLine(p, int(nl - p));
        p = nl + 1;
    }
}

void CGCodeReader::read(QIODevice *device)
{
    // Large blocks keep the read fast on files of hundreds of MB.
    const qint64 blockSize = 4 * 1024 * 1024;
    QByteArray block(int(blockSize), Qt::Uninitialized);
    while (!isStopped()) {
        // Zero and a negative result (a read error) end the loop alike.
        const qint64 got = device->read(block.data(), blockSize);
        if (got <= 0)
            break;
        feed(block.constData(), got);
    }
}

void CGCodeReader::readLine(const char *line, int length)
{
    if (length > kMaxLineLength) {
        qDebug() << Q_FUNC_INFO << "skipped a line longer than" << kMaxLineLength << "bytes";
        return;
    }
    // Text mode reading: a CR before the LF is not part of the line.
    if (length > 0 && line[length - 1] == '\r')
        --length;

    static constexpr std::string_view typeTag(";TYPE:");
    if (length >= int(typeTag.size()) && std::memcmp(line, typeTag.data(), typeTag.size()) == 0) {
        line += typeTag.size();
        length -= int(typeTag.size());
        // The tests are not exclusive and the last match wins: a name with both FILL and SUPPORT
        // gets 4. A name that matches none keeps the previous type.
        if (contains(line, length, "WALL-OUTER"))
            m_pathType = 1;
        if (contains(line, length, "WALL-INNER"))
            m_pathType = 2;
        if (contains(line, length, "FILL"))
            m_pathType = 3;
        if (contains(line, length, "SUPPORT"))
            m_pathType = 4;
        if (contains(line, length, "SKIRT"))
            m_pathType = 5;
    }
    if (length > 0 && line[0] == ';') {
        ++line;
        --length;
        if (contains(line, length, "fill"))
            m_pathType = 3;
        if (contains(line, length, "perimeter"))
            m_pathType = 2;
        if (contains(line, length, "skirt"))
            m_pathType = 5;
        // The number after "LAYER:" is not read; layers are numbered by counting these comments.
        if (contains(line, length, "LAYER:"))
            layerBreak();
    }
    // Keeps words in a trailing comment from replacing real ones: "G1 X5 ; X9" moves to 5.
    if (const void *semicolon = std::memchr(line, ';', size_t(length)))
        length = int(static_cast<const char *>(semicolon) - line);

    // Just the letters that are looked up get cleared. A handler that needs another letter must
    // add it to kLetters, or it may follow a pointer into an earlier line whose memory is gone.
    for (char c : kLetters)
        m_words[c - 'A'] = Word();
    const char *end = line + length;
    const char *p = line;
    while (p < end) {
        const char *blank = static_cast<const char *>(std::memchr(p, ' ', size_t(end - p)));
        const char *wordEnd = blank ? blank : end;
        // Words need a space between them: "G1X5" is stored as one G word, which then fails to
        // parse as an integer.
        if (wordEnd > p && *p >= 'A' && *p <= 'Z')
            m_words[*p - 'A'] = Word { p, wordEnd };
        if (!blank)
            break;
        p = blank + 1;
    }

    int value = 0;
    // Runs before the G or M code, so a move on the same line already uses the new tool's offset.
    if (intValue(m_words['T' - 'A'], &value))
        changeTool(value);
    if (intValue(m_words['G' - 'A'], &value))
        handleG(value);
    else if (intValue(m_words['M' - 'A'], &value))
        handleM(value);
}

float CGCodeReader::toolOffsetX(int tool) const
{
    return tool >= 1 && tool <= 3 ? m_settings.extruderOffsetX[tool - 1] : 0.0f;
}

float CGCodeReader::toolOffsetY(int tool) const
{
    return tool >= 1 && tool <= 3 ? m_settings.extruderOffsetY[tool - 1] : 0.0f;
}

// Swaps only the tool's share of m_offset, so an offset set by G92 outlives the change.
void CGCodeReader::changeTool(int tool)
{
    if (m_tool > 0) {
        m_offset.x -= toolOffsetX(m_tool);
        m_offset.y -= toolOffsetY(m_tool);
    }
    m_tool = tool;
    if (tool > 0) {
        m_offset.x += toolOffsetX(tool);
        m_offset.y += toolOffsetY(tool);
    }
}

void CGCodeReader::handleG(int code)
{
    float v = 0.0f;
    const auto setOffset = [](float *offset, float value) {
        if (std::isfinite(value))
            *offset = value;
    };
    switch (code) {
    case 0:
    case 1:
        move();
        break;
    case 4:
        // S counts seconds and P milliseconds, both added up in minutes: "G4 P3000" adds 0.05.
        if (floatValue(m_words['S' - 'A'], &v))
            m_dwellMinutes += v / 60.0f;
        if (floatValue(m_words['P' - 'A'], &v))
            m_dwellMinutes += v / 60.0f / 1000.0f;
        break;
    case 10:
    case 11:
        break;
    case 20:
        m_unit = 25.4f;
        break;
    case 21:
        m_unit = 1.0f;
        break;
    case 28:
        m_position = glm::vec3(0.0f);
        break;
    case 90:
        m_relativePosition = false;
        break;
    case 91:
        m_relativePosition = true;
        break;
    case 92:
        // Offsets live in file coordinates: the position named here is where
        // the head is now, so the next move to it stays in place.
        if (floatValue(m_words['E' - 'A'], &v))
            m_lastE = v;
        // Solves the absolute formula of move() for the offset. With position 10, half width 100
        // and "G92 X0" the offset becomes 110, and a later X0 gives 0 + 110 - 100 = 10 again.
        if (floatValue(m_words['X' - 'A'], &v))
            setOffset(&m_offset.x, m_position.x + float(m_settings.halfWidth) - v * m_unit);
        if (floatValue(m_words['Y' - 'A'], &v))
            setOffset(&m_offset.y, m_position.y + float(m_settings.halfDepth) - v * m_unit);
        if (floatValue(m_words['Z' - 'A'], &v))
            setOffset(&m_offset.z, m_position.z - v * m_unit);
        break;
    default:
        qDebug() << Q_FUNC_INFO << "Unknown G code:" << code;
        break;
    }
}

void CGCodeReader::handleM(int code)
{
    float v = 0.0f;
    switch (code) {
    case 82:
        m_relativeE = false;
        break;
    case 83:
        m_relativeE = true;
        break;
    case 221:
        if (floatValue(m_words['S' - 'A'], &v))
            m_flow = v / 100.0f;
        break;
    // Known codes that do not affect the paths are listed so that they are not logged as unknown.
    case 0:
    case 1:
    case 80:
    case 81:
    case 84:
    case 92:
    case 101:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 109:
    case 110:
    case 113:
    case 117:
    case 140:
    case 190:
        break;
    default:
        qDebug() << Q_FUNC_INFO << "Unknown M code:" << code;
        break;
    }
}

void CGCodeReader::move()
{
    float x = 0.0f, y = 0.0f, z = 0.0f, e = 0.0f;
    const bool hasX = floatValue(m_words['X' - 'A'], &x);
    const bool hasY = floatValue(m_words['Y' - 'A'], &y);
    const bool hasZ = floatValue(m_words['Z' - 'A'], &z);
    const bool hasE = floatValue(m_words['E' - 'A'], &e);

    // Words are finite, but inches, offsets and relative moves can still
    // carry a position past the float range: such a coordinate is not moved
    // to, so no infinity or NaN reaches the meshes.
    const auto place = [](float *coord, float value) {
        if (std::isfinite(value))
            *coord = value;
    };
    // Absolute words get the offset and are shifted by half the bed: with half width 100 and no
    // offset, X150 lands at 50. Relative words skip both, as m_position already includes them.
    if (!m_relativePosition) {
        if (hasX)
            place(&m_position.x, x * m_unit + m_offset.x - float(m_settings.halfWidth));
        if (hasY)
            place(&m_position.y, y * m_unit + m_offset.y - float(m_settings.halfDepth));
        if (hasZ)
            place(&m_position.z, z * m_unit + m_offset.z);
    } else {
        if (hasX)
            place(&m_position.x, m_position.x + x * m_unit);
        if (hasY)
            place(&m_position.y, m_position.y + y * m_unit);
        if (hasZ)
            place(&m_position.z, m_position.z + z * m_unit);
    }

    m_moveType = 0;
    float amount = 0.0f;
    if (hasE) {
        // In absolute mode the amount is the difference to the last E: 7 after 5 gives 2, and 4
        // after 5 gives -1, a retraction.
        amount = m_relativeE ? e : e - m_lastE;
        // Likewise an amount beyond the float range counts as no E word.
        if (!std::isfinite(amount) || !std::isfinite(m_lastE + amount)
            || !std::isfinite(amount * m_flow))
            amount = 0.0f;
        if (amount > 0.0f)
            m_moveType = 1;
        else if (amount < 0.0f)
            m_moveType = 2;
        // G92 resets m_lastE but not this sum, so the total runs on across resets. The maximum
        // ignores retractions: 10, then -2, then +2 leaves it at 10.
        m_cumulativeE += amount;
        m_lastE += amount;
        if (m_cumulativeE > m_maxCumulativeE)
            m_maxCumulativeE = m_cumulativeE;
    }

    // A path holds one move type and one path type, so it is closed before the new point is added.
    // The next path starts at the old end point, which leaves no gap.
    if (m_path.moveType != m_moveType || m_path.pathType != m_pathType)
        closePath();
    m_path.points.append(m_position);
    m_path.extrusion.append(amount * m_flow);
}

void CGCodeReader::closePath()
{
    // Both values must be copied before m_path is moved from below.
    const glm::vec3 lastPoint = m_path.points.last();
    const float lastExtrusion = m_path.extrusion.last();
    QVector<GCodePath> &paths = m_layer.paths;
    paths.append(std::move(m_path));
    // A path that never got a second point draws nothing.
    if (paths.size() >= 2 && paths[paths.size() - 2].points.size() < 2)
        paths.remove(paths.size() - 2);
    m_path = newPath(lastPoint, lastExtrusion);
}

void CGCodeReader::layerBreak()
{
    // Setting the flag makes isStopped() true, which ends feed() and read() and makes a later
    // finish() return false.
    if (m_layers.size() >= m_layerLimit) {
        qDebug() << Q_FUNC_INFO << "more than" << m_layerLimit << "layers";
        m_tooManyLayers = true;
        return;
    }
    const glm::vec3 lastPoint = m_path.points.last();
    const float lastExtrusion = m_path.extrusion.last();
    m_layer.paths.append(std::move(m_path));
    const int closed = m_layer.number;
    m_layers.append(std::move(m_layer));
    // Called once the layer is stored, so the handler can already fetch it with takeLastLayer().
    // Layer 0, which holds what comes before the first layer comment, is not reported.
    if (m_layerClosed && closed >= 1)
        m_layerClosed(closed);
    ++m_layerNumber;

    m_position = lastPoint;
    m_path = newPath(lastPoint, lastExtrusion);
    m_layer = GCodeLayer();
    m_layer.number = m_layerNumber;
    m_layer.paths.append(m_path);
}

bool CGCodeReader::finish()
{
    if (isStopped())
        return false;
    if (!m_carry.isEmpty() || m_lineTooLong)
        readHeldLine();
    m_layer.paths.append(std::move(m_path));
    m_layers.append(std::move(m_layer));
    // The list has at least the layer just added, so a file without layer comments ends up empty.
    // This counts on layer 0 still being first, so takeLayers() must not be called before
    // finish().
    m_layers.removeFirst();
    // Leave a consistent state behind should more lines arrive.
    m_path = newPath(m_position, 0.0f);
    m_layer = GCodeLayer();
    return true;
}

QVector<GCodeLayer> CGCodeReader::takeLayers()
{
    QVector<GCodeLayer> layers;
    layers.swap(m_layers);
    return layers;
}

GCodeLayer CGCodeReader::takeLastLayer()
{
    GCodeLayer layer;
    // last() needs a non-empty list; with nothing stored the caller gets a default layer.
    if (m_layers.isEmpty())
        return layer;
    GCodeLayer &last = m_layers.last();
    layer.number = last.number;
    layer.paths.swap(last.paths);
    return layer;
}

int CGCodeReader::segmentBound(qint64 bytes)
{
    // The last line may lack its line feed; one more for good measure.
    const qint64 bound = std::max<qint64>(0, bytes) / 6 + 2;
    return int(std::min<qint64>(bound, std::numeric_limits<int>::max()));
}

int CGCodeReader::pathCount(const QVector<GCodeLayer> &layers, const std::atomic<bool> *stop)
{
    qint64 count = 0;
    for (const GCodeLayer &layer : layers) {
        for (const GCodePath &path : layer.paths) {
            if (stop && stop->load(std::memory_order_relaxed))
                return -1;
            // A path with a single point adds 0, so the one-point starters left in a layer do not
            // count.
            if (path.pathType != 0 && path.moveType != 0)
                count += path.points.size() - 1;
        }
    }
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}
