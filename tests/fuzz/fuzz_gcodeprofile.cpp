// The profile embedded in saved G-code: extracted, then read as a profile set.

#include "cglobalsettings.h"
#include "fuzzcommon.h"
#include "profileloader.h"
#include "txtprofileloader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    static CGlobalSettings settings;
    QDir().mkpath(CGlobalSettings::getProfilePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString gcode = Fuzz::scratch() + QStringLiteral("/saved.gcode");
    if (!Fuzz::writeFile(gcode, data, size))
        return 0;
    txtProfileLoader loader;
    const QString set = loader.setFilePath(QStringLiteral("fromgcode"));
    QFile::remove(set);
    profileLoader facade;
    const bool found = facade.getProfileFromGCode(gcode, set);
    FUZZ_CHECK(QFile::exists(set));
    // The extracted text is never longer than the G-code it came from.
    FUZZ_CHECK(QFileInfo(set).size() <= qint64(size));
    if (!found)
        return 0;
    baseSettings base {};
    advancedSettings advanced {};
    expertSettings expert {};
    supportSettings support {};
    QStringList start, end;
    loader.loadPredefinedSettings(QStringLiteral("fromgcode"),
                                  { &base, &advanced, &expert, &support, &start, &end });
    return 0;
}
