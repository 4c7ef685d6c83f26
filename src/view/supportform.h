#pragma once

#include "popupformbase.h"
#include "profilewatcher.h"
#include "settingsrecords.h"

#include <memory>

class QDoubleSpinBox;
class Ui_SupportDialog;

// "Support" popup: the four support commands, sent to the view as a support
// control code, and the seven column parameters of the profile, each sent as
// a value signal when the user changes it. Values the program shows
// (setAll, setDefault, fillComboBox) are never sent back.
class CSupportForm : public CPopupFormBase
{
    Q_OBJECT
public:
    // Codes of SupportControlChanged: the view's support modes.
    enum SupportControl {
        SupportNone = 0,
        SupportAddRod = 1,
        SupportAllOverhangs = 2,
        SupportRemoveRod = 3,
        SupportRemoveAll = 4
    };

    explicit CSupportForm(QWidget *parent);
    ~CSupportForm() override;

    int getSectionalShape() const;
    double getBaseDiameter() const;
    double getBaseHeight() const;
    double getHeadDiameter() const;
    double getHeadHeight() const;
    double getRodDiameter() const;
    double getDistanceBetweenRod() const;

    // Each refuses (false, nothing changed) a value outside the bounds of setDefault.
    bool setSectionalShape(int index);
    bool setBaseDiameter(double value);
    bool setBaseHeight(double value);
    bool setHeadDiameter(double value);
    bool setHeadHeight(double value);
    bool setRodDiameter(double value);
    bool setDistanceBetweenRod(double value);

signals:
    void CloseForm();
    void SectionalShape(int);
    void BaseDiameter(double);
    void BaseHeight(double);
    void HeadDiameter(double);
    void HeadHeight(double);
    void RodDiameter(double);
    void DistanceBetweenRod(double);
    void SupportControlChanged(int type);

public slots:
    void closeForm();
    void reject() override;
    void setAll(supportSettings *Settings, bool *bOk);
    void setDefault(supportSettings *SettingsMin, supportSettings *SettingsMax,
                    supportSettings *Settings);
    void fillComboBox(ListType type, QStringList *lst, int ind);
    void supportAllDone();

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void valueChanged(double);
    void currentIndexChanged(int index);
    void onSupportAllOverhang();
    void onRemoveAllSupport();
    void onAddRod();
    void onRemoveRod();

private:
    bool setBounded(QDoubleSpinBox *box, double value, double min, double max);
    void rodButtonsOff();

    std::unique_ptr<Ui_SupportDialog> ui;
    QWidget *m_pBody = nullptr;
    supportSettings m_Min {};
    supportSettings m_Max {};
    bool m_bSignalsOn = false;
};
