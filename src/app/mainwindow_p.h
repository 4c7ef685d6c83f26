#pragma once

// Helpers MainWindow's sources share: dialog locale and the file-name
// pieces status texts and file choosers show.

#include "mainwindow.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace MainWindowPrivate {

// Dialogs opened by commands use the chosen language's numbers.
inline void applyLocale(QWidget *dialog)
{
    if (!MainWindow::m_sLang.isEmpty())
        dialog->setLocale(QLocale(MainWindow::m_sLang));
}

// A file's name up to its first ".", for status texts.
inline QString baseName(const QString &path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

inline QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

inline QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A chosen save name with the file type's extension appended, unless it
// already ends with it in any letter case: "CAPS.STL" stays as it is.
inline QString withExtension(const QString &name, const QString &extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

// Why a file could not be written to path, for the message that says so: a
// folder that is not there is named; otherwise the system's reason.
inline QString writeFailureReason(const QString &path, const QString &systemReason)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return MainWindow::tr("The folder %1 does not exist.").arg(native(folder.filePath()));
    return systemReason;
}

// Profiles and G-code are read on the main thread: a pipe or a device named
// like one would keep the window waiting for ever, so such a path is refused
// with a message that says what it is.
inline bool refusedAsNoFile(const QString &path)
{
    const QString refusal = RegularFile::refusal(path);
    if (refusal.isEmpty())
        return false;
    QMessageBox::warning(nullptr, MainWindow::tr("Warning"), refusal);
    return true;
}

} // namespace MainWindowPrivate
