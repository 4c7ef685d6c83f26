#pragma once

#include <QString>

// The temporary folder of this running application: a folder of its own
// inside the user's private temporary folder, so two windows never share the
// engine's input and output. It is made at start and removed at exit. The
// process holds a lock on a file inside it for as long as it runs; a folder
// whose lock can be taken belongs to a process that ended without removing
// it (a crash, a kill), and the next start clears it.
class CRunFolder
{
public:
    // Clears the folders that ended processes left in `userFolder`, then
    // makes this process's own (mode 0700) and returns it; the same folder
    // on later calls. Empty when it cannot be made.
    static QString create(const QString &userFolder);
    // This process's folder, empty before create() or after remove().
    static QString path();
    // Removes this process's folder and everything in it; create() arranges
    // for this to run at exit.
    static void remove();
    // Removes the folders in `userFolder` whose process no longer runs and
    // returns how many went. Live folders, this process's own among them,
    // stay.
    static int clearStale(const QString &userFolder);

    // The name every run folder starts with.
    static QString prefix() { return QStringLiteral("run-"); }
    // The file inside a run folder that its process keeps locked.
    static QString lockName() { return QStringLiteral(".lock"); }
};
