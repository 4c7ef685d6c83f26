#pragma once

#include "popupformbase.h"

#include <QStringList>

#include <memory>

class Ui_pluginsForm;

// The plug-ins popup: keeps the list of plug-in folders (the fixed one in
// the settings folder first, then those the user added), opens the help
// page and warns that no plug-in is selected. No plug-in format exists, so
// nothing is loaded from the folders.
class CPluginsForm : public CPopupFormBase
{
    Q_OBJECT

public:
    explicit CPluginsForm(QWidget *parent = nullptr);
    ~CPluginsForm() override;

    void connectSlots();
    void addPluginsToList(const QString &path);
    // Appends a folder the list does not hold yet and remembers it as the
    // last plug-ins folder; false (and no change) otherwise.
    bool addPluginsFolder(const QString &path);
    QStringList pluginsPaths() const { return m_pluginsPaths; }

public slots:
    void onOpenPluginsLocation();
    void onHelpPlugins();
    void onAddPlugin();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_pluginsForm> ui;
    // The form's widgets live in a body of their own: the popup base
    // already owns the panel's layout.
    QWidget *m_pBody = nullptr;
    QStringList m_pluginsPaths;
};
