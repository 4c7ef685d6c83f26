/*
 * Undo command that swaps the watcher's whole advanced record between two snapshots, with one
 * field marked as the edited one. Both snapshots are taken at construction, and QUndoStack calls
 * redo when the command is pushed, so that first redo is what applies the edit. undo and redo
 * write the live record first and then notify the watcher. Edits of the same field in a row
 * collapse through mergeWith, and setTxt rebuilds the label from the after snapshot.
 */
#include "changeadvancedsettings.h"

#include "profilewatcher.h"

#include <QObject>

// Both record pointers are dereferenced here, so neither may be null; they are not kept
// afterwards. The watcher pointer is kept and must outlive the command.
changeAdvancedSettings::changeAdvancedSettings(advancedVar var, profileWatcher *watcher,
                                               advancedSettings *before, advancedSettings *after,
                                               QUndoCommand *parent)
    : QUndoCommand(parent), m_var(var), m_pWatcher(watcher), m_before(*before), m_after(*after)
{
    setTxt(m_var);
}

void changeAdvancedSettings::undo()
{
    *m_pWatcher->getAdvancedSettings() = m_before;
    m_pWatcher->update(profileWatcher::UpdateAdvanced, -1);
}

void changeAdvancedSettings::redo()
{
    *m_pWatcher->getAdvancedSettings() = m_after;
    m_pWatcher->update(profileWatcher::UpdateAdvanced, -1);
}

bool changeAdvancedSettings::mergeWith(const QUndoCommand *other)
{
    const auto *cmd = static_cast<const changeAdvancedSettings *>(other);
    if (cmd->m_var != m_var)
        return false;
    // Only the after snapshot moves on: 0.4 to 0.5 followed by 0.5 to 0.6 becomes 0.4 to 0.6, and
    // one undo returns to 0.4. The live record needs no write, because the stack has already run
    // the newer command's redo.
    m_after = cmd->m_after;
    setTxt(m_var);
    return true;
}

void changeAdvancedSettings::setTxt(int var)
{
    // Six significant digits without trailing zeros: 0.40 reads 0.4, and 1234567 reads
    // 1.23457e+06.
    const auto num = [](double v) { return QString::number(v, 'g', 6); };
    const advancedSettings &a = m_after;
    switch (var) {
    case NozzleSize:
        setText(QObject::tr("Set nozzle size (%1)").arg(num(a.NozzleSize)));
        break;
    case RetractionSpeed:
        setText(QObject::tr("Set retraction speed (%1)").arg(num(a.RetractionSpeed)));
        break;
    case RetractionDistance:
        setText(QObject::tr("Set retraction distance (%1)").arg(num(a.RetractionDistance)));
        break;
    case RetractionDualAmount:
        setText(
            QObject::tr("Set dual extrusion switch amount (%1)").arg(num(a.RetractionDualAmount)));
        break;
    case InitialLayerThickness:
        setText(QObject::tr("Set initial layer thickness (%1)").arg(num(a.InitialLayerThickness)));
        break;
    case CutOffObjectBottom:
        setText(QObject::tr("Set cut off object bottom (%1)").arg(num(a.CutOffObjectBottom)));
        break;
    case DualExtrusionOverlap:
        setText(QObject::tr("Set dual extrusion overlap (%1)").arg(num(a.DualExtrusionOverlap)));
        break;
    case TravelSpeed:
        setText(QObject::tr("Set travel speed (%1)").arg(num(a.TravelSpeed)));
        break;
    case BottomLayerSpeed:
        setText(QObject::tr("Set bottom layer speed (%1)").arg(num(a.BottomLayerSpeed)));
        break;
    case InfillSpeed:
        setText(QObject::tr("Set infill speed (%1)").arg(num(a.InfillSpeed)));
        break;
    case MinimalLayerTime:
        setText(QObject::tr("Set minimal layer time (%1)").arg(num(a.MinimalLayerTime)));
        break;
    case EnableCoolingFan:
        setText(QObject::tr("Enable cooling fan (%1)").arg(a.EnableCoolingFan));
        break;
    case SolidareaSpeed:
        setText(QObject::tr("Set top/bottom speed (%1)").arg(num(a.SolidareaSpeed)));
        break;
    case Inset0Speed:
        setText(QObject::tr("Set outer shell speed (%1)").arg(num(a.Inset0Speed)));
        break;
    case InsetxSpeed:
        setText(QObject::tr("Set inner shell speed (%1)").arg(num(a.InsetxSpeed)));
        break;
    // An unlisted value leaves the previous text in place.
    default:
        break;
    }
}
