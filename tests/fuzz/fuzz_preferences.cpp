// Machine preference files ("$Key: value" lines).

#include "fuzzcommon.h"
#include "txtpreferenceloader.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = Fuzz::scratch() + QStringLiteral("/machine.txt");
    static const QString again = Fuzz::scratch() + QStringLiteral("/again.txt");
    if (!Fuzz::writeFile(path, data, size))
        return 0;
    txtPreferenceLoader loader;
    preferenceSettings s;
    const bool ok = loader.loadPreferenceSettings(path, &s);
    for (float v : { s.HeadSizeXmin, s.HeadSizeYmin, s.HeadSizeXmax, s.HeadSizeYmax, s.GantryHeight,
                     s.Density, s.CostKg, s.CostM, s.ExtruderOffset_X[0], s.ExtruderOffset_X[1],
                     s.ExtruderOffset_X[2], s.ExtruderOffset_Y[0], s.ExtruderOffset_Y[1],
                     s.ExtruderOffset_Y[2] })
        FUZZ_CHECK(std::isfinite(v));
    if (!ok)
        return 0;
    // What was read writes and reads again. Keys are found anywhere in a
    // line, so a text field that holds a key or a line break is left out.
    for (const QString *text : { &s.SerialPort, &s.Baudrate, &s.Language })
        if (text->contains(QLatin1Char('$')) || text->contains(QLatin1Char('\r')))
            return 0;
    FUZZ_CHECK(loader.savePreferenceSettings(again, &s));
    preferenceSettings t;
    FUZZ_CHECK(loader.loadPreferenceSettings(again, &t));
    FUZZ_CHECK(t.MachineWidth == s.MachineWidth && t.ExtruderCount == s.ExtruderCount);
    return 0;
}
