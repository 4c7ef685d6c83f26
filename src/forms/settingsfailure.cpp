/*
 * Shows a modal warning that gives the reason, preceded by the quoted set name when one is known.
 */
#include "settingsfailure.h"

#include <QCoreApplication>
#include <QMessageBox>

void showSettingsFailure(QWidget *parent, const QString &name, const QString &reason)
{
    const QString title = QCoreApplication::translate("settingsFailure", "Settings");
    // Both values are inserted in one pass, so a "%2" inside the name stays as typed.
    const QString text = name.isEmpty()
        ? reason
        : QCoreApplication::translate("settingsFailure", "Settings \"%1\": %2").arg(name, reason);
    QMessageBox::warning(parent, title, text);
}
