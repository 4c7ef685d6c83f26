#ifndef PROFILEWATCHER_H
#define PROFILEWATCHER_H

#include "preferencesettings.h"
#include "settingsrecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QUndoStack;

// Which choice list fillList carries.
enum ListType {
    PredefinedSettingsList = 0,
    SupportTypeList = 1,
    PlatformAdhesionList = 2,
    SectionalShapeList = 3
};

// The one way the live profile changes while the application runs. Editors
// send field values or edited record copies; the hub writes the live
// records, records the change on the shared undo stack and announces it to
// the editors and the scene. It also runs the predefined-set flows.
class profileWatcher : public QObject
{
    Q_OBJECT

public:
    enum Update_settings {
        UpdateBase = 0,
        UpdateAdvanced = 1,
        UpdatePreferences = 3,
        UpdateSupport = 4,
        UpdateAll = 5,
        // Re-announcements of the whole-record commands.
        UpdateExpert = 6,
        UpdateSettings2 = 7
    };

    // The marker name of the built-in settings set.
    static const char *const builtInSetName;

    profileWatcher(baseSettings *base, advancedSettings *advanced, expertSettings *expert,
                   preferenceSettings *preferences, supportSettings *support,
                   QStringList *startGCode, QStringList *endGCode, QUndoStack *undoStack,
                   QObject *parent = nullptr);
    ~profileWatcher() override;

    void initGUI();
    QString getProfileName() const;
    QString getSettingsName() const { return m_sSettingsName; }
    void update(Update_settings kind, int index);
    bool setPreferenceSettings(preferenceSettings *settings);

    baseSettings *getBaseSettings() const { return m_pBase; }
    advancedSettings *getAdvancedSettings() const { return m_pAdvanced; }
    expertSettings *getExpertSettings() const { return m_pExpert; }
    preferenceSettings *getPreferenceSettings() const { return m_pPreferences; }
    supportSettings *getSupportSettings() const { return m_pSupport; }
    QStringList *getStartGCode() const { return m_pStartGCode; }
    QStringList *getEndGCode() const { return m_pEndGCode; }

    static void copyBaseStruct(baseSettings *dst, const baseSettings *src);
    static void copyAdvancedStruct(advancedSettings *dst, const advancedSettings *src);
    static void copyExpertStruct(expertSettings *dst, const expertSettings *src);
    static void copyPreferenceStruct(preferenceSettings *dst, const preferenceSettings *src);

signals:
    void setBaseSettings(baseSettings *pSettings, bool *bOk);
    void setAdvancedSettings(advancedSettings *pSettings, bool *bOk);
    void setSupportSettings(supportSettings *pSettings, bool *bOk);
    void fillList(ListType type, QStringList *lst, int ind);
    void setDefaultBase(baseSettings *SettingsMin, baseSettings *SettingsMax,
                        baseSettings *Settings);
    void setDefaultAdvanced(advancedSettings *SettingsMin, advancedSettings *SettingsMax,
                            advancedSettings *Settings);
    void setDefaultSupport(supportSettings *SettingsMin, supportSettings *SettingsMax,
                           supportSettings *Settings);
    void setGCode(const QStringList &startGCode, const QStringList &endGCode);
    void setExtruderCount(int count);
    void enableRetraction(bool bEnable);
    void enableHeatedBed(bool bEnable);
    void updateGUI();
    void updateScene();
    void setProfileName(QString name);
    // A set could not be saved or loaded; reason is shown to the user.
    void settingsFailed(QString name, QString reason);

public slots:
    void setLayerHeight(double LayerHeight);
    void setShellThickness(double ShellThickness);
    void setBottomTopThickness(double BottomTopThickness);
    void setFillDensity(double FillDensity);
    void setPrintSpeed(double PrintSpeed);
    void setPrintingTemperature(int extruderNum, double PrintingTemperature);
    void setSupportType(int ind);
    void setPlatformAdhesionType(int ind);
    void setEnableRetraction(bool enable);
    void setBedTemperature(double Temperature);
    void setSupportDualExtrusionType(int type);
    void setNumExtrusion(int extruder);

    void setNozzleSize(double NozzleSize);
    void setRetractionSpeed(double RetractionSpeed);
    void setRetractionDistance(double RetractionDistance);
    void setRetractionDualAmount(double RetractionDualAmount);
    void setInitialLayerThickness(double InitialLayerThickness);
    void setCutOffObjectBottom(double CutOffObjectBottom);
    void setDualExtrusionOverlap(double DualExtrusionOverlap);
    void setTravelSpeed(double TravelSpeed);
    void setBottomLayerSpeed(double BottomLayerSpeed);
    void setInfillSpeed(double InfillSpeed);
    void setMinimalLayerTime(double MinimalLayerTime);
    void setEnableCoolingFan(bool enable);
    void setSolidareaSpeed(double SolidareaSpeed);
    void setInset0Speed(double Inset0Speed);
    void setInsetxSpeed(double InsetxSpeed);

    void setSectionalShape(int SectionalShape);
    void setBaseDiameter(double BaseDiameter);
    void setBaseHeight(double BaseHeight);
    void setHeadDiameter(double HeadDiameter);
    void setHeadHeight(double HeadHeight);
    void setRodDiameter(double RodDiameter);
    void setDistanceBetweenRod(double DistanceBetweenRod);

    // Returns false (and emits settingsFailed) when the set was not switched.
    bool LoadPredefinedSettings(QString name);
    // Returns false (and emits settingsFailed) when nothing was saved.
    bool saveSettings(QString name);
    void setSettingsName(QString name);
    void deletePredefinedSettings(const QStringList &names);
    void setExpertSettings(expertSettings *Settings);
    void setSettings2(profileLoaderStruct *Settings);
    void gcodeChanged(int type, int extruderInd, QString gcodeLst);

private:
    template<typename T> void changeBase(T baseSettings::*field, T value, int var);
    template<typename T> void changeAdvanced(T advancedSettings::*field, T value, int var);
    template<typename T> void changeSupport(T supportSettings::*field, T value, int var, bool gui);
    void loadBuiltInSet();
    QStringList predefinedNames() const;

    baseSettings *m_pBase;
    advancedSettings *m_pAdvanced;
    expertSettings *m_pExpert;
    preferenceSettings *m_pPreferences;
    supportSettings *m_pSupport;
    QStringList *m_pStartGCode;
    QStringList *m_pEndGCode;
    profileLoaderStruct m_loaderStruct;
    QUndoStack *m_pUndoStack;
    QString m_sSettingsName;
    // The preferences are written back on destruction only once they were read,
    // so a hub that never ran initGUI cannot overwrite the file with empty values.
    bool m_bPreferencesLoaded = false;
};

#endif // PROFILEWATCHER_H
