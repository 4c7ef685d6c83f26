/*
 * Shows the plug-ins panel and keeps its folder list. The constructor fills the list from the
 * settings; later a new folder goes through addPluginsFolder, which also stores it where the
 * constructor looks for it next time. The buttons reach their slots through the connections made
 * in connectSlots.
 */
#include "pluginsform.h"

#include "cglobalsettings.h"
#include "ui_pluginsForm.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

CPluginsForm::CPluginsForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_pluginsForm>())
{
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    ui->verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    m_Layout.setContentsMargins(21, 0, 9, 12);
    // Row 0 holds the base's title bar, so the body starts at row 1; the spans of -1 stretch it to
    // the last row and column.
    m_Layout.addWidget(m_pBody, 1, 0, -1, -1);
    resize(m_pBody->size());
    setWindowTitle(tr("Plugins"));
    connectSlots();

    m_pluginsPaths.append(CGlobalSettings::getPluginsPath());
    // The remembered folder may be the fixed one itself, which must be listed once.
    const QString last = CGlobalSettings::getLastPath(CGlobalSettings::PluginsFile);
    if (!last.isEmpty() && last != m_pluginsPaths.first())
        m_pluginsPaths.append(last);
    for (const QString &path : qAsConst(m_pluginsPaths))
        addPluginsToList(path);

    if (!m_sLang.isEmpty()) {
        setLocale(QLocale(m_sLang));
        m_pBody->setLocale(QLocale(m_sLang));
    }
}

// Defined here because unique_ptr needs the complete Ui_pluginsForm to delete it, and the header
// only declares that class.
CPluginsForm::~CPluginsForm() = default;

void CPluginsForm::connectSlots()
{
    connect(ui->pushButtonAdd, &QPushButton::clicked, this, &CPluginsForm::onAddPlugin);
    connect(ui->pushButtonHelp, &QPushButton::clicked, this, &CPluginsForm::onHelpPlugins);
    connect(ui->pushButtonOpenPluginsLocation, &QPushButton::clicked, this,
            &CPluginsForm::onOpenPluginsLocation);
}

void CPluginsForm::addPluginsToList(const QString &)
{
    // There is no plug-in format to look for yet.
}

bool CPluginsForm::addPluginsFolder(const QString &path)
{
    // A cancelled folder dialog ends up here as an empty path.
    if (path.isEmpty() || m_pluginsPaths.contains(path))
        return false;
    m_pluginsPaths.append(path);
    addPluginsToList(path);
    CGlobalSettings::setLastPath(CGlobalSettings::PluginsFile, path);
    return true;
}

void CPluginsForm::onOpenPluginsLocation()
{
    const QString path = QFileDialog::getExistingDirectory(
            nullptr, tr("Plugins Location"),
            CGlobalSettings::getLastPath(CGlobalSettings::PluginsFile),
            QFileDialog::ShowDirsOnly);
    addPluginsFolder(path);
}

void CPluginsForm::onHelpPlugins()
{
    QDesktopServices::openUrl(QUrl(CGlobalSettings::getOnlineManualPluginsUrl()));
}

void CPluginsForm::onAddPlugin()
{
    if (ui->listWidget->currentRow() >= 0)
        return;
    QMessageBox::warning(nullptr, tr("Warning: no plugin selected"),
                         tr("You need to select a plugin before you can add anything."),
                         QMessageBox::Ok);
}

void CPluginsForm::changeEvent(QEvent *event)
{
    // The texts belong to m_pBody, the widget that setupUi was run on.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(m_pBody);
    CPopupFormBase::changeEvent(event);
}
