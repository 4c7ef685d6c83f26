// A camera's MJPEG stream body into the viewer's part splitter. The first
// byte picks the chunk size the bytes arrive in and whether the boundary is
// announced; whatever the bytes, no part and no buffer outgrows its bound,
// and a stream once refused stays refused.

#include "fuzzcommon.h"
#include "mjpegparser.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunk = 1 + (data[0] & 0x3f) * 97;
    const bool announced = data[0] & 0x40;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));

    CMjpegParser parser;
    if (announced)
        parser.setBoundary("frame");
    CMjpegParser::Result last = CMjpegParser::NeedMore;
    for (int at = 0;
         at < body.size() && last != CMjpegParser::NotAStream && last != CMjpegParser::PartTooLarge
         && last != CMjpegParser::Damaged && last != CMjpegParser::End;
         at += chunk) {
        parser.append(body.mid(at, chunk));
        QByteArray part;
        for (;;) {
            last = parser.next(&part);
            if (last == CMjpegParser::Part) {
                FUZZ_CHECK(part.size() <= CMjpegParser::MaxPartBytes);
                continue;
            }
            break;
        }
        FUZZ_CHECK(parser.buffered()
                   <= CMjpegParser::MaxPartBytes + CMjpegParser::MaxHeaderBytes + chunk);
    }
    if (last != CMjpegParser::NeedMore) {
        QByteArray part;
        parser.append(body);
        FUZZ_CHECK(parser.next(&part) == last);
    }
    return 0;
}
