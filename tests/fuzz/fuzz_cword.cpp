// File-transfer frames from a printer: the frame check on received bytes,
// parsing what it accepts, and building a frame for what was parsed.

#include "cword.h"
#include "fuzzcommon.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the largest frame the receiver accepts
    // (CSendThread uses 1024, the parser itself MaxFrameSize).
    const int maxFrame = 1 + ((int(data[0]) << 8 | data[1]) % (2 * CWord::MaxFrameSize));
    data += 2;
    size -= 2;
    // Exactly the received bytes, without the terminator a QByteArray keeps,
    // so that reading one byte too far shows.
    const std::vector<char> exact(data, data + size);
    int length = -1;
    const CWord::Check check
        = CWord::checkFrame(exact.data(), int(exact.size()), maxFrame, &length);
    if (check != CWord::Check::Complete)
        return 0;
    FUZZ_CHECK(length >= 5 && length <= int(exact.size()) && length <= maxFrame);

    // As CSendThread does: a NUL-terminated copy of the frame.
    const QByteArray frame(exact.data(), length);
    CWord word;
    const bool parsed = word.FromChar(frame.constData());
    if (length > CWord::MaxFrameSize) {
        FUZZ_CHECK(!parsed);
        return 0;
    }
    FUZZ_CHECK(parsed);
    FUZZ_CHECK(word.totalLength() == length);
    FUZZ_CHECK(word.payloadLength() >= 0 && word.payloadLength() <= length);
    FUZZ_CHECK(word.type() != 0);

    // Building the same frame again gives a frame the check accepts.
    CWord built;
    built.FromChar(word.payloadLength() > 0 ? word.payload() : nullptr, word.payloadLength(),
                   word.type());
    int builtLength = -1;
    FUZZ_CHECK(CWord::checkFrame(built.frame(), built.totalLength(), CWord::MaxFrameSize + 16,
                                 &builtLength)
               == CWord::Check::Complete);
    FUZZ_CHECK(builtLength == built.totalLength());
    if (word.payloadLength() > 0)
        FUZZ_CHECK(std::memcmp(built.payload(), word.payload(), size_t(word.payloadLength())) == 0);
    return 0;
}
