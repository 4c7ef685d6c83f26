/*
 * Turns the outcome of a broken-off upload into text for the user. The factories set state, name
 * and sizes together, sentence() words them, and endText() joins that to a reason without a stray
 * space when either is empty.
 */
#include "ckeptfile.h"

#include <QLocale>

CKeptFile CKeptFile::known(const QString &name, qint64 bytes, qint64 size)
{
    CKeptFile kept;
    kept.m_state = Known;
    kept.m_sName = name;
    // Keeps the count within the file: 1200 of 1000 bytes becomes 1000, which sentence() takes for
    // a whole file and passes over.
    kept.m_iBytes = qBound<qint64>(0, bytes, size);
    kept.m_iSize = size;
    return kept;
}

CKeptFile CKeptFile::unknown(const QString &name, qint64 size)
{
    // Of an empty file nothing can be missing.
    if (size <= 0)
        return known(name, 0, 0);
    CKeptFile kept;
    kept.m_state = Unknown;
    kept.m_sName = name;
    kept.m_iSize = size;
    return kept;
}

CKeptFile CKeptFile::maybeEmpty(const QString &name)
{
    CKeptFile kept;
    kept.m_state = MaybeEmpty;
    kept.m_sName = name;
    return kept;
}

QString CKeptFile::sentence() const
{
    const QLocale locale;
    switch (m_state) {
    case NoFile:
        return QString();
    case Known:
        // Tested before the whole-file check: an empty file has 0 of 0 bytes and would otherwise
        // count as complete and go unmentioned.
        if (m_iBytes == 0)
            return tr("An empty file %1 stays on the printer.").arg(m_sName);
        if (m_iBytes >= m_iSize)
            return QString();
        return tr("A partial file %1 stays on the printer: %2 of its %3 bytes.")
            .arg(m_sName, locale.toString(m_iBytes), locale.toString(m_iSize));
    case MaybeEmpty:
        return tr("An empty file %1 may stay on the printer.").arg(m_sName);
    case Unknown:
        return tr("A partial file %1 may stay on the printer: how many of its %2 bytes arrived "
                  "cannot be known.")
            .arg(m_sName, locale.toString(m_iSize));
    }
    return QString();
}

QString CKeptFile::endText(const QString &reason) const
{
    const QString about = sentence();
    if (about.isEmpty())
        return reason;
    if (reason.isEmpty())
        return about;
    return reason + QLatin1Char(' ') + about;
}
