// A printer's replies on the serial link: "COMMAND:<method>:<hex>:" lines
// whose hexadecimal carries a QDataStream-written map. The input is the
// binary stream itself (hex-encoded here), so that the fuzzer works on the
// bytes the reply's reader decodes.

#include "cusbcommandsender.h"
#include "cusbsendthread.h"
#include "fuzzcommon.h"

namespace {

// Marks a request as pending, as executeCommand does before the line goes out.
class Sender : public CUsbCommandSender
{
public:
    using CUsbCommandSender::CUsbCommandSender;
    void expect(const QString &method) { setPending(method); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CUsbSendThread thread(QStringLiteral("fuzz-no-such-port"));
    Sender sender(&thread);
    int answers = 0;
    QObject::connect(&sender, &CAbstractCommandSender::ResponseCommand, [&] { ++answers; });
    QObject::connect(&sender, &CAbstractCommandSender::ResponseErrorCommand, [&] { ++answers; });
    sender.expect(QStringLiteral("get_temperature"));
    const QByteArray stream(reinterpret_cast<const char *>(data), int(size));
    emit thread.ResponseCommand("COMMAND:get_temperature:" + stream.toHex() + ":0");
    // Every reply to a pending request is answered exactly once.
    FUZZ_CHECK(answers == 1);
    return 0;
}
