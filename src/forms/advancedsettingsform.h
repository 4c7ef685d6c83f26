/*
 * Gives the advanced record an editor whose spin box fields each have a setter with a limit check,
 * a getter and a signal. setDefault1() supplies limits and values together, while setAll()
 * replaces the values alone. The private table of Field rows lets the implementation handle the
 * spin boxes in loops.
 */
#pragma once

#include "settingsrecords.h"

#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QDoubleSpinBox;
// Left incomplete here, so code that includes this header does not depend on the generated form;
// the destructor is therefore defined in the .cpp file.
class Ui_advancedSettingsForm;

// Live editor of the profile's advanced record: the hub fills it through the
// slots and every user change leaves at once as the signal of that field.
// Retraction and dual-extrusion rows follow the profile and the machine.
class advancedSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit advancedSettingsForm(QWidget *parent = nullptr);
    ~advancedSettingsForm() override;

    // A setter refuses a value outside the limits and leaves its box alone.
    bool setNozzleSize(double v);
    bool setRetractionSpeed(double v);
    bool setRetractionDistance(double v);
    bool setRetractionDualAmount(double v);
    bool setInitialLayerThickness(double v);
    bool setCutOffObjectBottom(double v);
    bool setDualExtrusionOverlap(double v);
    bool setTravelSpeed(double v);
    bool setBottomLayerSpeed(double v);
    bool setInfillSpeed(double v);
    bool setMinimalLayerTime(double v);
    bool setSolidareaSpeed(double v);
    bool setInset0Speed(double v);
    bool setInsetxSpeed(double v);
    double getNozzleSize() const;
    double getRetractionSpeed() const;
    double getRetractionDistance() const;
    double getRetractionDualAmount() const;
    double getInitialLayerThickness() const;
    double getCutOffObjectBottom() const;
    double getDualExtrusionOverlap() const;
    double getTravelSpeed() const;
    double getBottomLayerSpeed() const;
    double getInfillSpeed() const;
    double getMinimalLayerTime() const;
    double getSolidareaSpeed() const;
    double getInset0Speed() const;
    double getInsetxSpeed() const;
    void setEnableCoolingFan(bool on);
    bool isEnableCoolingFan() const;

signals:
    void nozzleSize(double NozzleSize);
    void retractionSpeed(double RetractionSpeed);
    void retractionDistance(double RetractionDistance);
    void retractionDualAmount(double RetractionDualAmount);
    void initialLayerThickness(double InitialLayerThickness);
    void cutOffObjectBottom(double CutOffObjectBottom);
    void dualExtrusionOverlap(double DualExtrusionOverlap);
    void travelSpeed(double TravelSpeed);
    void bottomLayerSpeed(double BottomLayerSpeed);
    void infillSpeed(double InfillSpeed);
    void minimalLayerTime(double MinimalLayerTime);
    void enableCoolingFan(bool enable);
    void saveSettings(QString name);
    void solidareaSpeed(double SolidareaSpeed);
    void inset0Speed(double Insert0Speed);
    void insetxSpeed(double InsertxSpeed);

public slots:
    // bOk may be null; otherwise it ends true only if every spin box value was within the limits.
    void setAll(advancedSettings *Settings, bool *bOk);
    // Must run before the setters or setAll() can judge a value, as it stores the limits they
    // check against.
    void setDefault1(advancedSettings *SettingsMin, advancedSettings *SettingsMax,
                     advancedSettings *Settings);
    void enableRetractionChanged(bool bEnable);
    void setExtruderCount(int count);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void valueChanged(double val);
    void setEnableCoolingFanPressed();
    void onSaveSettings();

private:
    // One spin box, the record field it shows and the signal it sends.
    struct Field
    {
        QDoubleSpinBox *box;
        // A pointer to member, so the same row reads the value record and both limit records.
        double advancedSettings::*field;
        void (advancedSettingsForm::*signal)(double);
    };
    QVector<Field> fields() const;
    bool setField(QDoubleSpinBox *box, double advancedSettings::*field, double v);

    std::unique_ptr<Ui_advancedSettingsForm> ui;
    // Copies, so the caller's limit records need not outlive setDefault1().
    advancedSettings m_minSettings;
    advancedSettings m_maxSettings;
    // False mutes valueChanged() and setEnableCoolingFanPressed() while code fills the widgets.
    bool m_bSignalsEnabled = false;
    // Kept along with the extruder count because the dual-retraction row needs both, and each
    // arrives through its own slot.
    bool m_bRetractionEnabled = false;
    int m_iExtruderCount = 1;
};
