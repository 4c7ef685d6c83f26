/*
 * Window slots that move a profile between the settings hub, profile files, G-code files and the
 * settings dialogs. The hub, m_pProfileWatcher, holds the records: currentProfile() gathers them
 * for writing, and loads and accepted edits go back into it. A profile travels inside G-code by
 * way of a temporary profile file, which writeGCodeWithProfile() fills and
 * onLoadProfileFromGCode() unpacks. The file slots share one order: ask for a path, do the work,
 * and only after success remember the folder or report in the status bar.
 */
#include "mainwindow.h"

#include "cdeletepredefinedialog.h"
#include "cenginelogdialog.h"
#include "cglobalsettings.h"
#include "cslicer.h"
#include "expertsettingsform.h"
#include "mainwindow_p.h"
#include "preferencesettingsform.h"
#include "profile.h"
#include "profileloader.h"
#include "profilewatcher.h"
#include "savepredefineddialog.h"
#include "scene.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QUndoStack>

using namespace MainWindowPrivate;

// ---- profile, G-code and settings ------------------------------------------------

profileLoaderStruct MainWindow::currentProfile() const
{
    const profileWatcher *h = m_pProfileWatcher;
    // The values are matched by position, so this order has to follow the member order of
    // profileLoaderStruct.
    return { h->getBaseSettings(),    h->getAdvancedSettings(), h->getExpertSettings(),
             h->getSupportSettings(), h->getStartGCode(),       h->getEndGCode() };
}

// Joins the current profile and the slicer's G-code into target. On failure it returns false and
// puts the message into *error, so error must not be null; on success it is left untouched.
bool MainWindow::writeGCodeWithProfile(const QString &target, QString *error)
{
    const QString source = m_pSlicer->getGCodePath();
    const QString profilePath = CGlobalSettings::getTempPath() + QStringLiteral("/temp.qmpro");
    profileLoader loader;
    // The profile has to be on disk first, because putProfileToGCode() takes it as a file path.
    bool ok = loader.saveSettings(profilePath, currentProfile());
    if (!ok)
        *error = tr("The profile could not be written to %1.").arg(native(profilePath));
    if (ok && !loader.putProfileToGCode(target, profilePath, source)) {
        ok = false;
        *error = tr("The G-code could not be written to %1.").arg(native(target));
        const QString reason = writeFailureReason(target, loader.copyError());
        if (!reason.isEmpty())
            *error += QLatin1Char('\n') + reason;
    }
    // Reached after success and failure alike, so the temporary file is removed on either path.
    QFile::remove(profilePath);
    return ok;
}

// Saves only G-code that belongs to the platform as it is now; the flag is tested before the
// dialog and again after it.
void MainWindow::onSaveGCode()
{
    if (!m_bGCodeCurrent) {
        statusBar()->showMessage(tr("There is no G-code of the current platform to save yet."),
                                 2000);
        return;
    }
    QString start = CGlobalSettings::getDialogFolder(CGlobalSettings::GCodeFile);
    bool single = false;
    const QString name = m_pScene->getFileName(&single, true);
    // With a folder of /tmp/out and a scene name of cube the dialog starts at /tmp/out/cube.gcode;
    // with no name it starts at the folder alone.
    if (!name.isEmpty())
        start += QDir::separator() + name + QStringLiteral(".gcode");
    QString path = QFileDialog::getSaveFileName(nullptr, tr("Save G-code file"), start,
                                                QStringLiteral("*.gcode"));
    if (path.isEmpty())
        return;
    path = withExtension(path, QStringLiteral(".gcode"));
    // Nothing can change the platform while the dialog runs, but be sure.
    if (!m_bGCodeCurrent)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = writeGCodeWithProfile(path, &error);
    // Qt stacks override cursors, so this restore pairs with the set above. It comes before the
    // warning box, which would otherwise show under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(nullptr, tr("Warning"), error);
        return;
    }
    CGlobalSettings::setLastPath(CGlobalSettings::GCodeFile, folderOf(path));
    statusBar()->showMessage(tr("G-Code saved"), 2000);
}

void MainWindow::onShowSliceEngineLog()
{
    CEngineLogDialog dialog(m_pProfile->isUsingStyle(),
                            m_pSlicer->getSliceLog().join(QStringLiteral("\r\n")), nullptr);
    applyLocale(&dialog);
    dialog.exec();
}

void MainWindow::onOpenProfile()
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("Open a file"), CGlobalSettings::getDialogFolder(CGlobalSettings::ProfileFile),
        QStringLiteral("*") + profileLoader().getExtension());
    if (path.isEmpty() || refusedAsNoFile(path))
        return;
    // A refusal is shown by the hub's failure report.
    if (!m_pProfileWatcher->LoadPredefinedSettings(path))
        return;
    CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(path));
    statusBar()->showMessage(tr("Profile: %1 loaded").arg(baseName(path)), 2000);
}

void MainWindow::onSaveProfile()
{
    saveProfile();
}

// Returns true only once the profile has been written; a cancelled dialog and a failed write both
// give false, so a caller can stop on either.
bool MainWindow::saveProfile()
{
    qDebug() << CGlobalSettings::getLastPath(CGlobalSettings::ProfileFile);
    profileLoader loader;
    const QString extension = loader.getExtension();
    QString path = QFileDialog::getSaveFileName(
        nullptr, tr("Save profile file"),
        CGlobalSettings::getDialogFolder(CGlobalSettings::ProfileFile),
        QStringLiteral("*") + extension);
    if (path.isEmpty())
        return false;
    path = withExtension(path, extension);
    if (!loader.saveSettings(path, currentProfile())) {
        const QString reason = writeFailureReason(path, QString());
        QMessageBox::warning(nullptr, tr("Warning"),
                             tr("The profile could not be written to %1.").arg(native(path))
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        return false;
    }
    CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(path));
    statusBar()->showMessage(tr("Profile: %1 saved").arg(baseName(path)), 2000);
    // With no model on the platform the profile is all the work there is.
    if (m_pScene->getObjectCount() == 0)
        m_pUndoStack->setClean();
    return true;
}

void MainWindow::onLoadProfileFromGCode()
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("Open a file"), CGlobalSettings::getDialogFolder(CGlobalSettings::GCodeFile),
        QStringLiteral("*.gcode"));
    if (path.isEmpty() || refusedAsNoFile(path))
        return;
    // Same temporary path as in writeGCodeWithProfile(), so the two must not overlap.
    const QString profilePath = CGlobalSettings::getTempPath() + QStringLiteral("/temp.qmpro");
    if (!profileLoader().getProfileFromGCode(path, profilePath)) {
        QMessageBox::information(nullptr, tr("Profile load error"),
                                 tr("No profile found in GCode file.\nThis feature only works "
                                    "with GCode files made by Quorvin Maker."),
                                 QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The unpacked file must exist until the hub has loaded it, so it is removed only afterwards,
    // whether or not the load worked.
    const bool loaded = m_pProfileWatcher->LoadPredefinedSettings(profilePath);
    QFile::remove(profilePath);
    if (loaded)
        statusBar()->showMessage(tr("Profile loaded"), 2000);
}

void MainWindow::onResetProfileToDefault()
{
    // No is the default button, so pressing Enter keeps the profile.
    const QMessageBox::StandardButton answer = QMessageBox::question(
        nullptr, tr("Profile reset"),
        tr("This will reset all profile settings to defaults.\nUnless you have saved your "
           "current profile, all settings will be lost!\nDo you really want to reset?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The built-in set goes through the same loading call as a file, told apart by its marker name
    // in place of a path.
    if (answer == QMessageBox::Yes)
        m_pProfileWatcher->LoadPredefinedSettings(
            QString::fromLatin1(profileWatcher::builtInSetName));
}

void MainWindow::onPreference()
{
    preferenceSettings edited;
    // The dialog works on a copy, so cancelling leaves the live preferences alone.
    profileWatcher::copyPreferenceStruct(&edited, m_pProfile->getPreferenceSettings());
    preferenceSettingsForm dialog(m_pProfile->isUsingStyle(), nullptr);
    applyLocale(&dialog);
    dialog.setSettings(&edited);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_pProfileWatcher->setPreferenceSettings(dialog.getPreferencesettings()))
        updateGuiAfterChangePreference();
    // When both changed, only the language notice appears, as one restart covers both.
    if (dialog.isLanguageChanged())
        QMessageBox::information(
            this, tr("Preferences"),
            tr("The language change will take effect after a restart of Vellumcraft Desktop."));
    else if (dialog.isDecimalMarkChanged())
        QMessageBox::information(
            this, tr("Preferences"),
            tr("The decimal mark change will take effect after a restart of Vellumcraft Desktop."));
}

void MainWindow::onOptions() { }

// The predefined sets without the built-in one at their head.
static QStringList userSetNames()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    // removeFirst() needs a list that is not empty.
    if (!names.isEmpty())
        names.removeFirst();
    return names;
}

void MainWindow::onSaveCurrentSettings()
{
    // The dialog gets the address of names, which is declared first and so outlives it.
    QStringList names = userSetNames();
    savePredefinedDialog dialog(m_pProfile->isUsingStyle(), QString(), &names, nullptr);
    applyLocale(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        emit saveSettings(dialog.getName());
}

void MainWindow::onDeletePredefenedSettings()
{
    CDeletePredefineDialog dialog(m_pProfile->isUsingStyle(), userSetNames(), nullptr);
    // The dialog hands over the sets to delete only when the user confirms.
    connect(&dialog, &CDeletePredefineDialog::deletePredefinedSettings, this,
            &MainWindow::deletePredefinedSettings);
    applyLocale(&dialog);
    // Runs after the connection is made, or a confirmation given in the dialog would reach nobody.
    dialog.exec();
}

void MainWindow::onOpenExpertSettings()
{
    profileLoader loader;
    // These records are handed to the dialog by address, so they stand before it and live longer.
    // Only edited goes back to the hub, and only after the dialog is accepted.
    expertSettings min {}, max {}, edited {};
    loader.loadMinMaxExpertSettings(&min, &max);
    profileWatcher::copyExpertStruct(&edited, m_pProfile->getExpertSettings());
    expertSettingsForm dialog(m_pProfile->isUsingStyle(), loader.getStructureType(),
                              loader.getEnableCombing(), nullptr);
    dialog.setSettings(m_pProfile->getPreferenceSettings()->ExtruderCount, &min, &max, &edited);
    applyLocale(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        m_pProfileWatcher->setExpertSettings(&edited);
}
