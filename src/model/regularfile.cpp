/*
 * Decides whether a path leads to a regular file and opens it read-only only then. An empty reason
 * means there is no objection, and a filled one is the text shown to the user. On Unix the mode
 * found by path and the mode found on the open descriptor go through the same function, so both
 * checks refuse with the same words. Elsewhere the path is judged once through QFileInfo and Qt
 * opens the file itself.
 */
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_UNIX
QString describe(mode_t mode, const QString &path)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return RegularFile::tr("%1 is a folder, not a file.").arg(native(path));
    if (S_ISFIFO(mode))
        return RegularFile::tr("%1 is a named pipe (FIFO), not a regular file; only regular "
                               "files are read.")
            .arg(native(path));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return RegularFile::tr("%1 is a device, not a regular file; only regular files are read.")
            .arg(native(path));
    if (S_ISSOCK(mode))
        return RegularFile::tr("%1 is a socket, not a regular file; only regular files are read.")
            .arg(native(path));
    return RegularFile::tr("%1 is not a regular file; only regular files are read.")
        .arg(native(path));
}
#endif

} // namespace

QString RegularFile::refusal(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows symbolic links, so a link is judged by what it points to. When it fails, for
    // instance because nothing is there, no reason is given and open() goes on to get the actual
    // error from the system.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return describe(st.st_mode, path);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    if (info.isDir())
        return tr("%1 is a folder, not a file.").arg(native(path));
    return tr("%1 is not a regular file; only regular files are read.").arg(native(path));
#endif
}

bool RegularFile::open(QFile &file, QString *whatItIs, QString *systemError)
{
    QString reason = refusal(file.fileName());
    if (reason.isEmpty()) {
#ifdef Q_OS_UNIX
        // The path may be swapped for a pipe after the check: opened without
        // blocking, the open itself cannot hang, and the descriptor is
        // checked again before anything is read from it.
        const QByteArray path = QFile::encodeName(file.fileName());
        // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC
        // keeps the descriptor out of programs started later.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            // Copied at once, because later calls may overwrite errno.
            const int error = errno;
            if (error == EWOULDBLOCK || error == EAGAIN)
                reason = tr("%1 is held by another program; try again later.")
                             .arg(native(file.fileName()));
            else if (systemError)
                *systemError = qt_error_string(error);
        } else {
            struct stat st;
            if (::fstat(fd, &st) != 0)
                reason = tr("%1 is not a regular file; only regular files are read.")
                             .arg(native(file.fileName()));
            else
                reason = describe(st.st_mode, file.fileName());
            if (reason.isEmpty()) {
                // O_NONBLOCK was wanted for the open alone. It is cleared here with the other
                // flags kept, so reads through the QFile behave as usual.
                const int flags = ::fcntl(fd, F_GETFL);
                // With AutoCloseHandle the QFile takes over the descriptor and closes it. If a
                // step before that fails, the descriptor is still ours and is closed below.
                if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1
                    && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                    if (whatItIs)
                        whatItIs->clear();
                    return true;
                }
            }
            ::close(fd);
        }
#else
        if (file.open(QIODevice::ReadOnly)) {
            if (whatItIs)
                whatItIs->clear();
            return true;
        }
        if (systemError)
            *systemError = file.errorString();
#endif
    }
    if (whatItIs)
        *whatItIs = reason;
    return false;
}
