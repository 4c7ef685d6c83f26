#pragma once

#include <QByteArray>

#include <cstdio>

// A G-code text shaped like the engine's, of about targetBytes: per layer a
// travel, walls, fill and retractions, with F words and five-decimal
// extrusion values. The number of layers goes to *layersOut.
inline QByteArray makeGCode(qint64 targetBytes, int *layersOut)
{
    QByteArray out;
    out.reserve(int(targetBytes + (1 << 20)));
    out += ";Generated for the preview benchmark\nM104 S210\nM109 S210\nG21\nG90\nM82\nG28\nG92 "
           "E0\n";
    double e = 0.0;
    int layer = 0;
    char line[128];
    while (out.size() < targetBytes) {
        const double z = 0.2 * (layer + 1);
        out += ";LAYER:" + QByteArray::number(layer) + "\n";
        std::snprintf(line, sizeof line, "G0 F9000 X80.000 Y80.000 Z%.3f\n", z);
        out += line;
        const char *types[] = { ";TYPE:WALL-OUTER\n", ";TYPE:WALL-INNER\n", ";TYPE:FILL\n" };
        for (int t = 0; t < 3; ++t) {
            out += types[t];
            for (int i = 0; i < 400; ++i) {
                const double x = 80.0 + (i % 40) * 1.1 + t * 0.4;
                const double y = 80.0 + (i / 40) * 4.1 + ((i & 1) ? 0.55 : 0.0);
                e += 0.0457;
                std::snprintf(line, sizeof line, "G1 F1800 X%.3f Y%.3f E%.5f\n", x, y, e);
                out += line;
            }
            std::snprintf(line, sizeof line, "G1 F2400 E%.5f\n", e - 4.5);
            out += line;
            out += "G0 F9000 X100.000 Y100.000\n";
            std::snprintf(line, sizeof line, "G1 F2400 E%.5f\n", e);
            out += line;
        }
        ++layer;
    }
    out += "M107\nM104 S0\n";
    *layersOut = layer;
    return out;
}
