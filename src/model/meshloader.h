#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class printableObject;

// Loads and saves a printable object's model file by its file type, one file
// or a queue of files (a project), and builds the file dialog filters. Loads
// run in a worker thread on an object the scene does not hold yet.
class MeshLoader : public QObject
{
    Q_OBJECT
public:
    explicit MeshLoader(QObject *parent = nullptr);
    // Queues the files whose own suffix is "stl" (any case), in order.
    explicit MeshLoader(QStringList files, QObject *parent = nullptr);
    // Emits progress(100) first.
    ~MeshLoader() override;

    QString loadFilterString() const;
    QString saveFilterString() const;
    QString loadSupportedExtensions() const;
    QString saveSupportedExtensions() const;

    QString getNextFileName() const;
    bool isQueueEmpty() const { return m_queue.isEmpty(); }
    printableObject *getPrintableObject() const { return m_pObject; }
    QString getFileName() const { return m_sFileName; }
    // Why the last load or save failed, for the user; empty after success.
    QString errorString() const { return m_sError; }

    // `extension` is the file's suffix ("stl", "STL"; a longer text counts by
    // what follows its last "."); an empty one is taken from fileName.
    bool loadMeshes(printableObject *obj, QString fileName, QString extension);
    // Loads the next queued file.
    bool loadMeshes(printableObject *obj);
    bool loadStlFile(printableObject *obj, QString fileName);
    bool loadObjFile(printableObject *obj, QString fileName);
    bool loadAmfFile(printableObject *obj, QString fileName);
    bool loadDaeFile(printableObject *obj, QString fileName);

    bool saveMeshes(printableObject *obj, QString fileName, QString extension, bool withSupports);
    bool saveStlFile(printableObject *obj, QString fileName, bool withSupports);
    bool saveAmfFile(printableObject *obj, QString fileName);

    // The support file beside a model: its path with the last suffix
    // replaced by "sup"; empty when the file name has no suffix.
    static QString supportFileName(const QString &modelFileName);

signals:
    void progress(int val);

private:
    static QString fileType(const QString &extension, const QString &fileName);
    bool notImplemented(const char *func);

    QStringList m_loadExtensions;
    QStringList m_saveExtensions;
    printableObject *m_pObject = nullptr;
    QString m_sFileName;
    QStringList m_queue;
    QString m_sError;
};
