#ifndef PROFILE_H
#define PROFILE_H

#include "preferencesettings.h"
#include "settingsrecords.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// The values the G-code preview needs, copied on the GUI thread when a load
// starts so the worker never reads records the GUI thread may be changing.
struct profilePreviewValues
{
    float layerHeight {};
    int machineWidth {};
    int machineDepth {};
    float extruderOffsetX[3] {};
    float extruderOffsetY[3] {};
};

// The live print profile: the four settings records, the machine preference
// copy, the start and end G-code lists and the name. The change hub and its
// undo commands write the records through the pointers handed out here;
// everything else reads. All members are used on the GUI thread only.
class profile : public QObject
{
public:
    profile();
    ~profile() override;

    void setProfileName(const QString &name) { m_sProfileName = name; }
    QString getProfileName() const { return m_sProfileName; }

    baseSettings *getBaseSettings() { return &m_baseSettings; }
    advancedSettings *getAdvancedSettings() { return &m_advancedSettings; }
    expertSettings *getExpertSettings() { return &m_expertSettings; }
    preferenceSettings *getPreferenceSettings() { return &m_preferenceSettings; }
    supportSettings *getSupportSettings() { return &m_supportSettings; }
    QStringList *getStartGCode() { return &m_startGCode; }
    QStringList *getEndGCode() { return &m_endGCode; }

    float getLayerHeight() const { return float(m_baseSettings.LayerHeight); }
    int getNumExtrusion() const { return m_baseSettings.numExtrusion; }
    int getSupportDualExtrusionType() const { return m_baseSettings.supportDualExtrusionType; }
    float getSupportAngle() const { return float(m_expertSettings.SupportAngle); }
    // Out-of-range indexes give 0.
    float getFilamentDiameter(int i) const;
    float getFilamentDensity() const { return m_preferenceSettings.Density; }
    float getFilamentCostKg() const { return m_preferenceSettings.CostKg; }
    float getFilamentCostM() const { return m_preferenceSettings.CostM; }
    int getExtruderCount() const { return m_preferenceSettings.ExtruderCount; }
    int getMachineWidth() const { return m_preferenceSettings.MachineWidth; }
    int getMachineDepth() const { return m_preferenceSettings.MachineDepth; }
    // Offsets of extruders 2 to 4 (entry i is extruder i + 2); 0 outside 0..2.
    float getExtruderOffsetX(int i) const;
    float getExtruderOffsetY(int i) const;
    bool isUsingStyle() const { return m_preferenceSettings.UsingStyle; }
    profilePreviewValues previewValues() const;

    double calculateEdgeWidth() const;
    int calculateLineCount() const;
    int calculateSolidLayerCount() const;

    // Bit set of the configured mouse actions matching the held buttons and
    // modifiers (Qt flag values): 1 pan, 2 rotate, 4 zoom, 8 drag object,
    // 16 rotate object, 32 scale object.
    int getMouseControl(unsigned buttons, unsigned modifiers) const;

    // "-s", "key=value" pairs for the slicing engine.
    QStringList createSlicerSettingsList() const;
    // The start G-code with its heating and set-up prefix, tags replaced.
    QString addCommandToStartGCode(const QString &text) const;
    QString addCommandToStartGCode(const QString &text, const QDateTime &now) const;
    // Every known {tag} replaced by its value; unknown braces stay.
    QString replaceTagMatch(const QString &text) const;
    QString replaceTagMatch(const QString &text, const QDateTime &now) const;

    // Number conversions of the engine list: truncation toward zero that
    // saturates at the int range (NaN gives 0), and millimetres to micrometres.
    static int truncated(double value);
    static int micrometres(double millimetres);
    static int micrometres(float millimetres);
    // %g: six significant digits, "." as decimal point.
    static QString real(double value);

private:
    QStringList createSlicerSettingsList(const QDateTime &now) const;

    baseSettings m_baseSettings {};
    advancedSettings m_advancedSettings {};
    supportSettings m_supportSettings {};
    expertSettings m_expertSettings {};
    preferenceSettings m_preferenceSettings {};
    QStringList m_startGCode;
    QStringList m_endGCode;
    QString m_sProfileName;
};

#endif // PROFILE_H
