#pragma once

#include "profilewatcher.h"
#include "settingsrecords.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class Ui_baseSettingsForm;

// Live editor of the profile's basic record: the hub fills it through the
// slots and every user change leaves at once as the signal of that field.
// It keeps no copy of the profile, only the limits of every field.
class baseSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit baseSettingsForm(QWidget *parent = nullptr);
    ~baseSettingsForm() override;

    // Range-checked setters: a value outside the limits leaves the widget
    // as it is and returns false.
    double getLayerHeight() const;
    bool setLayerHeight(double v);
    double getShellThickness() const;
    bool setShellThickness(double v);
    double getBottomTopThickness() const;
    bool setBottomTopThickness(double v);
    double getFillDensity() const;
    bool setFillDensity(double v);
    double getPrintSpeed() const;
    bool setPrintSpeed(double v);
    double getPrintingTemperature(int extruder) const;
    bool setPrintingTemperature(int extruder, double v);
    double getBedTemperature() const;
    bool setBedTemperature(double v);
    int getNumExtrusion() const;
    bool setNumExtrusion(int n);
    bool isEnableRetraction() const;
    void setEnableRetraction(bool on);
    int getSupportType() const;
    void setSupportType(int i);
    int getPlatformAdhesionType() const;
    void setPlatformAdhesionType(int i);

    static void copyBaseStruct(baseSettings *to, const baseSettings *from);

signals:
    void layerHeight(double LayerHeight);
    void shellThickness(double ShellThickness);
    void enableRetraction(bool enable);
    void bottomTopThickness(double BottomTopThickness);
    void fillDensity(double FillDensity);
    void printSpeed(double PrintSpeed);
    void printingTemperature(int extruderNum, double PrintingTemperature);
    void supportType(int ind);
    void platformAdhesionType(int ind);
    void bedTemperature(double Temperature);
    void loadPredefinedSettings(QString name);
    void saveSettings(QString name);
    void numExtrusion(int num);

public slots:
    void setAll(baseSettings *Settings, bool *bOk);
    void setDefault(baseSettings *min, baseSettings *max, baseSettings *values);
    void fillComboBox(ListType type, QStringList *lst, int ind);
    void setExtruderCount(int count);
    void enableHeatedBed(bool bEnable);
    void nozzleSize(double val);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void valueChanged(double val);
    void currentIndexChanged(int ind);
    void setEnableRetractionPressed();
    void onSaveSettings();
    void extrusionChanged();

private:
    std::unique_ptr<Ui_baseSettingsForm> ui;
    baseSettings m_minSettings;
    baseSettings m_maxSettings;
    bool m_bSignalsEnabled = false;
};
