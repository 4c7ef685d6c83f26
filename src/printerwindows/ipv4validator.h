#pragma once

#include <QRegularExpression>
#include <QString>

class QObject;
class QRegularExpressionValidator;

// The dotted IPv4 address of the printer windows: four numbers from 0 to 255
// without leading zeros, joined by dots.
namespace Ipv4 {

QRegularExpression pattern();
// True only when the whole text is such an address.
bool isAddress(const QString &text);
// A validator that limits typing to such addresses.
QRegularExpressionValidator *newValidator(QObject *parent);
// True for a port a printer service can listen on.
inline bool isPort(int port) { return port > 0 && port <= 65535; }

} // namespace Ipv4
