#include "cprojectfile.h"

#include "meshloader.h"
#include "printableobject.h"
#include "profileloader.h"
#include "regularfile.h"
#include "scene.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextCodec>

namespace {

// A project file lists a few paths; a file far larger is no project.
constexpr qint64 kMaxProjectBytes = 4 * 1024 * 1024;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The name a model gets in the project folder: its source file's name up to
// the first ".", with control characters replaced, since a line feed in it
// would split its line of the project file.
QString modelBaseName(const QString &sourceFile)
{
    QString name = QFileInfo(sourceFile).fileName().section(QLatin1Char('.'), 0, 0);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("model") : name;
}

// Copies made by multiplying share their source's name; later ones get
// "_2", "_3", ... Compared without letter case, so the files stay distinct on
// folders that ignore it.
QString uniqueName(const QString &base, QSet<QString> *used)
{
    QString name = base;
    for (int n = 2; used->contains(name.toLower()); ++n)
        name = QStringLiteral("%1_%2").arg(base).arg(n);
    used->insert(name.toLower());
    return name;
}

// A name for the file in the project folder that the project on disk does
// not name: stem, else "stem.1", "stem.2" ... (the model's base name stays
// the stem, as it is taken up to the first "."). Every suffix is checked.
QString freeName(const QString &prefix, const QString &stem, const QStringList &suffixes,
                 const QSet<QString> &taken)
{
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? stem : QStringLiteral("%1.%2").arg(stem).arg(n);
        bool free = true;
        for (const QString &suffix : suffixes)
            free = free
                && !taken.contains(QFileInfo(prefix + name + suffix).absoluteFilePath().toLower());
        if (free)
            return name;
    }
}

// The lines of a project file: UTF-8 text (Latin-1 for an older file that is
// no valid UTF-8), line feeds with or without carriage returns, empty lines
// dropped. False when the bytes are no such text: a control character or
// fewer than two lines, or no model line before the last one.
bool projectLines(const QByteArray &bytes, QStringList *lines)
{
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QChar c : qAsConst(text)) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\r' && u != '\t') || u == 0x7F)
            return false;
    }
    lines->clear();
    bool hasModel = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty line names nothing; dropping them keeps the profile last
        // even when an edited file ends with a line feed.
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(QLatin1Char('\r')))
            return false;
        lines->append(line);
    }
    for (int i = 0; i + 1 < lines->size(); ++i)
        hasModel = hasModel || lines->at(i).endsWith(QLatin1String(".stl"), Qt::CaseInsensitive);
    return lines->size() >= 2 && hasModel;
}

} // namespace

CProjectFile::CProjectFile(const QString &projectFileName) : m_sFileName(projectFileName) { }

QString CProjectFile::extension()
{
    return QStringLiteral(".vcpro");
}

QString CProjectFile::fileNameFor(const QString &chosenName)
{
    if (chosenName.endsWith(extension(), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + extension();
}

QString CProjectFile::folderFor(const QString &projectFileName)
{
    if (!projectFileName.endsWith(extension(), Qt::CaseInsensitive))
        return QString();
    return projectFileName.left(projectFileName.size() - extension().size());
}

QString CProjectFile::baseName() const
{
    return QFileInfo(m_sFileName).fileName().section(QLatin1Char('.'), 0, 0);
}

bool CProjectFile::saveFailed(const QString &reason)
{
    return fail(tr("Unable to save the Vellumcraft Desktop project file.") + QLatin1Char('\n') + reason);
}

bool CProjectFile::fail(const QString &reason)
{
    m_sError = reason;
    qDebug() << "CProjectFile:" << m_sFileName << reason;
    return false;
}

bool CProjectFile::save(scene *platform, const profileLoaderStruct &profile)
{
    m_models.clear();
    m_missingModels.clear();
    m_sProfileFile.clear();
    m_sMissingProfile.clear();
    m_sError.clear();

    if (!platform || platform->getObjectCount() == 0)
        return saveFailed(tr("There is no model on the platform to save."));
    const QString dir = folder();
    if (dir.isEmpty())
        return saveFailed(tr("The project file name %1 does not end with \"%2\".")
                              .arg(native(m_sFileName), extension()));
    if (baseName().isEmpty() || QFileInfo(dir).fileName().isEmpty())
        return saveFailed(tr("The project needs a name before \"%1\".").arg(extension()));
    if (hasLineBreak(m_sFileName))
        return saveFailed(tr("A project file name cannot hold a line break."));

    // The files of the project now on disk stay as they are until the new
    // project file has replaced it: a save ended half way leaves the old
    // project whole. The new files take other names where needed.
    const QStringList oldFiles = filesOfCurrentProject();
    QSet<QString> taken;
    for (const QString &path : oldFiles)
        taken.insert(QFileInfo(path).absoluteFilePath().toLower());

    QSaveFile file(m_sFileName);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(tr("Cannot write the project file %1: %2")
                              .arg(native(m_sFileName), file.errorString()));
    if (!QDir().mkpath(dir))
        return saveFailed(tr("The project folder %1 cannot be created.").arg(native(dir)));

    const QString prefix = native(dir) + QDir::separator();
    QSet<QString> used;
    QByteArray lines;
    MeshLoader writer;
    for (int i = 0; i < platform->getObjectCount(); ++i) {
        const QString source = platform->getObjectByInd(i)->getFileName();
        const QString name = freeName(prefix, uniqueName(modelBaseName(source), &used),
                                      { QStringLiteral(".stl"), QStringLiteral(".sup") }, taken);
        const QString modelPath = prefix + name + QStringLiteral(".stl");
        const QString supportPath = prefix + name + QStringLiteral(".sup");

        // Written from a copy, so the platform's object stays as it is.
        printableObject *copy = platform->createNewObject(source);
        bool ok = copy && platform->merge(i, copy);
        QString reason;
        if (ok && !writer.saveMeshes(copy, modelPath, QStringLiteral("stl"), false)) {
            ok = false;
            reason = writer.errorString();
        }
        if (ok && !stepDone(modelPath)) {
            platform->deleteNewObject(copy);
            return false;
        }
        if (ok && !copy->saveSupportToFile(supportPath)) {
            ok = false;
            reason = tr("The support file %1 cannot be written.").arg(native(supportPath));
        }
        platform->deleteNewObject(copy);
        if (ok && !stepDone(supportPath))
            return false;
        if (!ok) {
            qDebug() << Q_FUNC_INFO << "Error saving mesh" << modelPath;
            return saveFailed(tr("The model %1 cannot be written.").arg(native(modelPath))
                              + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        }
        lines += modelPath.toUtf8() + '\n';
        m_models << modelPath;
    }

    profileLoader loader;
    const QString profilePath = prefix
        + freeName(prefix, baseName(), { loader.getExtension() }, taken) + loader.getExtension();
    if (!loader.saveSettings(profilePath, profile))
        return saveFailed(tr("The profile %1 cannot be written.").arg(native(profilePath)));
    if (!stepDone(profilePath))
        return false;
    // The profile is the last line, without a line feed, as older projects have it.
    lines += profilePath.toUtf8();

    if (file.write(lines) != lines.size() || !file.commit())
        return saveFailed(tr("Cannot write the project file %1: %2")
                              .arg(native(m_sFileName), file.errorString()));
    m_sProfileFile = profilePath;
    if (!stepDone(m_sFileName))
        return true;

    // The old project's files in the folder that the new one no longer names.
    QSet<QString> named;
    for (const QString &path : qAsConst(m_models))
        named << QFileInfo(path).absoluteFilePath()
              << QFileInfo(MeshLoader::supportFileName(path)).absoluteFilePath();
    named << QFileInfo(profilePath).absoluteFilePath();
    const QString absoluteFolder = QFileInfo(dir).absoluteFilePath();
    for (const QString &path : oldFiles) {
        const QFileInfo info(path);
        if (info.absolutePath() != absoluteFolder || named.contains(info.absoluteFilePath())
            || !info.isFile())
            continue;
        if (!QFile::remove(path))
            qDebug() << Q_FUNC_INFO << "cannot remove the old project file" << path;
        if (!stepDone(path))
            return true;
    }
    return true;
}

bool CProjectFile::stepDone(const QString &path)
{
    if (!m_stepObserver || m_stepObserver(path))
        return true;
    m_sError = QStringLiteral("stopped after ") + path;
    return false;
}

QStringList CProjectFile::filesOfCurrentProject() const
{
    CProjectFile current(m_sFileName);
    if (!QFileInfo(m_sFileName).isFile() || !current.read())
        return QStringList();
    QStringList files;
    for (const QString &model : current.modelFiles() + current.missingModels()) {
        files << model;
        const QString support = MeshLoader::supportFileName(model);
        if (!support.isEmpty())
            files << support;
    }
    if (!current.profileFile().isEmpty())
        files << current.profileFile();
    if (!current.missingProfile().isEmpty())
        files << current.missingProfile();
    return files;
}

bool CProjectFile::read()
{
    m_models.clear();
    m_missingModels.clear();
    m_sProfileFile.clear();
    m_sMissingProfile.clear();
    m_sError.clear();

    const QString notAProject
        = tr("%1 is not a Vellumcraft Desktop project file.").arg(native(m_sFileName));
    QFile file(m_sFileName);
    QString refused, error;
    if (!RegularFile::open(file, &refused, &error)) {
        if (!refused.isEmpty())
            return fail(notAProject + QLatin1Char('\n') + refused);
        return fail(tr("Cannot open the project file %1: %2").arg(native(m_sFileName), error));
    }
    if (file.size() > kMaxProjectBytes)
        return fail(notAProject);
    const QByteArray bytes = file.read(kMaxProjectBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(
            tr("Cannot open the project file %1: %2").arg(native(m_sFileName), file.errorString()));
    QStringList lines;
    if (bytes.size() > kMaxProjectBytes || !projectLines(bytes, &lines))
        return fail(notAProject);

    const QString profilePath = lines.takeLast();
    for (const QString &line : qAsConst(lines)) {
        const QFileInfo info(line);
        if (info.suffix().compare(QLatin1String("stl"), Qt::CaseInsensitive) == 0 && info.isFile())
            m_models << line;
        else
            m_missingModels << line;
    }
    // Only a profile file: any other text would be taken as the name of a
    // predefined set.
    if (profilePath.endsWith(profileLoader().getExtension()) && QFileInfo(profilePath).isFile())
        m_sProfileFile = profilePath;
    else
        m_sMissingProfile = profilePath;
    return true;
}

QString CProjectFile::missingText() const
{
    QStringList parts;
    if (!m_missingModels.isEmpty()) {
        QStringList names;
        for (const QString &path : m_missingModels)
            names << native(path);
        parts << tr("These models of the project were not found and are left out:\n%1")
                     .arg(names.join(QLatin1Char('\n')));
    }
    if (!m_sMissingProfile.isEmpty())
        parts << tr("The profile of the project was not found: %1\nThe current profile stays.")
                     .arg(native(m_sMissingProfile));
    return parts.join(QStringLiteral("\n\n"));
}
