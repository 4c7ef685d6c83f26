/*
 * Keeps the live settings records, the widgets, the 3D scene and the undo history in step. The
 * records belong to the caller and are changed through the pointers given to the constructor. A
 * single-value setter compares, snapshots, writes the record, pushes a command with the old and
 * new state and emits signals; loading or deleting a set does the same with whole records.
 * initGUI() has to run first, since it reads the preferences and fills the records and lists the
 * editors show. The name of the set in force is shared by loading, saving and deleting, which use
 * it to find the entry to select.
 */
#include "profilewatcher.h"

#include "changeadvancedsettings.h"
#include "changebasesettings.h"
#include "changeexpertsettings.h"
#include "changepreferencesettings.h"
#include "changesettings2.h"
#include "changesupportsettings.h"
#include "defaultprofileloader.h"
#include "deletesettings.h"
#include "opensettings.h"
#include "preferenceloader.h"
#include "profileloader.h"

#include <QDebug>
#include <QUndoStack>

// Stands for the built-in set as the name in force. getProfileName() swaps it for the display
// name, so it is not what the name signal carries.
const char *const profileWatcher::builtInSetName = "@$@$%";

namespace {

// Decides whether setExpertSettings() does anything. A field added to the record has to be added
// here too, or an edit that touches only that field would count as no change and be dropped.
// Numbers are compared exactly, without a tolerance.
bool sameExpert(const expertSettings &a, const expertSettings &b)
{
    for (int i = 0; i < 4; ++i)
        if (a.FilamentDiameter[i] != b.FilamentDiameter[i])
            return false;
    return a.LineCount == b.LineCount && a.StartDistance == b.StartDistance
        && a.FanOnLayerNumber == b.FanOnLayerNumber && a.FanSpeedMin == b.FanSpeedMin
        && a.FanSpeedMax == b.FanSpeedMax && a.MinimumSpeed == b.MinimumSpeed
        && a.CoolHeadLift == b.CoolHeadLift && a.SolidInfillTop == b.SolidInfillTop
        && a.SolidInfillBottom == b.SolidInfillBottom && a.InfillOverlap == b.InfillOverlap
        && a.MaterialAmount == b.MaterialAmount && a.BrimLineAmount == b.BrimLineAmount
        && a.ExtraMargin == b.ExtraMargin && a.LineSpacing == b.LineSpacing
        && a.BaseThickness == b.BaseThickness && a.BaseLineWidth == b.BaseLineWidth
        && a.InterfaceThickness == b.InterfaceThickness
        && a.InterfaceLineWidth == b.InterfaceLineWidth && a.CombineTypeA == b.CombineTypeA
        && a.CombineTypeB == b.CombineTypeB && a.KeepOpenFaces == b.KeepOpenFaces
        && a.ExtensiveStitching == b.ExtensiveStitching && a.FilamentFlow == b.FilamentFlow
        && a.MinLength == b.MinLength && a.SupportXYDistance == b.SupportXYDistance
        && a.SupportZDistance == b.SupportZDistance && a.RetractioMinTravel == b.RetractioMinTravel
        && a.RetractionCombing == b.RetractionCombing
        && a.RetractionMinExtrusion == b.RetractionMinExtrusion
        && a.SpiralizeOuterContour == b.SpiralizeOuterContour
        && a.OnlyFollowMeshSurface == b.OnlyFollowMeshSurface && a.Airgap == b.Airgap
        && a.FirstLayerAirgap == b.FirstLayerAirgap && a.SurfaceLayers == b.SurfaceLayers
        && a.SurfaceLayerThickness == b.SurfaceLayerThickness
        && a.SurfaceLayerLineWidth == b.SurfaceLayerLineWidth
        && a.WipeTowerVolume == b.WipeTowerVolume && a.RetractionHop == b.RetractionHop
        && a.FanFullHeight == b.FanFullHeight && a.SupportAngle == b.SupportAngle
        && a.SupportType == b.SupportType;
}

// Every preference field except the two the hub announces on its own.
bool samePreferencesApartFromAnnounced(const preferenceSettings &a, const preferenceSettings &b)
{
    // The two announced fields are made equal in a copy, so the comparison depends on the others
    // alone: records that differ only in 1 against 2 extruders count as the same here.
    preferenceSettings announced = b;
    announced.ExtruderCount = a.ExtruderCount;
    announced.HeatedBed = a.HeatedBed;
    return a == announced;
}

// The editors index per-extruder widgets and arrays of four with the count.
int editorExtruderCount(int count)
{
    // 0 gives 1 and 6 gives 4, while the stored count itself is left as it is.
    return count < 1 ? 1 : (count > 4 ? 4 : count);
}

// Matches the whole name, case included, and replaces the -1 of a failed search, so callers
// passing 0 fall back to the head of the list.
int indexOfExact(const QStringList &list, const QString &name, int otherwise)
{
    const int i = list.indexOf(name);
    return i < 0 ? otherwise : i;
}

} // namespace

// The pointers are stored, not the records, so these must outlive the hub: the destructor still
// reads the preferences. m_loaderStruct bundles the same pointers without the preferences, which
// lets a loader write straight into the live records. The undo stack may be null.
profileWatcher::profileWatcher(baseSettings *base, advancedSettings *advanced,
                               expertSettings *expert, preferenceSettings *preferences,
                               supportSettings *support, QStringList *startGCode,
                               QStringList *endGCode, QUndoStack *undoStack, QObject *parent)
    : QObject(parent),
      m_pBase(base),
      m_pAdvanced(advanced),
      m_pExpert(expert),
      m_pPreferences(preferences),
      m_pSupport(support),
      m_pStartGCode(startGCode),
      m_pEndGCode(endGCode),
      m_loaderStruct { base, advanced, expert, support, startGCode, endGCode },
      m_pUndoStack(undoStack)
{ }

// Preferences are written only if initGUI() got as far as loading them; otherwise unloaded values
// would replace the stored ones. Sets deleted during the session are removed for good here and not
// earlier, because until now an undo could still want them back.
profileWatcher::~profileWatcher()
{
    preferenceLoader prefs;
    if (m_bPreferencesLoaded && !prefs.savePreferenceSettings(m_pPreferences))
        qDebug() << Q_FUNC_INFO << "machine preferences could not be written";
    profileLoader loader;
    if (!loader.deletePredefinedSettings())
        qDebug() << Q_FUNC_INFO << "some deleted settings sets could not be removed";
}

// Like the three copies after it, this does nothing when either pointer is null, so a missing
// record never clears the other one.
void profileWatcher::copyBaseStruct(baseSettings *dst, const baseSettings *src)
{
    if (dst && src)
        *dst = *src;
}

void profileWatcher::copyAdvancedStruct(advancedSettings *dst, const advancedSettings *src)
{
    if (dst && src)
        *dst = *src;
}

void profileWatcher::copyExpertStruct(expertSettings *dst, const expertSettings *src)
{
    if (dst && src)
        *dst = *src;
}

void profileWatcher::copyPreferenceStruct(preferenceSettings *dst, const preferenceSettings *src)
{
    if (dst && src)
        *dst = *src;
}

// Reads the folder afresh on each call, so a list fetched after a save, import or deletion already
// shows its effect.
QStringList profileWatcher::predefinedNames() const
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    return names;
}

// Fills the lists and records and sends the starting values to the editors. Nothing is pushed on
// the undo stack, so this state cannot be undone. The signals carry addresses of local lists and
// limit records, so receivers must take what they need during the call; a queued connection would
// read them too late.
void profileWatcher::initGUI()
{
    // Comes first because the extruder count and heated bed signals at the end use these values.
    // The flag below is set whatever the load found.
    preferenceLoader().loadPreferenceSettings(m_pPreferences);
    m_bPreferencesLoaded = true;

    profileLoader loader;
    QStringList list;
    loader.getPlatformAdhesionType(&list);
    // An empty choice list is not sent, so the widget keeps the entries it has.
    if (!list.isEmpty())
        emit fillList(PlatformAdhesionList, &list, 0);
    list.clear();
    loader.getSupportType(&list);
    if (!list.isEmpty())
        emit fillList(SupportTypeList, &list, 0);
    list = predefinedNames();
    emit fillList(PredefinedSettingsList, &list, 0);
    list.clear();
    loader.getSectionalShape(&list);
    emit fillList(SectionalShapeList, &list, 0);

    m_sSettingsName = QLatin1String(builtInSetName);
    // The last three pointers are null because a built-in profile covers only the base, advanced
    // and expert records; support values and G-code come from their own calls below.
    profileLoaderStruct records { m_pBase, m_pAdvanced, m_pExpert, nullptr, nullptr, nullptr };
    loader.loadDefaultSettings(0, records);

    baseSettings baseMin, baseMax;
    loader.loadMinMaxBaseSettings(&baseMin, &baseMax);
    emit setDefaultBase(&baseMin, &baseMax, m_pBase);
    advancedSettings advancedMin, advancedMax;
    loader.loadMinMaxAdvancedSettings(&advancedMin, &advancedMax);
    emit setDefaultAdvanced(&advancedMin, &advancedMax, m_pAdvanced);
    supportSettings supportMin, supportMax;
    // The built-in support values go directly into the live record, which is then sent out with
    // its limits.
    loader.loadDefaultSupportSettings(&supportMin, &supportMax, m_pSupport);
    emit setDefaultSupport(&supportMin, &supportMax, m_pSupport);

    loader.loadDefaultGCode(m_pStartGCode, m_pEndGCode);
    emit setGCode(*m_pStartGCode, *m_pEndGCode);
    emit setExtruderCount(editorExtruderCount(m_pPreferences->ExtruderCount));
    emit enableHeatedBed(m_pPreferences->HeatedBed);
    emit setProfileName(getProfileName());
}

// Turns the internal mark into the name of built-in profile 0; other names are returned unchanged.
QString profileWatcher::getProfileName() const
{
    if (m_sSettingsName == QLatin1String(builtInSetName))
        return defaultProfileLoader().getDefaultProfileName(0);
    return m_sSettingsName;
}

// Announces records that have already been written: it changes no value and pushes no command, so
// it can run while an undo or redo is under way. The index matters only for UpdateAll.
void profileWatcher::update(Update_settings kind, int index)
{
    switch (kind) {
    case UpdateBase:
        emit setBaseSettings(m_pBase, nullptr);
        // The record stores the switch as a number; anything other than 0 counts as on.
        emit enableRetraction(m_pBase->enableRetraction != 0);
        emit updateScene();
        break;
    case UpdateAdvanced:
        emit setAdvancedSettings(m_pAdvanced, nullptr);
        emit updateScene();
        break;
    case UpdatePreferences:
        emit updateGUI();
        // Sends the limited count, so the editors stay within their four widgets even if the
        // stored count is larger.
        emit setExtruderCount(editorExtruderCount(m_pPreferences->ExtruderCount));
        emit enableHeatedBed(m_pPreferences->HeatedBed);
        emit updateScene();
        break;
    case UpdateSupport:
        emit updateGUI();
        emit setSupportSettings(m_pSupport, nullptr);
        break;
    case UpdateAll: {
        // Reuses the single cases, which ignore the -1. The scene signal therefore goes out three
        // times: after the advanced values, after the base values and at the end.
        update(UpdateAdvanced, -1);
        update(UpdateBase, -1);
        update(UpdateSupport, -1);
        emit setGCode(*m_pStartGCode, *m_pEndGCode);
        // The list is read again because sets may have come or gone since it was last shown; the
        // caller's index has to fit this new list.
        QStringList names = predefinedNames();
        emit fillList(PredefinedSettingsList, &names, index);
        emit updateScene();
        break;
    }
    case UpdateExpert:
        // No signal here carries the expert record to an editor, so only the scene is refreshed.
        emit updateScene();
        break;
    case UpdateSettings2:
        emit setAdvancedSettings(m_pAdvanced, nullptr);
        emit setBaseSettings(m_pBase, nullptr);
        emit enableRetraction(m_pBase->enableRetraction != 0);
        emit updateScene();
        break;
    default:
        break;
    }
}

namespace {

// Without a stack (tools, tests of single flows) a change still applies.
void pushCommand(QUndoStack *stack, QUndoCommand *cmd)
{
    // push() runs redo() at once and takes ownership of the command. The other branch does both by
    // hand, so callers behave the same with and without a stack and must not use cmd afterwards.
    if (stack) {
        stack->push(cmd);
    } else {
        cmd->redo();
        delete cmd;
    }
}

} // namespace

// Shared path of the base setters. With 0.2 stored, setLayerHeight(0.1) keeps 0.2 in the snapshot,
// writes 0.1 and pushes a command holding both; a second call with 0.1 stops at the comparison.
// The var argument must name the same field as the member pointer, since it is what tells the
// command which value changed.
template<typename T> void profileWatcher::changeBase(T baseSettings::*field, T value, int var)
{
    if (m_pBase->*field == value)
        return;
    baseSettings before;
    // Has to come before the write, or the command would get the new value as the old one.
    copyBaseStruct(&before, m_pBase);
    m_pBase->*field = value;
    // The redo() run by the push finds the new value already in the record. The 0 is the extruder
    // number, which matters for printing temperatures.
    pushCommand(
        m_pUndoStack,
        new changeBaseSettings(changeBaseSettings::baseVar(var), 0, this, &before, m_pBase));
    emit updateScene();
}

// Same steps as changeBase(), on the advanced record. T is deduced from the field and the value
// together, so a setter must pass exactly the field's type or it will not compile.
template<typename T>
void profileWatcher::changeAdvanced(T advancedSettings::*field, T value, int var)
{
    if (m_pAdvanced->*field == value)
        return;
    // A full copy of the record, not just the one field, because the command takes whole records
    // for both states.
    advancedSettings before = *m_pAdvanced;
    m_pAdvanced->*field = value;
    pushCommand(m_pUndoStack,
                new changeAdvancedSettings(changeAdvancedSettings::advancedVar(var), this, &before,
                                           m_pAdvanced));
    emit updateScene();
}

// Unlike the base and advanced paths, this does not refresh the scene. The gui flag asks for
// updateGUI() instead, which the setters of the sectional shape and the rod diameter request.
template<typename T>
void profileWatcher::changeSupport(T supportSettings::*field, T value, int var, bool gui)
{
    if (m_pSupport->*field == value)
        return;
    supportSettings before = *m_pSupport;
    m_pSupport->*field = value;
    pushCommand(m_pUndoStack,
                new changeSupportSettings(changeSupportSettings::supportVar(var), this, &before,
                                          m_pSupport));
    if (gui)
        emit updateGUI();
}

void profileWatcher::setLayerHeight(double v)
{
    changeBase(&baseSettings::LayerHeight, v, changeBaseSettings::LayerHeight);
}

void profileWatcher::setShellThickness(double v)
{
    changeBase(&baseSettings::ShellThickness, v, changeBaseSettings::ShellThickness);
}

void profileWatcher::setBottomTopThickness(double v)
{
    changeBase(&baseSettings::BottomTopThickness, v, changeBaseSettings::BottomTopThickness);
}

void profileWatcher::setFillDensity(double v)
{
    changeBase(&baseSettings::FillDensity, v, changeBaseSettings::FillDensity);
}

void profileWatcher::setPrintSpeed(double v)
{
    changeBase(&baseSettings::PrintSpeed, v, changeBaseSettings::PrintSpeed);
}

// Temperatures sit in an array of four, which a plain member pointer cannot index, so the steps of
// changeBase() are repeated here for one element. Extruders count from 0: 3 is the last valid
// number, and 4 is logged and ignored before the array is touched.
void profileWatcher::setPrintingTemperature(int extruderNum, double v)
{
    if (extruderNum < 0 || extruderNum > 3) {
        qDebug() << Q_FUNC_INFO << "no extruder" << extruderNum;
        return;
    }
    if (m_pBase->PrintingTemperature[extruderNum] == v)
        return;
    baseSettings before;
    copyBaseStruct(&before, m_pBase);
    m_pBase->PrintingTemperature[extruderNum] = v;
    pushCommand(m_pUndoStack,
                new changeBaseSettings(changeBaseSettings::PrintingTemperature, extruderNum, this,
                                       &before, m_pBase));
    emit updateScene();
}

void profileWatcher::setSupportType(int ind)
{
    changeBase(&baseSettings::supportType, ind, changeBaseSettings::supportType);
}

void profileWatcher::setPlatformAdhesionType(int ind)
{
    changeBase(&baseSettings::platformAdhesionType, ind, changeBaseSettings::platformAdhesionType);
}

// The conversion to 1 or 0 is needed because the record holds an int, and a bool would not fit the
// template's deduced type.
void profileWatcher::setEnableRetraction(bool enable)
{
    changeBase(&baseSettings::enableRetraction, enable ? 1 : 0,
               changeBaseSettings::enableRetraction);
}

void profileWatcher::setBedTemperature(double v)
{
    changeBase(&baseSettings::PrintBedTemperature, v, changeBaseSettings::PrintBedTemperature);
}

void profileWatcher::setSupportDualExtrusionType(int type)
{
    changeBase(&baseSettings::supportDualExtrusionType, type,
               changeBaseSettings::supportDualExtrusionType);
}

void profileWatcher::setNumExtrusion(int extruder)
{
    changeBase(&baseSettings::numExtrusion, extruder, changeBaseSettings::numExtrusion);
}

void profileWatcher::setNozzleSize(double v)
{
    changeAdvanced(&advancedSettings::NozzleSize, v, changeAdvancedSettings::NozzleSize);
}

void profileWatcher::setRetractionSpeed(double v)
{
    changeAdvanced(&advancedSettings::RetractionSpeed, v, changeAdvancedSettings::RetractionSpeed);
}

void profileWatcher::setRetractionDistance(double v)
{
    changeAdvanced(&advancedSettings::RetractionDistance, v,
                   changeAdvancedSettings::RetractionDistance);
}

void profileWatcher::setRetractionDualAmount(double v)
{
    changeAdvanced(&advancedSettings::RetractionDualAmount, v,
                   changeAdvancedSettings::RetractionDualAmount);
}

void profileWatcher::setInitialLayerThickness(double v)
{
    changeAdvanced(&advancedSettings::InitialLayerThickness, v,
                   changeAdvancedSettings::InitialLayerThickness);
}

void profileWatcher::setCutOffObjectBottom(double v)
{
    changeAdvanced(&advancedSettings::CutOffObjectBottom, v,
                   changeAdvancedSettings::CutOffObjectBottom);
}

void profileWatcher::setDualExtrusionOverlap(double v)
{
    changeAdvanced(&advancedSettings::DualExtrusionOverlap, v,
                   changeAdvancedSettings::DualExtrusionOverlap);
}

void profileWatcher::setTravelSpeed(double v)
{
    changeAdvanced(&advancedSettings::TravelSpeed, v, changeAdvancedSettings::TravelSpeed);
}

void profileWatcher::setBottomLayerSpeed(double v)
{
    changeAdvanced(&advancedSettings::BottomLayerSpeed, v,
                   changeAdvancedSettings::BottomLayerSpeed);
}

void profileWatcher::setInfillSpeed(double v)
{
    changeAdvanced(&advancedSettings::InfillSpeed, v, changeAdvancedSettings::InfillSpeed);
}

void profileWatcher::setMinimalLayerTime(double v)
{
    changeAdvanced(&advancedSettings::MinimalLayerTime, v,
                   changeAdvancedSettings::MinimalLayerTime);
}

// Stored as 1 or 0 like the retraction switch.
void profileWatcher::setEnableCoolingFan(bool enable)
{
    changeAdvanced(&advancedSettings::EnableCoolingFan, enable ? 1 : 0,
                   changeAdvancedSettings::EnableCoolingFan);
}

void profileWatcher::setSolidareaSpeed(double v)
{
    changeAdvanced(&advancedSettings::SolidareaSpeed, v, changeAdvancedSettings::SolidareaSpeed);
}

void profileWatcher::setInset0Speed(double v)
{
    changeAdvanced(&advancedSettings::Inset0Speed, v, changeAdvancedSettings::Inset0Speed);
}

void profileWatcher::setInsetxSpeed(double v)
{
    changeAdvanced(&advancedSettings::InsetxSpeed, v, changeAdvancedSettings::InsetxSpeed);
}

// Passes true, so a new shape also triggers updateGUI().
void profileWatcher::setSectionalShape(int v)
{
    changeSupport(&supportSettings::SectionalShape, v, changeSupportSettings::SectionalShape, true);
}

void profileWatcher::setBaseDiameter(double v)
{
    changeSupport(&supportSettings::BaseDiameter, v, changeSupportSettings::BaseDiameter, false);
}

void profileWatcher::setBaseHeight(double v)
{
    changeSupport(&supportSettings::BaseHeight, v, changeSupportSettings::BaseHeight, false);
}

void profileWatcher::setHeadDiameter(double v)
{
    changeSupport(&supportSettings::HeadDiameter, v, changeSupportSettings::HeadDiameter, false);
}

void profileWatcher::setHeadHeight(double v)
{
    changeSupport(&supportSettings::HeadHeight, v, changeSupportSettings::HeadHeight, false);
}

// Besides the shape, this is the support value that asks for updateGUI(); the other support
// setters pass false.
void profileWatcher::setRodDiameter(double v)
{
    changeSupport(&supportSettings::RodDiameter, v, changeSupportSettings::RodDiameter, true);
}

void profileWatcher::setDistanceBetweenRod(double v)
{
    changeSupport(&supportSettings::DistanceBetweenRod, v,
                  changeSupportSettings::DistanceBetweenRod, false);
}

// Overwrites the live records without a signal or an undo command. Callers must take their
// snapshots before and announce the new values afterwards.
void profileWatcher::loadBuiltInSet()
{
    profileLoader loader;
    profileLoaderStruct records { m_pBase, m_pAdvanced, m_pExpert, nullptr, nullptr, nullptr };
    loader.loadDefaultSettings(0, records);
    supportSettings min, max;
    loader.loadDefaultSupportSettings(&min, &max, m_pSupport);
    loader.loadDefaultGCode(m_pStartGCode, m_pEndGCode);
}

// Handles three kinds of name: one containing the built-in mark, one containing the profile
// extension, which is imported as a file, and otherwise the name of a saved set. A refused name
// returns before any record is touched. A false result after an incomplete read is different: the
// records have been replaced, the editors told and an undo command pushed.
bool profileWatcher::LoadPredefinedSettings(QString name)
{
    const bool builtIn = name.contains(QLatin1String(builtInSetName));
    profileLoader loader;
    const bool import = !builtIn && name.contains(loader.getExtension());
    QString reason;
    // Just the names of saved sets are checked, since an import passes a file path, which is not
    // meant to follow the rules for set names.
    if (!builtIn && !import && !profileLoader::checkSetName(name, &reason)) {
        qDebug() << Q_FUNC_INFO << "refused set name" << name << reason;
        emit settingsFailed(name, reason);
        return false;
    }

    // The snapshots must be complete before the branches below, because the loaders write straight
    // into the live records.
    advancedSettings advancedBefore = *m_pAdvanced;
    baseSettings baseBefore;
    copyBaseStruct(&baseBefore, m_pBase);
    expertSettings expertBefore;
    copyExpertStruct(&expertBefore, m_pExpert);
    supportSettings supportBefore = *m_pSupport;
    QStringList startBefore = *m_pStartGCode;
    QStringList endBefore = *m_pEndGCode;
    QString label = name;

    const QStringList names = predefinedNames();
    // Looked up before m_sSettingsName is overwritten, as the position to go back to. A name that
    // is not in the list gives 0, where "default" stands.
    const int oldIndex = indexOfExact(names, m_sSettingsName, 0);
    int newIndex = 0;
    bool ok = true;

    if (builtIn) {
        m_sSettingsName = QLatin1String(builtInSetName);
        label = QObject::tr("default");
        loadBuiltInSet();
        QStringList list = predefinedNames();
        emit fillList(PredefinedSettingsList, &list, 0);
    } else if (import) {
        // An import can add an entry, so the list is read again and newIndex refers to that new
        // list, while oldIndex still refers to the one read before.
        ok = loader.loadSettings(name, m_loaderStruct);
        label = loader.getSettingsName();
        m_sSettingsName = label;
        QStringList list = predefinedNames();
        newIndex = indexOfExact(list, label, 0);
        emit fillList(PredefinedSettingsList, &list, newIndex);
    } else {
        // Loading a saved set leaves the folder as it is, so the list from above still holds and
        // is not sent again.
        m_sSettingsName = name;
        ok = loader.loadPredefinedSettings(name, m_loaderStruct);
        newIndex = indexOfExact(names, name, 0);
    }
    // The failure is reported but does not end the function, because the records may already have
    // changed and both the editors and the undo history have to follow.
    if (!ok)
        emit settingsFailed(name,
                            tr("The settings could not be read completely; "
                               "missing values come from the built-in settings."));

    emit setAdvancedSettings(m_pAdvanced, nullptr);
    emit setBaseSettings(m_pBase, nullptr);
    emit setSupportSettings(m_pSupport, nullptr);
    emit setGCode(*m_pStartGCode, *m_pEndGCode);
    emit updateScene();
    emit setProfileName(getProfileName());

    // Carries both states of the records, the two G-code lists and the list positions before and
    // after, so the command has what it needs to go either way.
    pushCommand(m_pUndoStack,
                new openSettings(this, &advancedBefore, m_pAdvanced, &baseBefore, m_pBase,
                                 &expertBefore, m_pExpert, &supportBefore, m_pSupport, &startBefore,
                                 m_pStartGCode, &endBefore, m_pEndGCode, label, oldIndex,
                                 newIndex));
    return ok;
}

// The name in force changes only after the file is written, so a refused name or a failed write
// leaves the hub as it was. Saving alters no record and therefore pushes no undo command.
bool profileWatcher::saveSettings(QString name)
{
    QString reason;
    if (!profileLoader::checkSetName(name, &reason)) {
        qDebug() << Q_FUNC_INFO << "refused set name" << name << reason;
        emit settingsFailed(name, reason);
        return false;
    }
    if (!profileLoader().savePredefinedSettings(name, m_loaderStruct)) {
        emit settingsFailed(name, tr("The settings could not be written."));
        return false;
    }
    m_sSettingsName = name;
    // Read after the write so that a new set is already in the list and can be selected.
    QStringList list = predefinedNames();
    emit fillList(PredefinedSettingsList, &list, indexOfExact(list, name, 0));
    emit setProfileName(name);
    return true;
}

// Changes just the name in force and announces it; no set is loaded. The built-in mark may be
// passed and is shown as the display name.
void profileWatcher::setSettingsName(QString name)
{
    m_sSettingsName = name;
    emit setProfileName(getProfileName());
}

// Soft-deletes the named sets and then checks whether the set in force is still listed. With
// "default", "a", "b" and "b" in force, deleting "a" moves the selection from 2 to 1 and leaves
// the records alone; deleting "b" loads the built-in values and selects 0.
void profileWatcher::deletePredefinedSettings(const QStringList &names)
{
    // Taken whether or not the records will change, since the command expects both states in
    // either case.
    advancedSettings advancedBefore = *m_pAdvanced;
    baseSettings baseBefore;
    copyBaseStruct(&baseBefore, m_pBase);
    expertSettings expertBefore;
    copyExpertStruct(&expertBefore, m_pExpert);
    supportSettings supportBefore = *m_pSupport;
    QStringList startBefore = *m_pStartGCode;
    QStringList endBefore = *m_pEndGCode;

    // The set in force is found by its exact name: a set whose name merely
    // contains it is another set.
    const int oldIndex = indexOfExact(predefinedNames(), m_sSettingsName, 0);
    // Some of the names may have been deleted even when the call fails, so the list is refreshed
    // after the report instead of returning.
    if (!profileLoader().deletePredefinedSettings(names))
        emit settingsFailed(names.join(QStringLiteral(", ")),
                            tr("Some settings could not be deleted."));
    QStringList list = predefinedNames();
    // The raw search is used here because -1 has a meaning of its own, which the fallback to 0
    // would hide.
    int newIndex = list.indexOf(m_sSettingsName);
    if (newIndex >= 0) {
        emit fillList(PredefinedSettingsList, &list, newIndex);
    } else {
        newIndex = 0;
        loadBuiltInSet();
        emit fillList(PredefinedSettingsList, &list, 0);
        emit setAdvancedSettings(m_pAdvanced, nullptr);
        emit setBaseSettings(m_pBase, nullptr);
        emit setSupportSettings(m_pSupport, nullptr);
        emit setGCode(*m_pStartGCode, *m_pEndGCode);
        emit updateScene();
    }

    pushCommand(m_pUndoStack,
                new deleteSettings(this, &advancedBefore, m_pAdvanced, &baseBefore, m_pBase,
                                   &expertBefore, m_pExpert, &supportBefore, m_pSupport,
                                   &startBefore, m_pStartGCode, &endBefore, m_pEndGCode, names,
                                   oldIndex, newIndex));
}

// A null pointer or an unchanged record does nothing.
void profileWatcher::setExpertSettings(expertSettings *Settings)
{
    if (!Settings || sameExpert(*Settings, *m_pExpert))
        return;
    // The command's first redo writes the record and announces it.
    pushCommand(m_pUndoStack, new changeExpertSettings(this, m_pExpert, Settings));
    copyExpertStruct(m_pExpert, Settings);
}

// Replaces the base, advanced and expert records in one undo step. All three must be given; the
// support and G-code pointers are not used. There is no comparison, so identical values also push
// a command.
void profileWatcher::setSettings2(profileLoaderStruct *Settings)
{
    if (!Settings || !Settings->base || !Settings->advanced || !Settings->expert)
        return;
    // Points at the live records, so the command has to be built before the copies below overwrite
    // them.
    profileLoaderStruct live { m_pBase, m_pAdvanced, m_pExpert, nullptr, nullptr, nullptr };
    // The command's first redo writes the records and announces them.
    pushCommand(m_pUndoStack, new changeSettings2(this, &live, Settings));
    copyExpertStruct(m_pExpert, Settings->expert);
    copyBaseStruct(m_pBase, Settings->base);
    copyAdvancedStruct(m_pAdvanced, Settings->advanced);
}

// Returns true only when a value differed and was applied. The two announced fields are compared
// on their own, and the rest through the helper, so a change in either group is enough.
bool profileWatcher::setPreferenceSettings(preferenceSettings *p)
{
    if (!p)
        return false;
    bool changed = false;
    if (p->ExtruderCount != m_pPreferences->ExtruderCount) {
        // Sent before the record changes, hence with the new value from p. The comparison uses the
        // stored counts: going from 5 to 6 sends 4 as before, yet still counts as a change.
        emit setExtruderCount(editorExtruderCount(p->ExtruderCount));
        changed = true;
    }
    if (p->HeatedBed != m_pPreferences->HeatedBed) {
        emit enableHeatedBed(p->HeatedBed);
        changed = true;
    }
    if (!samePreferencesApartFromAnnounced(*p, *m_pPreferences))
        changed = true;
    if (!changed)
        return false;
    // Gets the live record as the old state and p as the new one, so it has to precede the copy.
    pushCommand(m_pUndoStack, new changePreferenceSettings(this, m_pPreferences, p));
    copyPreferenceStruct(m_pPreferences, p);
    emit updateScene();
    return true;
}

// Type 0 selects the start lists and 1 the end lists; other types are ignored. An index outside
// the list is ignored too, so the list never grows here. The text is replaced directly, without an
// undo command.
void profileWatcher::gcodeChanged(int type, int extruderInd, QString gcodeLst)
{
    QStringList *list = type == 0 ? m_pStartGCode : (type == 1 ? m_pEndGCode : nullptr);
    if (!list || extruderInd < 0 || extruderInd >= list->size())
        return;
    (*list)[extruderInd] = gcodeLst;
    emit updateScene();
}
