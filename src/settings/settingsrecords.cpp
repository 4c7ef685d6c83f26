#include "settingsrecords.h"
#include "preferencesettings.h"

#include <type_traits>

// The records are filled field by field by loaders and forms; keep them aggregates.
static_assert(std::is_aggregate_v<baseSettings>);
static_assert(std::is_aggregate_v<advancedSettings>);
static_assert(std::is_aggregate_v<expertSettings>);
static_assert(std::is_aggregate_v<supportSettings>);
static_assert(std::is_aggregate_v<profileLoaderStruct>);
static_assert(std::is_aggregate_v<preferenceSettings>);
