#pragma once

#include "gcodelayer.h"
#include "gcodereadersettings.h"

#include <QByteArray>
#include <QIODevice>
#include <QVector>

#include <atomic>
#include <functional>

// Turns G-code text into layers of typed paths. Works on raw bytes: the file
// is fed in large blocks and lines are parsed in place, without a string per
// word. Single-threaded; the loader thread owns one while it reads.
class CGCodeReader
{
public:
    explicit CGCodeReader(const GCodeReaderSettings &settings = GCodeReaderSettings());

    void setSettings(const GCodeReaderSettings &settings) { m_settings = settings; }
    const GCodeReaderSettings &settings() const { return m_settings; }

    // Checked before every line; reading ends early once it is set.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }
    // Called with the number of each layer a layer comment closes.
    void setLayerClosedHandler(std::function<void(int)> handler)
    {
        m_layerClosed = std::move(handler);
    }

    // Empties the layer list and resets the reading state.
    void begin();
    // Gives back all memory without taking any (after an allocation failure);
    // begin() must follow before the next reading.
    void release();
    // Any block of text; lines may span blocks.
    void feed(const char *data, qint64 size);
    // One line without its line feed. Lines longer than kMaxLineLength are
    // no G-code the engine writes: they are skipped, and never held whole.
    void readLine(const char *line, int length);
    static constexpr int kMaxLineLength = 1 << 20;
    // Bytes held for a line whose end has not arrived yet.
    int heldLineBytes() const { return m_carry.capacity(); }
    // Reads the device to its end (or a stop) in large blocks.
    void read(QIODevice *device);
    // Ends the file: stores the last layer and drops layer 0. False when the
    // reading was stopped (then nothing is stored).
    bool finish();
    // Stopped from outside, or the file holds more layers than the limit.
    bool isStopped() const
    {
        return m_tooManyLayers || (m_stop && m_stop->load(std::memory_order_relaxed));
    }
    // Each layer costs a few hundred bytes even when empty, so a file of
    // nothing but layer comments would take ~40 times its size: reading ends
    // past this many layers, far more than any printer's height holds.
    static constexpr int kMaxLayers = 1000000;
    void setLayerLimit(int layers) { m_layerLimit = layers; }
    bool tooManyLayers() const { return m_tooManyLayers; }

    const QVector<GCodeLayer> &layers() const { return m_layers; }
    QVector<GCodeLayer> takeLayers();
    // Moves the paths of the last stored layer out (its entry stays, with its
    // number and no paths): a layer can go on while the reading continues.
    GCodeLayer takeLastLayer();
    float largestExtrusion() const { return m_maxCumulativeE; }
    float dwellMinutes() const { return m_dwellMinutes; }

    // Segments the meshes will draw: points - 1 of every extrusion or
    // retraction path of a known feature type; INT_MAX at most (far more
    // than any mesh can hold). -1 when stopped meanwhile.
    static int pathCount(const QVector<GCodeLayer> &layers,
                         const std::atomic<bool> *stop = nullptr);
    // At least the path count of any file of `bytes` bytes, known before the
    // file is read: a segment needs a line with a G and an E word ("G1 E1"
    // and its line feed, six bytes at the least). INT_MAX at most.
    static int segmentBound(qint64 bytes);

    // Value of the last word of a line that starts with `letter`; the word
    // with every occurrence of the letter removed, read as a number.
    static bool wordInt(const char *line, int length, char letter, int *value);
    static bool wordFloat(const char *line, int length, char letter, float *value);
    static bool parseInt(const char *begin, const char *end, int *value);
    static bool parseFloat(const char *begin, const char *end, float *value);

private:
    struct Word
    {
        const char *begin = nullptr;
        const char *end = nullptr;
    };
    bool intValue(const Word &w, int *value) const;
    bool floatValue(const Word &w, float *value) const;

    void appendToLine(const char *data, qint64 size);
    void readHeldLine();
    void changeTool(int tool);
    void handleG(int code);
    void handleM(int code);
    void move();
    void closePath();
    void layerBreak();
    GCodePath newPath(const glm::vec3 &point, float extrusion) const;
    float toolOffsetX(int tool) const;
    float toolOffsetY(int tool) const;

    GCodeReaderSettings m_settings;
    const std::atomic<bool> *m_stop = nullptr;
    std::function<void(int)> m_layerClosed;

    QVector<GCodeLayer> m_layers;
    // The start of a line whose end has not arrived yet.
    QByteArray m_carry;
    // The held line has grown past kMaxLineLength: the rest is dropped.
    bool m_lineTooLong = false;
    int m_layerLimit = kMaxLayers;
    bool m_tooManyLayers = false;

    glm::vec3 m_position { 0.0f };
    glm::vec3 m_offset { 0.0f };
    float m_lastE = 0.0f;
    float m_cumulativeE = 0.0f;
    float m_maxCumulativeE = 0.0f;
    int m_tool = 0;
    float m_flow = 1.0f;
    float m_dwellMinutes = 0.0f;
    bool m_relativeE = false;
    float m_unit = 1.0f;
    bool m_relativePosition = false;
    int m_moveType = 0;
    int m_pathType = 0;
    int m_layerNumber = 0;
    GCodePath m_path;
    GCodeLayer m_layer;

    // Words of the line being read, by letter (last one wins).
    Word m_words[26];
};
