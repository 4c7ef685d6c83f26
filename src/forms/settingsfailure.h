#pragma once

#include <QString>

class QWidget;

// Tells the user why a settings set could not be saved, loaded or deleted.
// The main window connects the hub's settingsFailed(name, reason) to it, so
// a failure reported after any of the forms' save or load requests is seen.
void showSettingsFailure(QWidget *parent, const QString &name, const QString &reason);
