#pragma once

#include "settingsrecords.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class scene;

// A project: every object of the platform as its own STL file with a support
// file beside it, and the print profile, in one folder next to a small text
// file "<name>.vcpro". The text file holds one line per model (full path,
// ended by a line feed) and, last, the profile's full path without a line
// feed; it is UTF-8 and replaced only once it is written whole.
//
// A save is all or nothing: the files that the project on disk names are
// not replaced before the new project file is (new files take the name
// "<name>.1" where needed), and only then are the old ones removed.
//
// Writing: CProjectFile(path).save(scene, profile). Reading: read() sorts the
// listed models into those that are there and those that are missing, and
// finds the profile; loading the models is left to the caller.
class CProjectFile
{
    Q_DECLARE_TR_FUNCTIONS(CProjectFile)

public:
    explicit CProjectFile(const QString &projectFileName);

    // ".vcpro"
    static QString extension();
    // The project file for a name chosen in a save dialog: ".vcpro" is
    // appended unless the name already ends with it (any letter case).
    static QString fileNameFor(const QString &chosenName);
    // The project's folder: the file name without its trailing ".vcpro";
    // /p/x.vcpro.vcpro keeps its folder /p/x.vcpro.
    static QString folderFor(const QString &projectFileName);

    QString fileName() const { return m_sFileName; }
    QString folder() const { return folderFor(m_sFileName); }
    // The project file's name up to its first "." (for status texts).
    QString baseName() const;

    // Writes the folder (created when missing) with one STL and one support
    // file per object, the profile file and then the project file. The
    // project file is left untouched unless everything was written.
    bool save(scene *platform, const profileLoaderStruct &profile);
    // For tests: called after each file save() has written or removed;
    // false ends the save at that point, as an ended program would.
    void setStepObserver(std::function<bool(const QString &path)> observer)
    {
        m_stepObserver = std::move(observer);
    }

    // Reads the project file (line feeds with or without carriage returns).
    // False when it cannot be read or is no project (no regular file, no
    // text of paths with a model line); missing models or a missing profile
    // are reported by the accessors below and leave the result true.
    bool read();

    // After read(): the listed models that exist, in project order (hand them
    // to MeshLoader(QStringList)). After save(): the model files written.
    QStringList modelFiles() const { return m_models; }
    // After read(): listed models that are not there (or are no STL file).
    QStringList missingModels() const { return m_missingModels; }
    // The profile file; after read() empty when the listed one is missing.
    QString profileFile() const { return m_sProfileFile; }
    // After read(): the listed profile when it is missing, else empty.
    QString missingProfile() const { return m_sMissingProfile; }
    // A text naming what read() found missing; empty when nothing is.
    QString missingText() const;
    // Why save() or read() failed, for the user.
    QString errorString() const { return m_sError; }

private:
    bool fail(const QString &reason);
    bool saveFailed(const QString &reason);
    bool stepDone(const QString &path);
    // The files the project file on disk names: models, their support files
    // and the profile; empty when there is none.
    QStringList filesOfCurrentProject() const;

    QString m_sFileName;
    QStringList m_models;
    QStringList m_missingModels;
    QString m_sProfileFile;
    QString m_sMissingProfile;
    QString m_sError;
    std::function<bool(const QString &)> m_stepObserver;
};
