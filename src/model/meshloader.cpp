/*
 * Picks the reader or writer for a model file by its type and passes on the outcome. STL goes
 * through StlLoader; the other formats known here end in notImplemented, and anything else gets an
 * error text. Files are loaded either by name or from a queue given at construction, one per call.
 * Each load or save first clears m_sError, so the text afterwards belongs to the latest call.
 */
#include "meshloader.h"

#include "printableobject.h"
#include "stlloader.h"

#include <QDebug>
#include <QFileInfo>

MeshLoader::MeshLoader(QObject *parent)
    : QObject(parent),
      m_loadExtensions { QStringLiteral("stl") },
      m_saveExtensions { QStringLiteral("stl") }
{ }

MeshLoader::MeshLoader(QStringList files, QObject *parent) : MeshLoader(parent)
{
    // Names with another suffix are dropped silently: "Part.STL" is queued, "part.obj" is not.
    // That lets the queue version of loadMeshes call the STL reader without looking at the type.
    for (const QString &name : files) {
        if (QFileInfo(name).suffix().compare(QLatin1String("stl"), Qt::CaseInsensitive) == 0)
            m_queue.append(name);
    }
}

MeshLoader::~MeshLoader()
{
    // Whoever listens to progress gets a final 100 when the loader goes away, even after a failed
    // load.
    emit progress(100);
}

QString MeshLoader::loadFilterString() const
{
    // The first entry covers all formats together, followed by one entry per format. With stl
    // alone the result is "Mesh files ( *.stl *.STL);;STL Files (*.stl *.STL)".
    QString filter = tr("Mesh files (");
    for (int i = 0; i < m_loadExtensions.size(); ++i) {
        const QString &e = m_loadExtensions.at(i);
        filter += QStringLiteral(" *.%1 *.%2").arg(e, e.toUpper());
        filter += (i == m_loadExtensions.size() - 1) ? QStringLiteral(");;") : QStringLiteral(" ");
    }
    QStringList entries;
    for (const QString &e : m_loadExtensions)
        entries << tr("%1 Files (*.%2 *.%3)").arg(e.toUpper(), e, e.toUpper());
    return filter + entries.join(QStringLiteral(";;"));
}

QString MeshLoader::saveFilterString() const
{
    QStringList entries;
    for (const QString &e : m_saveExtensions)
        entries << tr("%1 Files (*.%2)").arg(e.toUpper(), e);
    return entries.join(QStringLiteral(";;"));
}

QString MeshLoader::loadSupportedExtensions() const
{
    return m_loadExtensions.join(QStringLiteral(", "));
}

QString MeshLoader::saveSupportedExtensions() const
{
    return m_saveExtensions.join(QStringLiteral(", "));
}

QString MeshLoader::getNextFileName() const
{
    // Only looks at the head of the queue; the name is removed by the next queued load.
    return m_queue.isEmpty() ? QString("") : m_queue.first();
}

QString MeshLoader::supportFileName(const QString &modelFileName)
{
    // Only the part after the last dot is replaced: "part.v2.stl" becomes "part.v2.sup". A name
    // without a suffix gives an empty string, which loadStlFile takes as no support file.
    const QString suffix = QFileInfo(modelFileName).suffix();
    if (suffix.isEmpty())
        return QString();
    return modelFileName.left(modelFileName.size() - suffix.size()) + QStringLiteral("sup");
}

// The lower-case file type: the given extension (or what follows its last
// "." when it is a longer text), else the file's own suffix.
QString MeshLoader::fileType(const QString &extension, const QString &fileName)
{
    // "STL" gives "stl", and so does "models/Part.STL". A path without a dot in its file name
    // gives an empty type, which the callers report as unknown.
    if (extension.isEmpty())
        return QFileInfo(fileName).suffix().toLower();
    if (extension.contains(QLatin1Char('.')) || extension.contains(QLatin1Char('/')))
        return QFileInfo(extension).suffix().toLower();
    return extension.toLower();
}

bool MeshLoader::notImplemented(const char *func)
{
    // The caller passes its own Q_FUNC_INFO, so the log shows which format was asked for. The
    // result is always false, so callers can return it directly.
    qDebug().noquote() << func << "Sorry, this feature is not yet implemented.";
    m_sError = tr("Sorry, this feature is not yet implemented.");
    return false;
}

bool MeshLoader::loadMeshes(printableObject *obj, QString fileName, QString extension)
{
    m_pObject = obj;
    m_sFileName = fileName;
    m_sError.clear();
    // A given extension wins over the file's own suffix, so "part.bin" with extension "stl" is
    // read as STL.
    const QString type = fileType(extension, fileName);
    if (type == QLatin1String("stl"))
        return loadStlFile(obj, fileName);
    if (type == QLatin1String("obj"))
        return loadObjFile(obj, fileName);
    if (type == QLatin1String("amf"))
        return loadAmfFile(obj, fileName);
    if (type == QLatin1String("dae"))
        return loadDaeFile(obj, fileName);
    m_sError = tr("Unknown model file type: %1").arg(QFileInfo(fileName).fileName());
    return false;
}

bool MeshLoader::loadMeshes(printableObject *obj)
{
    m_pObject = obj;
    m_sError.clear();
    // An empty queue returns false with an empty error text.
    if (m_queue.isEmpty())
        return false;
    // The name leaves the queue before loading, so a file that fails is not tried again and the
    // next call moves on.
    m_sFileName = m_queue.takeFirst();
    return loadStlFile(obj, m_sFileName);
}

bool MeshLoader::loadStlFile(printableObject *obj, QString fileName)
{
    StlLoader reader;
    // The reader's progress is passed on as this loader's own signal; the connection ends with the
    // local reader.
    connect(&reader, &StlLoader::progress, this, &MeshLoader::progress);
    const bool ok = reader.loadStlFile(obj, fileName);
    m_sError = reader.errorString();
    // Columns saved with a project lie beside the model.
    const QString supportFile = supportFileName(fileName);
    // Restoring columns has no effect on the return value or error text, which describe the model
    // alone.
    if (obj && !supportFile.isEmpty() && QFileInfo::exists(supportFile))
        obj->restoreSupportFromFile(supportFile);
    return ok;
}

bool MeshLoader::loadObjFile(printableObject *, QString)
{
    return notImplemented(Q_FUNC_INFO);
}

bool MeshLoader::loadAmfFile(printableObject *, QString)
{
    return notImplemented(Q_FUNC_INFO);
}

bool MeshLoader::loadDaeFile(printableObject *, QString)
{
    return notImplemented(Q_FUNC_INFO);
}

bool MeshLoader::saveMeshes(printableObject *obj, QString fileName, QString extension,
                            bool withSupports)
{
    m_pObject = obj;
    m_sFileName = fileName;
    m_sError.clear();
    const QString type = fileType(extension, fileName);
    if (type == QLatin1String("stl"))
        return saveStlFile(obj, fileName, withSupports);
    // Saving knows fewer types than loading: obj and dae are reported as unknown here.
    if (type == QLatin1String("amf"))
        return saveAmfFile(obj, fileName);
    m_sError = tr("Unknown model file type: %1").arg(QFileInfo(fileName).fileName());
    return false;
}

bool MeshLoader::saveStlFile(printableObject *obj, QString fileName, bool withSupports)
{
    // The writer's progress is not connected, so saving sends no progress from here.
    StlLoader writer;
    const bool ok = writer.saveStlFile(obj, fileName, withSupports);
    m_sError = writer.errorString();
    return ok;
}

bool MeshLoader::saveAmfFile(printableObject *, QString)
{
    return notImplemented(Q_FUNC_INFO);
}
