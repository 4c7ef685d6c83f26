// Profile text read as a predefined set, as the default profile file (every
// block it is asked for) and as the support list file.

#include "cglobalsettings.h"
#include "fuzzcommon.h"
#include "profileloader.h"
#include "txtprofileloader.h"

namespace {

struct Records
{
    baseSettings base {};
    advancedSettings advanced {};
    expertSettings expert {};
    supportSettings support {};
    QStringList start, end;
    profileLoaderStruct bundle() { return { &base, &advanced, &expert, &support, &start, &end }; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    static CGlobalSettings settings;
    QDir().mkpath(CGlobalSettings::getProfilePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        txtProfileLoader loader;
        if (!Fuzz::writeFile(loader.setFilePath(QStringLiteral("fuzz")), data, size))
            return 0;
        Records r;
        loader.loadPredefinedSettings(QStringLiteral("fuzz"), r.bundle());
        FUZZ_CHECK(r.start.size() <= 4 && r.end.size() <= 4);
    }
    {
        txtProfileLoader loader;
        if (!Fuzz::writeFile(loader.defaultProfilePath(), data, size)
            || !Fuzz::writeFile(loader.supportFilePath(), data, size))
            return 0;
        Records r, lo, hi;
        loader.loadDefaultSettings(0, r.bundle());
        loader.loadDefaultSettings(1, r.bundle());
        loader.loadDefaultSettings(2, r.bundle());
        loader.loadMinMaxBaseSettings(&lo.base, &hi.base);
        loader.loadMinMaxAdvancedSettings(&lo.advanced, &hi.advanced);
        loader.loadMinMaxExpertSettings(&lo.expert, &hi.expert);
        loader.loadDefaultSupportSettings(&lo.support, &hi.support, &r.support);
        loader.loadDefaultGCode(&r.start, &r.end);
        loader.getSupportType();
        loader.getPlatformAdhesionType();
        // The loader repairs a damaged default file as it goes away.
    }
    // The facade splits the choice lists of the support list file.
    profileLoader facade;
    QStringList types, adhesion;
    facade.getSupportType(&types);
    facade.getPlatformAdhesionType(&adhesion);
    return 0;
}
