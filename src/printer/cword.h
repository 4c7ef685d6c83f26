#pragma once

#include <QtGlobal>

// Type codes of the network file-transfer frames. 24, 25 and 26 double as the
// pause/resume/cancel codes the upload dialogs hand to both transfer threads.
enum WordType : char {
    wordFileData = 3,
    wordFileReady = 4,
    wordFileEnd = 5,
    wordFileName = 6,
    wordFileSize = 7,
    wordAccepted = 8,
    wordResumeAt = 9,
    wordGo = 10,
    wordFolderName = 11,
    wordFolderEnd = 12,
    wordFileCount = 13,
    wordTotalSize = 14,
    wordAllDone = 16,
    wordInfoEnd = 17,
    wordRestart = 18,
    wordRefused = 19,
    wordHostName = 20,
    wordClose = 21,
    ResumeCode = 24,
    PauseCode = 25,
    CancelCode = 26
};

// The byte the upload dialogs hand to both transfer threads through
// ResPauCan: ResumeCode, PauseCode or CancelCode.
typedef unsigned char ResPauCanCode;

// One frame of the file-transfer protocol:
//   total length (ASCII decimal) TAB payload length (ASCII decimal) LF type [NUL payload]
// The total counts every byte of the frame, its own digits included. A frame
// without payload is the 5 bytes "5" TAB "0" LF type. One object is reused for
// a sequence of frames: each build or parse replaces the previous content.
class CWord
{
public:
    // Largest payload a data frame carries, and the frame that holds it.
    static constexpr int MaxPayload = 4096;
    static constexpr int MaxFrameSize = 4108;

    enum class Check { Incomplete, Complete, Malformed };

    CWord();
    ~CWord();

    // Builds a frame for sending; a null payload gives the 5-byte frame.
    // Type 0 changes nothing.
    void FromChar(const char *payload, int payloadLength, int type);
    // Parses one whole frame followed by a NUL byte. Returns false (and leaves
    // the object empty) when the header does not describe a sound frame.
    bool FromChar(const char *text);

    // Looks at the start of received bytes: Complete when they begin with one
    // sound frame of at most maxFrame bytes (its length in *frameLength),
    // Incomplete when more bytes are needed to tell, Malformed otherwise:
    // a header field that is not all digits, a zero type, a total that is not
    // header plus payload, or a frame larger than maxFrame.
    static Check checkFrame(const char *data, int size, int maxFrame, int *frameLength);

    // Total length of a frame carrying payloadLength bytes.
    static int frameSizeFor(int payloadLength);
    // Writes the header of a frame carrying payloadLength (>= 0) bytes of the
    // given type at out (24 bytes are always enough) and returns its length;
    // the payload goes right behind it. Lets a sender put many frames into
    // one buffer and read file data straight into their payloads.
    static int writeHeader(char *out, int payloadLength, int type);

    const char *frame() const { return m_pFrame; }
    int totalLength() const { return m_iTotalLength; }
    const char *payload() const { return m_pPayload; }
    int payloadLength() const { return m_iPayloadLength; }
    char type() const { return m_cType; }

private:
    Q_DISABLE_COPY(CWord)
    void clear();

    int m_iPayloadLength = 0;
    int m_iTotalLength = 0;
    char *m_pPayload = nullptr;
    char *m_pFrame = nullptr;
    char m_cType = 0;
};
