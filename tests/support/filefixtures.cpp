/*
 * Whole-file reads and writes in one call each, where failure shows only in the return value.
 */
#include "filefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A partial write also counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace TestSupport
