#include "crunfolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_path;
int g_lockFd = -1;
pid_t g_owner = 0;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Serialises starts of one user: a start that clears stale folders must not
// take the folder of another start that has not locked it yet.
class UserLock
{
public:
    explicit UserLock(const QString &userFolder)
    {
        m_fd = ::open(native(userFolder + QStringLiteral("/.lock")).constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~UserLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also lets go of the lock
    }
    UserLock(const UserLock &) = delete;
    UserLock &operator=(const UserLock &) = delete;

private:
    int m_fd = -1;
};

// True when `folder` is a run folder of this user whose process has ended.
// On true, *held is the open lock file (locked), to close once the folder is
// gone, or -1 when the folder has no lock file at all.
bool isStale(const QString &folder, int *held)
{
    *held = -1;
    struct stat st;
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != geteuid())
        return false;
    const int fd = ::open(native(folder + QLatin1Char('/') + CRunFolder::lockName()).constData(),
                          O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // a start that died before it took its lock
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // its process still runs
        return false;
    }
    *held = fd;
    return true;
}

int clearStaleLocked(const QString &userFolder)
{
    int cleared = 0;
    const QStringList names = QDir(userFolder).entryList(
        { CRunFolder::prefix() + QLatin1Char('*') }, QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString folder = userFolder + QLatin1Char('/') + name;
        if (folder == g_path)
            continue;
        int held = -1;
        if (!isStale(folder, &held))
            continue;
        if (QDir(folder).removeRecursively())
            ++cleared;
        else
            qDebug() << Q_FUNC_INFO << "cannot remove" << folder;
        if (held >= 0)
            ::close(held);
    }
    return cleared;
}

void removeAtExit()
{
    CRunFolder::remove();
}

} // namespace

QString CRunFolder::create(const QString &userFolder)
{
    if (!g_path.isEmpty())
        return g_path;
    const UserLock lock(userFolder);
    clearStaleLocked(userFolder);

    QByteArray name = native(userFolder + QLatin1Char('/') + prefix()
                             + QStringLiteral("%1-XXXXXX").arg(::getpid()));
    if (!::mkdtemp(name.data())) { // mode 0700
        qDebug() << Q_FUNC_INFO << "cannot make a folder in" << userFolder;
        return QString();
    }
    const QString folder = QFile::decodeName(name);
    const int fd = ::open(native(folder + QLatin1Char('/') + lockName()).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        qDebug() << Q_FUNC_INFO << "cannot lock" << folder;
        if (fd >= 0)
            ::close(fd);
        QDir(folder).removeRecursively();
        return QString();
    }
    g_path = folder;
    g_lockFd = fd;
    g_owner = ::getpid();
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(removeAtExit);
    }
    return g_path;
}

QString CRunFolder::path()
{
    return g_path;
}

void CRunFolder::remove()
{
    // A forked child that never reached exec must not take its parent's folder.
    if (g_path.isEmpty() || g_owner != ::getpid())
        return;
    QDir(g_path).removeRecursively();
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = -1;
    g_path.clear();
}

int CRunFolder::clearStale(const QString &userFolder)
{
    const UserLock lock(userFolder);
    return clearStaleLocked(userFolder);
}
