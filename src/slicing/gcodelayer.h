#pragma once

#include "gcodepath.h"

#include <QMetaType>
#include <QVector>

// One layer of parsed G-code. Number 0 holds what comes before the first
// layer comment; the layers handed to the preview start at 1.
struct GCodeLayer
{
    int number = 0;
    QVector<GCodePath> paths;
};

Q_DECLARE_METATYPE(GCodeLayer *)
