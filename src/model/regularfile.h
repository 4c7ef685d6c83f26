#pragma once

#include <QCoreApplication>
#include <QString>

class QFile;

// Opens files for reading only when they are regular files. A named pipe, a
// device or a socket can keep a reader waiting for ever (a pipe that nobody
// writes to never ends), and a folder is no file at all: such a path is
// refused with a text that says what it is.
class RegularFile
{
    Q_DECLARE_TR_FUNCTIONS(RegularFile)

public:
    // Opens `file` (its name set) read-only. On failure `whatItIs` gets the
    // reason for the user when the path is something other than a regular
    // file, or is held by another program; it stays empty when the file
    // simply cannot be opened (missing, no permission), so the caller can
    // give its own message for that; `systemError` then gets the system's
    // reason.
    static bool open(QFile &file, QString *whatItIs, QString *systemError = nullptr);
    // Why the path is not a regular file, for the user; empty when it is one
    // or when nothing is there.
    static QString refusal(const QString &path);
};
