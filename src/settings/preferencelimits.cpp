/*
 * Forces the numeric machine preferences into their allowed ranges and collects the keys of those
 * that had to move. One template does the clamping, and the order of the calls matters because
 * later ranges are computed from sizes clamped earlier.
 */
#include "preferencelimits.h"

#include <algorithm>

namespace preferenceLimits {

namespace {

// All three numbers must have the same type T, which is why the double constants are cast to float
// by the callers.
template<typename T> void keep(T *value, T lo, T hi, const QString &key, QStringList *changed)
{
    const T kept = std::min(std::max(*value, lo), hi);
    if (kept != *value) {
        *value = kept;
        changed->append(key);
    }
}

} // namespace

QStringList keepWithinLimits(preferenceSettings *s)
{
    QStringList changed;
    // A null record gives an empty list, the same answer as a record that needed no change.
    if (!s)
        return changed;
    keep(&s->E_Step, 0, kStepsMax, QStringLiteral("E_Step"), &changed);
    keep(&s->MachineWidth, 0, kMachineSizeMax, QStringLiteral("MachineWidth"), &changed);
    keep(&s->MachineDepth, 0, kMachineSizeMax, QStringLiteral("MachineDepth"), &changed);
    keep(&s->MachineHeight, 0, kMachineSizeMax, QStringLiteral("MachineHeight"), &changed);
    keep(&s->ExtruderCount, kExtrudersMin, kExtrudersMax, QStringLiteral("ExtruderCount"),
         &changed);

    // Read only after the sizes are clamped. A width of 5000 has become 1000 here, so a
    // HeadSizeXmax of 1500 is cut to 1000 as well.
    const float w = float(s->MachineWidth), d = float(s->MachineDepth),
                h = float(s->MachineHeight);
    keep(&s->HeadSizeXmin, 0.0f, w, QStringLiteral("HeadSizeXmin"), &changed);
    keep(&s->HeadSizeXmax, 0.0f, w, QStringLiteral("HeadSizeXmax"), &changed);
    keep(&s->HeadSizeYmin, 0.0f, d, QStringLiteral("HeadSizeYmin"), &changed);
    keep(&s->HeadSizeYmax, 0.0f, d, QStringLiteral("HeadSizeYmax"), &changed);
    keep(&s->GantryHeight, 0.0f, h, QStringLiteral("GantryHeight"), &changed);
    for (int i = 0; i < 3; ++i) {
        keep(&s->ExtruderOffset_X[i], -w / 2, w / 2,
             QStringLiteral("ExtruderOffset_X_%1").arg(i), &changed);
        keep(&s->ExtruderOffset_Y[i], -d / 2, d / 2,
             QStringLiteral("ExtruderOffset_Y_%1").arg(i), &changed);
    }

    keep(&s->Density, float(kDensityMin), float(kDensityMax), QStringLiteral("Density"),
         &changed);
    keep(&s->CostKg, 0.0f, float(kCostMax), QStringLiteral("CostKg"), &changed);
    keep(&s->CostM, 0.0f, float(kCostMax), QStringLiteral("CostM"), &changed);
    return changed;
}

} // namespace preferenceLimits
