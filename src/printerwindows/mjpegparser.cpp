/*
 * Cuts a growing buffer into multipart parts with a small state machine: find a delimiter line,
 * read the headers, take the body, then search again. append() adds bytes and next() moves m_pos
 * past what it has used. When a line or body is incomplete, next() answers NeedMore and a later
 * call resumes in the same stage. A failure, or the closing boundary, is final until reset().
 */
#include "mjpegparser.h"

#include <QList>

// The value keeps its case because boundaries are compared byte for byte:
// multipart/x-mixed-replace; boundary="Frame" gives Frame.
QByteArray CMjpegParser::boundaryFromContentType(const QByteArray &contentType)
{
    const QList<QByteArray> fields = contentType.split(';');
    if (!fields.value(0).trimmed().toLower().startsWith("multipart/"))
        return QByteArray();
    for (int i = 1; i < fields.size(); ++i) {
        const QByteArray field = fields.at(i).trimmed();
        const int eq = field.indexOf('=');
        if (eq <= 0 || field.left(eq).trimmed().toLower() != "boundary")
            continue;
        QByteArray value = field.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

void CMjpegParser::reset()
{
    *this = CMjpegParser();
}

void CMjpegParser::setBoundary(const QByteArray &boundary)
{
    m_boundary = boundary;
    m_delimiter.clear();
}

void CMjpegParser::append(const QByteArray &data)
{
    if (m_stage == Failed)
        return;
    // Used bytes are dropped here; m_searchFrom indexes the same buffer and has to move with them.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_searchFrom = qMax(0, m_searchFrom - m_pos);
        m_pos = 0;
    }
    m_buffer += data;
}

CMjpegParser::Result CMjpegParser::fail(Result result)
{
    m_stage = Failed;
    m_failure = result;
    m_buffer = QByteArray();
    m_pos = 0;
    return result;
}

bool CMjpegParser::takeLine(QByteArray *line)
{
    const int nl = m_buffer.indexOf('\n', m_pos);
    if (nl < 0)
        return false;
    *line = m_buffer.mid(m_pos, nl - m_pos);
    if (line->endsWith('\r'))
        line->chop(1);
    // The line end counts too, so a flood of empty lines still reaches MaxHeaderBytes.
    m_skipped += nl + 1 - m_pos;
    m_pos = nl + 1;
    return true;
}

bool CMjpegParser::isDelimiter(const QByteArray &line)
{
    // Once one form has matched, only that exact line counts: if --x was accepted for the boundary
    // --x, ----x no longer matches.
    if (!m_delimiter.isEmpty())
        return line == m_delimiter;
    // Some servers put the leading dashes into the boundary they announce.
    if (line == "--" + m_boundary || (m_boundary.startsWith("--") && line == m_boundary)) {
        m_delimiter = line;
        return true;
    }
    return false;
}

CMjpegParser::Result CMjpegParser::next(QByteArray *part)
{
    for (;;) {
        switch (m_stage) {
        case Failed:
            return m_failure;

        case SeekBoundary: {
            // Until a header block has been accepted, broken framing means this is no stream;
            // afterwards it means damage.
            const Result broken = m_bRecognized ? Damaged : NotAStream;
            QByteArray line;
            // The unfinished line is counted as well, so data without a line break cannot pile up
            // past the limit.
            if (!takeLine(&line))
                return m_skipped + buffered() > MaxHeaderBytes ? fail(broken) : NeedMore;
            if (m_skipped > MaxHeaderBytes)
                return fail(broken);
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (m_boundary.isEmpty()) {
                // No boundary announced: the body must open with one.
                if (!line.startsWith("--") || line.size() < 3 || line.size() > 72)
                    return fail(NotAStream);
                // For --frame this keeps frame; isDelimiter() puts the dashes back and so accepts
                // this same line.
                m_boundary = line.mid(2);
            }
            if (isDelimiter(line)) {
                m_stage = Headers;
                m_skipped = 0;
                m_length = -1;
                m_type.clear();
            } else if (!m_delimiter.isEmpty() && line == m_delimiter + "--") {
                return fail(End);
            }
            // Anything else is a preamble or junk between parts, within bounds.
            continue;
        }

        case Headers: {
            const Result broken = m_bRecognized ? Damaged : NotAStream;
            QByteArray line;
            if (!takeLine(&line))
                return m_skipped + buffered() > MaxHeaderBytes ? fail(broken) : NeedMore;
            if (m_skipped > MaxHeaderBytes)
                return fail(broken);
            if (line.trimmed().isEmpty()) {
                // A missing Content-Type is let through; only a stated type other than image/ is
                // refused.
                if (!m_type.isEmpty() && !m_type.startsWith("image/"))
                    return fail(broken);
                m_bRecognized = true;
                // Checked before waiting for the body, which also keeps the later casts of
                // m_length to int in range.
                if (m_length > MaxPartBytes)
                    return fail(PartTooLarge);
                m_stage = Body;
                m_skipped = 0;
                m_searchFrom = m_pos;
                continue;
            }
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool digits = !value.isEmpty();
                for (const char c : value)
                    digits = digits && c >= '0' && c <= '9';
                if (!digits)
                    return fail(broken);
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                // Too many digits for a number is too large all the same.
                m_length = ok ? length : qint64(MaxPartBytes) + 1;
            } else if (name == "content-type") {
                m_type = value.toLower();
            }
            continue;
        }

        case Body: {
            if (m_length >= 0) {
                if (buffered() < m_length)
                    return NeedMore;
                *part = m_buffer.mid(m_pos, int(m_length));
                m_pos += int(m_length);
                // The line break after a counted body is still unread; SeekBoundary skips it as an
                // empty line.
                m_stage = SeekBoundary;
                return Part;
            }
            // No length: the part runs up to the next delimiter line.
            const QByteArray delimiter = '\n' + m_delimiter;
            const int at = m_buffer.indexOf(delimiter, qMax(m_pos, m_searchFrom));
            if (at < 0) {
                if (buffered() > MaxPartBytes)
                    return fail(PartTooLarge);
                // Resume where a delimiter split between two chunks could begin: with 100 bytes in
                // the buffer and an 8-byte delimiter, that is index 93.
                m_searchFrom = qMax(m_pos, m_buffer.size() - delimiter.size() + 1);
                return NeedMore;
            }
            // The line break before the delimiter is not part of the image, so a \r in front of
            // the \n is cut off too.
            int end = at;
            if (end > m_pos && m_buffer.at(end - 1) == '\r')
                --end;
            if (end - m_pos > MaxPartBytes)
                return fail(PartTooLarge);
            *part = m_buffer.mid(m_pos, end - m_pos);
            // Only the \n is stepped over; SeekBoundary must still read the delimiter line itself.
            m_pos = at + 1;
            m_stage = SeekBoundary;
            return Part;
        }
        }
    }
}
