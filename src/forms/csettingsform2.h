#pragma once

#include "popupformbase.h"
#include "settingsrecords.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QToolButton;
class Ui_SettingsForm2;

// The compact settings popup of the view's "Settings" tool bar. It edits
// copies of the profile's base, advanced and expert records for one modal
// run, offers the default and predefined sets as starting points and shows
// which of them the values match. "Print" and "Save settings..." write the
// values back into the copies and accept; closing rejects.
class CSettingsForm2 : public CPopupFormBase
{
    Q_OBJECT
public:
    CSettingsForm2(bool styled, QWidget *parent);
    ~CSettingsForm2() override;

    // Prepares one run on the caller's records; an incomplete struct changes
    // nothing but makes the popup forget the records of an earlier run.
    void setSettings(const QString &name, profileLoaderStruct *settings);
    bool getSettings();
    QString getNewSettingsName() const { return m_sNewSettingsName; }
    QString getCurSettingsName() const { return m_sCurSettingsName; }

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onChangePrintSettings(int);
    void onChangeFilamentType();
    void onChangeLayerThickness();
    void onChangeTabeSurface();
    void onChangeInfill0();
    void onChangeInfill25();
    void onChangeInfill50();
    void onChangeInfill75();
    void onChangeInfill100();
    void onChangeInfill(int v);
    void onSupportEnable();
    void onCoolingEnable();
    void onCoolingEnable2();
    void onFanSpeed();
    void onFanSpeed2();
    void onChangingFanSpeed(int val);
    void onChangingFanSpeed2(int val);
    void onLayerThickness();
    void onInicialLayerThickness();
    void onShellThickness();
    void onRetractionEnable();
    void onSwitchSettings();
    void onGenerateGCode();
    void onNozzleSize(double val);
    void onSaveSettings();

private:
    void initControls();
    void connectSlots();
    void disconnectSlots();
    void cleanArrays();
    void loadDefaultSettings();
    void loadPredefinedSettings();
    profileLoaderStruct prepareProfileLoaderStructure();
    void cleanStucture(profileLoaderStruct s);
    void openSettings(int index);
    // Fills the widgets from one set's records (all but the table surface)
    // and shows or hides the rows they switch; slots must be disconnected.
    void showValues(const baseSettings &b, const advancedSettings &a, const expertSettings &e);
    // Puts the layer thickness choice on the item of the box's value (none
    // when no item matches).
    void showLayerChoice();
    int printingType();
    bool isPredefinedSettings();
    void enableCooling(bool on);
    void enableRetraction(bool on);
    // Moves the set chooser to the set the values match, or to "Custom
    // settings"; it never loads values into the widgets.
    void checkSet();
    void setInfillValue(int v);

    std::unique_ptr<Ui_SettingsForm2> ui;
    QWidget *m_pBody = nullptr;
    baseSettings *m_pBaseSettings = nullptr;
    advancedSettings *m_pAdvancedSettings = nullptr;
    expertSettings *m_pExpertSettings = nullptr;
    bool m_bNormalSettings = true;
    QVector<profileLoaderStruct> m_settingsArray;
    QToolButton *m_pCloseButton = nullptr;
    QStringList m_settingsNames;
    int m_iCurSettingsIndex = 0;
    int m_iLastDefaultIndex = 0;
    QString m_sCurSettingsName;
    QString m_sNewSettingsName;
    bool m_bStyled = false;
    QVector<QMetaObject::Connection> m_connections;
};
