#ifndef PREFERENCELIMITS_H
#define PREFERENCELIMITS_H

#include "preferencesettings.h"

#include <QStringList>

// The ranges the preferences dialog offers. Values read from a preference
// file are kept within them too: a platform of a hundred metres, say, is
// more than the 3D view can draw.
namespace preferenceLimits {

constexpr int kStepsMax = 1000; // E_Step, from 0
constexpr int kMachineSizeMax = 1000; // width, depth and height in mm, from 0
// The dialog offers one or two extruders and keeps up to four that a file
// holds; the records have room for four.
constexpr int kExtrudersMin = 1;
constexpr int kExtrudersMax = 4;
constexpr double kDensityMin = 0.1;
constexpr double kDensityMax = 22600;
constexpr double kCostMax = 9999.99; // both prices, from 0

// Brings every limited field of s within its range: the machine size first,
// then the head sizes (0 to the width, depth or height) and the extruder
// offsets (half the width or depth either way). Returns the file keys of
// the fields it changed.
QStringList keepWithinLimits(preferenceSettings *s);

} // namespace preferenceLimits

#endif // PREFERENCELIMITS_H
