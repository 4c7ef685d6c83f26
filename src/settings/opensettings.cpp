/*
 * Carries out a change of the whole settings set as one undoable step. The constructor copies the
 * before and after records, so the step no longer depends on the caller's objects, apart from the
 * watcher. undo() and redo() differ only in the flag they give apply(), which writes one side of
 * the copies into the watcher's live records and then calls its update.
 */
#include "opensettings.h"

#include "profilewatcher.h"

#include <QObject>

// Each record and list pointer is dereferenced here, so none of them may be null. The watcher is
// kept as a plain pointer and has to live as long as this command.
openSettings::openSettings(profileWatcher *watcher, advancedSettings *advancedBefore,
                           advancedSettings *advancedAfter, baseSettings *baseBefore,
                           baseSettings *baseAfter, expertSettings *expertBefore,
                           expertSettings *expertAfter, supportSettings *supportBefore,
                           supportSettings *supportAfter, QStringList *startBefore,
                           QStringList *startAfter, QStringList *endBefore, QStringList *endAfter,
                           const QString &label, int oldIndex, int newIndex, QUndoCommand *parent)
    : QUndoCommand(parent),
      m_pWatcher(watcher),
      m_advancedBefore(*advancedBefore),
      m_advancedAfter(*advancedAfter),
      m_baseBefore(*baseBefore),
      m_baseAfter(*baseAfter),
      m_expertBefore(*expertBefore),
      m_expertAfter(*expertAfter),
      m_supportBefore(*supportBefore),
      m_supportAfter(*supportAfter),
      m_startBefore(*startBefore),
      m_startAfter(*startAfter),
      m_endBefore(*endBefore),
      m_endAfter(*endAfter),
      m_iOldIndex(oldIndex),
      m_iNewIndex(newIndex)
{
    setText(QObject::tr("Load predefined settings (%1)").arg(label));
}

void openSettings::apply(bool after)
{
    *m_pWatcher->getAdvancedSettings() = after ? m_advancedAfter : m_advancedBefore;
    profileWatcher::copyBaseStruct(m_pWatcher->getBaseSettings(),
                                   after ? &m_baseAfter : &m_baseBefore);
    profileWatcher::copyExpertStruct(m_pWatcher->getExpertSettings(),
                                     after ? &m_expertAfter : &m_expertBefore);
    *m_pWatcher->getSupportSettings() = after ? m_supportAfter : m_supportBefore;
    *m_pWatcher->getStartGCode() = after ? m_startAfter : m_startBefore;
    *m_pWatcher->getEndGCode() = after ? m_endAfter : m_endBefore;
    // Comes last, so that the update finds all the records already replaced and none from the
    // other side.
    m_pWatcher->update(profileWatcher::UpdateAll, after ? m_iNewIndex : m_iOldIndex);
}

void openSettings::undo()
{
    apply(false);
}

void openSettings::redo()
{
    apply(true);
}
