/*
 * Undo command for the support geometry: it stores the support record from before and after an
 * edit and assigns one of them to the watcher's live record, followed by a notification.
 * Consecutive edits of one field become a single step that spans from the first before to the last
 * after.
 */
#include "changesupportsettings.h"

#include "profilewatcher.h"

#include <QObject>

changeSupportSettings::changeSupportSettings(supportVar var, profileWatcher *watcher,
                                             supportSettings *before, supportSettings *after,
                                             QUndoCommand *parent)
    : QUndoCommand(parent), m_var(var), m_pWatcher(watcher), m_before(*before), m_after(*after)
{
    setTxt(m_var);
}

void changeSupportSettings::undo()
{
    *m_pWatcher->getSupportSettings() = m_before;
    m_pWatcher->update(profileWatcher::UpdateSupport, -1);
}

void changeSupportSettings::redo()
{
    *m_pWatcher->getSupportSettings() = m_after;
    m_pWatcher->update(profileWatcher::UpdateSupport, -1);
}

bool changeSupportSettings::mergeWith(const QUndoCommand *other)
{
    const auto *cmd = static_cast<const changeSupportSettings *>(other);
    // A refusal makes the stack keep the newer command as its own step, so a base height edit does
    // not swallow a later head height edit.
    if (cmd->m_var != m_var)
        return false;
    m_after = cmd->m_after;
    // The label quotes the after value, so it has to be rebuilt once that value is replaced;
    // otherwise it would still show the first edit of the run.
    setTxt(m_var);
    return true;
}

void changeSupportSettings::setTxt(int var)
{
    const auto num = [](double v) { return QString::number(v, 'g', 6); };
    const supportSettings &a = m_after;
    switch (var) {
    case SectionalShape:
        setText(QObject::tr("Set sectional shape (%1)").arg(a.SectionalShape));
        break;
    case BaseDiameter:
        setText(QObject::tr("Set base diameter (%1)").arg(num(a.BaseDiameter)));
        break;
    case BaseHeight:
        setText(QObject::tr("Set base height (%1)").arg(num(a.BaseHeight)));
        break;
    case HeadDiameter:
        setText(QObject::tr("Set head diameter (%1)").arg(num(a.HeadDiameter)));
        break;
    case HeadHeight:
        setText(QObject::tr("Set head height (%1)").arg(num(a.HeadHeight)));
        break;
    case RodDiameter:
        setText(QObject::tr("Set rod diameter (%1)").arg(num(a.RodDiameter)));
        break;
    case DistanceBetweenRod:
        setText(QObject::tr("Set distance between rods (%1)").arg(num(a.DistanceBetweenRod)));
        break;
    default:
        break;
    }
}
