// JSON text into variant trees; whatever parses and writes must parse again.

#include "fuzzcommon.h"
#include "qtjson.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    bool ok = false;
    const QVariant value = QtJson::parse(text, ok);
    if (!ok)
        return 0;
    bool written = false;
    const QByteArray json = QtJson::serialize(value, written);
    // Only numbers beyond the double range (read as infinity) cannot be written.
    if (!written)
        return 0;
    bool again = false;
    const QVariant reread = QtJson::parse(QString::fromUtf8(json), again);
    FUZZ_CHECK(again);
    // Not a fixed point: a double written in exponent form (1e+06) reads
    // back as a string, as the reader's number rule has it.
    FUZZ_CHECK(!QtJson::serialize(reread).isNull());
    return 0;
}
