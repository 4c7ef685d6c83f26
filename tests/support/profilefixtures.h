#pragma once

#include "defaultprofileloader.h"
#include "settingsrecords.h"

#include <QStringList>

// Header-only, so only the suites that use it link the settings library.
namespace TestSupport {

// One profile's records and G-code lists, with the bundle the loaders take.
struct Profile
{
    baseSettings base {};
    advancedSettings advanced {};
    expertSettings expert {};
    supportSettings support {};
    QStringList start;
    QStringList end;
    profileLoaderStruct bundle() { return { &base, &advanced, &expert, &support, &start, &end }; }
};

// Built-in profile 0 with every record filled.
inline Profile builtInProfile()
{
    Profile p;
    profileLoaderStruct s = p.bundle();
    defaultProfileLoader loader;
    loader.loadDefaultSettings(0, &s);
    loader.loadDefaultSupportSettings(nullptr, nullptr, &p.support);
    loader.loadDefaultGCode(&p.start, &p.end);
    return p;
}

} // namespace TestSupport
