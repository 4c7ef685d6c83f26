#include "csettingsform.h"

#include "ui_settingsform.h"

#include <QEvent>
#include <QLocale>

CSettingsForm::CSettingsForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_SettingsForm>())
{
    ui->setupUi(this);
    ui->verticalLayout->setParent(nullptr);
    m_Layout.addLayout(ui->verticalLayout, 1, 0, -1, -1);
    CPopupFormBase::setWindowTitle(tr("Settings"));
    if (!CPopupFormBase::m_sLang.isEmpty())
        setLocale(QLocale(CPopupFormBase::m_sLang));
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
        contents->setAutoFillBackground(true);
    }
}

void CSettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    CPopupFormBase::changeEvent(event);
}
