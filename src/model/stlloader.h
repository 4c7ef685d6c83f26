#pragma once

#include <QObject>
#include <QString>

class QFile;
class printableObject;

// Reads binary and ASCII STL files into the last mesh of a printable object
// and writes printable objects (optionally with their support columns) as
// binary STL. One instance serves one load or one save.
class StlLoader : public QObject
{
    Q_OBJECT
public:
    explicit StlLoader(QObject *parent = nullptr);

    // Reads the file into obj's last mesh and finishes the object; true when
    // the whole file was read.
    bool loadStlFile(printableObject *obj, const QString &fileName);
    // The two readers work on an open file from its start.
    bool loadBinaryStl(QFile &file);
    bool loadAsciiStl(QFile &file);
    // Writes obj's placed vertices as binary STL; the old file stays intact
    // unless the new one was written completely.
    bool saveStlFile(printableObject *obj, const QString &fileName, bool withSupports);

    // Why the last load or save failed, for the user; empty after success.
    QString errorString() const { return m_sError; }

signals:
    void progress(int val);

private:
    bool readStlFile(printableObject *obj, const QString &fileName);
    bool writeStlFile(printableObject *obj, const QString &fileName, bool withSupports);
    bool fail(const char *func, const QString &logText, const QString &userText);
    bool fail(const char *func, const char *text);
    // Logs `text` with its %1, %2 ... filled in and keeps its translation for the user.
    template<typename... Args>
    bool failWith(const char *func, const char *text, const Args &...args);
    void reportProgress(int value, int &last);

    printableObject *m_pObj = nullptr;
    QString m_sFileName;
    QString m_sError;
};
