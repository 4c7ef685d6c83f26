/*
 * Builds one pattern for dotted IPv4 addresses and serves it both to a whole-text check and to a
 * typing validator.
 */
#include "ipv4validator.h"

#include <QRegularExpressionValidator>

namespace Ipv4 {

QRegularExpression pattern()
{
    return QRegularExpression(QStringLiteral(
        "(([0-9]|([1-9][0-9])|(1[0-9]{2})|(2[0-4][0-9])|(25[0-5]))\\.){3}"
        "([0-9]|([1-9][0-9])|(1[0-9]{2})|(2[0-4][0-9])|(25[0-5]))"));
}

bool isAddress(const QString &text)
{
    // Anchored because the bare pattern also matches inside longer text, as in 1.2.3.4567.
    static const QRegularExpression whole(
        QRegularExpression::anchoredPattern(pattern().pattern()));
    return whole.match(text).hasMatch();
}

QRegularExpressionValidator *newValidator(QObject *parent)
{
    return new QRegularExpressionValidator(pattern(), parent);
}

} // namespace Ipv4
