#pragma once

#include <QCoreApplication>
#include <QString>

// What an upload that ended early leaves on the printer under the file's
// name: nothing, a number of bytes the printer confirmed, or an amount that
// cannot be known because the printer did not say how far it read.
class CKeptFile
{
    Q_DECLARE_TR_FUNCTIONS(CKeptFile)
public:
    enum State { NoFile, Known, Unknown, MaybeEmpty };

    static CKeptFile none() { return CKeptFile(); }
    static CKeptFile known(const QString &name, qint64 bytes, qint64 size);
    static CKeptFile unknown(const QString &name, qint64 size);
    // Announced to the printer, no data sent: it may have made the file.
    static CKeptFile maybeEmpty(const QString &name);

    State state() const { return m_state; }
    qint64 bytes() const { return m_iBytes; }

    // The sentence about the file; empty when no file, or the whole of it,
    // stays on the printer.
    QString sentence() const;
    // The reason, then that sentence.
    QString endText(const QString &reason) const;

private:
    State m_state = NoFile;
    QString m_sName;
    qint64 m_iBytes = 0;
    qint64 m_iSize = 0;
};
