#pragma once

#include <QByteArray>

// Splits the body of an MJPEG-over-HTTP answer (multipart/x-mixed-replace)
// into its parts. The boundary comes from the answer's Content-Type or, when
// the server sends none (as FFmpeg does), from the body's first line.
// Memory stays bounded: no part may be larger than MaxPartBytes and no header
// block or stretch of junk between parts larger than MaxHeaderBytes, however
// much the server sends or announces.
class CMjpegParser
{
public:
    // Far above any camera frame (a 4K JPEG is about 1 to 2 MB).
    static constexpr int MaxPartBytes = 8 << 20;
    static constexpr int MaxHeaderBytes = 16 << 10;

    enum Result {
        NeedMore, // append more data
        Part, // a complete part was taken out
        End, // the closing boundary
        NotAStream, // the data is no multipart stream of images
        PartTooLarge, // a part announced or grew beyond MaxPartBytes
        Damaged // the framing broke after the stream had begun
    };

    // The boundary of a multipart Content-Type, or empty when the type is not
    // multipart or names none.
    static QByteArray boundaryFromContentType(const QByteArray &contentType);

    void reset();
    void setBoundary(const QByteArray &boundary);
    // The caller calls next() until NeedMore after each append, so the buffer
    // never holds more than one part and the last appended chunk.
    void append(const QByteArray &data);
    Result next(QByteArray *part);

    // A boundary followed by an image part header was seen.
    bool recognized() const { return m_bRecognized; }
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

private:
    enum Stage { SeekBoundary, Headers, Body, Failed };

    Result fail(Result result);
    bool isDelimiter(const QByteArray &line);
    // The next complete line from m_pos (without its end), or false.
    bool takeLine(QByteArray *line);

    QByteArray m_buffer;
    int m_pos = 0;
    Stage m_stage = SeekBoundary;
    Result m_failure = NeedMore;
    QByteArray m_boundary;
    QByteArray m_delimiter; // the delimiter line as this server writes it
    int m_skipped = 0; // bytes of junk or header lines since the last part
    qint64 m_length = -1; // the part's Content-Length, -1 when none
    QByteArray m_type; // the part's Content-Type
    int m_searchFrom = 0;
    bool m_bRecognized = false;
};
