/*
 * Undo command for the basic settings: it holds the complete record from before and after an edit
 * and copies one or the other into the watcher's live record. The edited field and, for
 * temperatures, the extruder index say what the edit was about. They steer the label and the merge
 * test but not the copying, which covers the record as a whole. After each copy the watcher is
 * told that the base record changed.
 */
#include "changebasesettings.h"

#include "profilewatcher.h"

#include <QObject>

changeBaseSettings::changeBaseSettings(baseVar var, int extruder, profileWatcher *watcher,
                                       baseSettings *before, baseSettings *after,
                                       QUndoCommand *parent)
    // The index picks one of four temperatures; keep it inside them.
    : QUndoCommand(parent),
      m_var(var),
      m_iExtruder(extruder < 0 ? 0 : (extruder > 3 ? 3 : extruder)),
      m_pWatcher(watcher)
{
    // The command fills records of its own, because undo and redo run long after the constructor's
    // arguments were valid.
    profileWatcher::copyBaseStruct(&m_before, before);
    profileWatcher::copyBaseStruct(&m_after, after);
    setTxt(m_var);
}

void changeBaseSettings::undo()
{
    // The whole record goes back, not just the edited field, so a change made to the live record
    // without a command is overwritten too.
    profileWatcher::copyBaseStruct(m_pWatcher->getBaseSettings(), &m_before);
    m_pWatcher->update(profileWatcher::UpdateBase, -1);
}

void changeBaseSettings::redo()
{
    profileWatcher::copyBaseStruct(m_pWatcher->getBaseSettings(), &m_after);
    m_pWatcher->update(profileWatcher::UpdateBase, -1);
}

bool changeBaseSettings::mergeWith(const QUndoCommand *other)
{
    const auto *cmd = static_cast<const changeBaseSettings *>(other);
    if (cmd->m_var != m_var)
        return false;
    // The four temperatures share one tag, so the index has to match as well. Without this test,
    // an edit of extruder 2 right after extruder 1 would vanish into the first step and its label.
    if (m_var == PrintingTemperature && cmd->m_iExtruder != m_iExtruder)
        return false;
    // Taken before setTxt, which reads the new value from m_after; m_before still holds the start
    // of the run.
    profileWatcher::copyBaseStruct(&m_after, &cmd->m_after);
    setTxt(m_var);
    return true;
}

void changeBaseSettings::setTxt(int var)
{
    const auto num = [](double v) { return QString::number(v, 'g', 6); };
    const baseSettings &a = m_after;
    switch (var) {
    case LayerHeight:
        setText(QObject::tr("Set layer height (%1)").arg(num(a.LayerHeight)));
        break;
    case ShellThickness:
        setText(QObject::tr("Set shell thickness (%1)").arg(num(a.ShellThickness)));
        break;
    case BottomTopThickness:
        setText(QObject::tr("Set bottom/top thickness (%1)").arg(num(a.BottomTopThickness)));
        break;
    case FillDensity:
        setText(QObject::tr("Set fill density (%1)").arg(num(a.FillDensity)));
        break;
    case PrintSpeed:
        setText(QObject::tr("Set print speed (%1)").arg(num(a.PrintSpeed)));
        break;
    case PrintingTemperature:
        // The index counts from 0 and the label from 1: index 0 at 210 degrees gives
        // "temperature_1 (210)". An extruder argument of 7 was limited to 3 and reads as 4.
        setText(QObject::tr("Set printing temperature_%1 (%2)")
                    .arg(m_iExtruder + 1)
                    .arg(num(a.PrintingTemperature[m_iExtruder])));
        break;
    case supportType:
        setText(QObject::tr("Select support type (%1)").arg(a.supportType));
        break;
    case platformAdhesionType:
        setText(QObject::tr("Select platform adhesion type (%1)").arg(a.platformAdhesionType));
        break;
    case enableRetraction:
        setText(QObject::tr("Enable retraction (%1)").arg(a.enableRetraction));
        break;
    case PrintBedTemperature:
        setText(QObject::tr("Set bed temperature (%1)").arg(num(a.PrintBedTemperature)));
        break;
    case supportDualExtrusionType:
        setText(QObject::tr("Set support dual extrusion (%1)").arg(a.supportDualExtrusionType));
        break;
    case numExtrusion: {
        QString count;
        switch (a.numExtrusion) {
        case 1:
            count = QObject::tr("single");
            break;
        case 2:
            count = QObject::tr("dual");
            break;
        case 3:
            count = QObject::tr("triple");
            break;
        // Reached by 4 and by any other count outside 1 to 3.
        default:
            count = QObject::tr("quarter");
            break;
        }
        setText(QObject::tr("Set %1 extrusion").arg(count));
        break;
    }
    default:
        break;
    }
}
