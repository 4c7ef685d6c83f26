/*
 * Builds the popup body from the generated form, gives out its two inner forms and keeps its texts
 * and background in step with language and style. The constructor has to set m_pBody before a
 * language change is handled, because changeEvent retranslates that widget.
 */
#include "csettingsform.h"

#include "popupbody.h"
#include "ui_settingsform.h"

#include <QEvent>

CSettingsForm::CSettingsForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_SettingsForm>())
{
    m_pBody = buildPopupBody(*ui, this, m_Layout);
    CPopupFormBase::setWindowTitle(tr("Settings"));
    setPopupLanguage(this, m_pBody, CPopupFormBase::m_sLang);
}

CSettingsForm::~CSettingsForm() = default;

baseSettingsForm *CSettingsForm::getBaseSettingsForm() const
{
    return ui->baseSettingsWidgets;
}

advancedSettingsForm *CSettingsForm::getAdvancedSettingsForm() const
{
    return ui->advancedSettingsWidget;
}

void CSettingsForm::setCustomStyle()
{
    if (!CPopupFormBase::m_bUsingStyle)
        return;
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QColor(241, 241, 241)));
    for (QWidget *contents : { ui->scrollAreaWidgetContents, ui->scrollAreaWidgetContents_2 }) {
        contents->setPalette(pal);
        // Without auto-fill a child widget does not paint its palette's Window brush, so the grey
        // would not show.
        contents->setAutoFillBackground(true);
    }
}

void CSettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(m_pBody);
    CPopupFormBase::changeEvent(event);
}
