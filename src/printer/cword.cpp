/*
 * Builds and parses length-prefixed frames: total length in decimal, TAB, payload length in
 * decimal, LF, a type byte, a NUL, then the raw payload. The three-argument FromChar encodes into
 * m_pFrame and keeps a separate payload copy; the one-argument overload decodes text, validating
 * it through checkFrame first, and leaves m_pFrame null. checkFrame touches no object state, so it
 * can judge a partly received buffer. Both buffers belong to the object and are released by
 * clear().
 */
#include "cword.h"

#include <cstring>

namespace {

int digits(int value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes value in decimal at out; returns the number of characters.
int writeDecimal(char *out, int value)
{
    const int n = digits(value);
    for (int i = n - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return n;
}

} // namespace

CWord::CWord() = default;

CWord::~CWord()
{
    clear();
}

void CWord::clear()
{
    delete[] m_pPayload;
    delete[] m_pFrame;
    m_pPayload = nullptr;
    m_pFrame = nullptr;
    m_iPayloadLength = 0;
    m_iTotalLength = 0;
}

// The total counts its own digits, which can push it to one digit more. For a payload of 93, t0 is
// 93 + 2 + 4 = 99 and the total 101; that has three digits, not two, so it becomes 102.
int CWord::frameSizeFor(int payloadLength)
{
    const int t0 = payloadLength + digits(payloadLength) + 4;
    int total = t0 + digits(t0);
    if (digits(total) > digits(t0))
        ++total;
    return total;
}

// Does no bounds check: out must have room for the header. The result is the offset where the
// payload starts.
int CWord::writeHeader(char *out, int payloadLength, int type)
{
    int pos = writeDecimal(out, frameSizeFor(payloadLength));
    out[pos++] = '\t';
    pos += writeDecimal(out + pos, payloadLength);
    out[pos++] = '\n';
    out[pos++] = char(type);
    out[pos++] = '\0';
    return pos;
}

void CWord::FromChar(const char *payload, int payloadLength, int type)
{
    // Type 0 is refused before clear(), so the previous contents survive.
    if (type == 0)
        return;
    m_cType = char(type);
    clear();

    if (!payload || payloadLength < 0) {
        // The short form has no NUL after the type; the sixth byte is a terminator outside the
        // counted length.
        m_iTotalLength = 5;
        m_pFrame = new char[6];
        m_pFrame[0] = '5';
        m_pFrame[1] = '\t';
        m_pFrame[2] = '0';
        m_pFrame[3] = '\n';
        m_pFrame[4] = m_cType;
        m_pFrame[5] = '\0';
        return;
    }

    m_iPayloadLength = payloadLength;
    m_iTotalLength = frameSizeFor(payloadLength);
    m_pFrame = new char[m_iTotalLength];
    const int pos = writeHeader(m_pFrame, payloadLength, type);
    if (payloadLength > 0) {
        std::memcpy(m_pFrame + pos, payload, size_t(payloadLength));
        m_pPayload = new char[payloadLength];
        std::memcpy(m_pPayload, payload, size_t(payloadLength));
    }
}

// Bytes beyond the total are ignored, and frameLength, set on Complete alone, tells where the
// frame ends.
CWord::Check CWord::checkFrame(const char *data, int size, int maxFrame, int *frameLength)
{
    if (!data || size <= 0)
        return Check::Incomplete;
    const int maxDigits = digits(maxFrame);

    // Total length: digits up to the TAB.
    int i = 0;
    qint64 total = 0;
    while (i < size && isDigit(data[i])) {
        // Capping the digits keeps the sum from overflowing and rejects an endless number early.
        if (i >= maxDigits)
            return Check::Malformed;
        total = total * 10 + (data[i] - '0');
        ++i;
    }
    if (i == size)
        return Check::Incomplete;
    if (i == 0 || data[i] != '\t' || total > maxFrame)
        return Check::Malformed;
    const int totalDigits = i;

    // Payload length: digits up to the LF.
    const int start = ++i;
    qint64 payload = 0;
    while (i < size && isDigit(data[i])) {
        if (i - start >= maxDigits)
            return Check::Malformed;
        payload = payload * 10 + (data[i] - '0');
        ++i;
    }
    if (i == size)
        return Check::Incomplete;
    if (i == start || data[i] != '\n')
        return Check::Malformed;
    const int payloadDigits = i - start;

    // The total must be exactly the header plus the payload.
    const qint64 bare = totalDigits + payloadDigits + 3; // no NUL, no payload
    const bool withPayload = total != bare;
    if (withPayload && total != bare + 1 + payload)
        return Check::Malformed;
    // "6", TAB, "10", LF matches the bare size 1 + 2 + 3 = 6 yet claims ten bytes.
    if (!withPayload && payload != 0)
        return Check::Malformed;

    const int typePos = totalDigits + payloadDigits + 2;
    if (size > typePos && data[typePos] == 0)
        return Check::Malformed;
    if (withPayload && size > typePos + 1 && data[typePos + 1] != 0)
        return Check::Malformed;
    if (size < total)
        return Check::Incomplete;
    if (frameLength)
        *frameLength = int(total);
    return Check::Complete;
}

bool CWord::FromChar(const char *text)
{
    if (!text)
        return true;
    clear();

    int length = 0;
    // The size passed is the limit, not the real length, so text must hold the whole frame. On
    // failure the object stays emptied.
    if (checkFrame(text, MaxFrameSize, MaxFrameSize, &length) != Check::Complete)
        return false;

    // Header fields are known to be sound; read them again.
    int i = 0;
    while (text[i] != '\t')
        ++i;
    ++i;
    int payload = 0;
    while (text[i] != '\n')
        payload = payload * 10 + (text[i++] - '0');
    m_cType = text[i + 1];
    m_iTotalLength = length;
    m_iPayloadLength = payload;
    if (payload > 0) {
        m_pPayload = new char[payload];
        // From the LF, skip it, the type and the NUL.
        std::memcpy(m_pPayload, text + i + 3, size_t(payload));
    }
    return true;
}
