/*
 * Undoes and repeats the deletion of predefined sets by swapping whole profile copies. Each
 * direction writes the saved values into the watcher's live records, then has a profileLoader
 * restore or delete the named sets, and finally tells the watcher to update with the matching
 * index.
 */
#include "deletesettings.h"

#include "profileloader.h"
#include "profilewatcher.h"

#include <QDebug>
#include <QObject>

// The records and lists are copied through their pointers, so none may be null, and the caller's
// originals may change or go away afterwards.
deleteSettings::deleteSettings(profileWatcher *watcher, advancedSettings *advancedBefore,
                               advancedSettings *advancedAfter, baseSettings *baseBefore,
                               baseSettings *baseAfter, expertSettings *expertBefore,
                               expertSettings *expertAfter, supportSettings *supportBefore,
                               supportSettings *supportAfter, QStringList *startBefore,
                               QStringList *startAfter, QStringList *endBefore,
                               QStringList *endAfter, const QStringList &names, int oldIndex,
                               int newIndex, QUndoCommand *parent)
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
      m_names(names),
      m_iOldIndex(oldIndex),
      m_iNewIndex(newIndex)
{
    setText(QObject::tr("Delete predefined settings (%1)").arg(names.join(QStringLiteral(", "))));
}

// Writes into the watcher's existing objects and does not replace them, so pointers to those
// records stay valid. It sends no update itself; undo() and redo() do that afterwards.
void deleteSettings::apply(bool after)
{
    *m_pWatcher->getAdvancedSettings() = after ? m_advancedAfter : m_advancedBefore;
    profileWatcher::copyBaseStruct(m_pWatcher->getBaseSettings(),
                                   after ? &m_baseAfter : &m_baseBefore);
    profileWatcher::copyExpertStruct(m_pWatcher->getExpertSettings(),
                                     after ? &m_expertAfter : &m_expertBefore);
    *m_pWatcher->getSupportSettings() = after ? m_supportAfter : m_supportBefore;
    *m_pWatcher->getStartGCode() = after ? m_startAfter : m_startBefore;
    *m_pWatcher->getEndGCode() = after ? m_endAfter : m_endBefore;
}

void deleteSettings::undo()
{
    apply(false);
    profileLoader loader;
    // A failure is only logged: the profile values are already back, and the update below still
    // has to announce them.
    if (!loader.restorePredefinedSettings(m_names))
        qDebug() << Q_FUNC_INFO << "could not restore" << m_names;
    m_pWatcher->update(profileWatcher::UpdateAll, m_iOldIndex);
}

void deleteSettings::redo()
{
    // The hub has already deleted the sets when it pushed this command.
    if (m_bFirstRedo) {
        // QUndoStack::push() calls redo() at once, so without this flag the sets would be deleted
        // a second time.
        m_bFirstRedo = false;
        return;
    }
    apply(true);
    profileLoader loader;
    if (!loader.deletePredefinedSettings(m_names))
        qDebug() << Q_FUNC_INFO << "could not delete" << m_names;
    m_pWatcher->update(profileWatcher::UpdateAll, m_iNewIndex);
}
