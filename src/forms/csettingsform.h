#pragma once

#include "popupformbase.h"

#include <memory>

class Ui_SettingsForm;
class advancedSettingsForm;
class baseSettingsForm;

// Popup with the basic and advanced settings forms on two tabs. The view
// container creates it hidden; the main window wires the two forms to the
// profile change hub through the accessors.
class CSettingsForm : public CPopupFormBase
{
    Q_OBJECT
public:
    explicit CSettingsForm(QWidget *parent);
    ~CSettingsForm() override;

    baseSettingsForm *getBaseSettingsForm() const;
    advancedSettingsForm *getAdvancedSettingsForm() const;
    // The light-grey background of styled popups on both tabs' contents.
    void setCustomStyle();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_SettingsForm> ui;
    QWidget *m_pBody = nullptr;
};
