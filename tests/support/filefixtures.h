#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Whole-file helpers for tests: an unreadable file reads as empty, and writing
// creates the missing parent folders.
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

} // namespace TestSupport
