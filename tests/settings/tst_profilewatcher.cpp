/*
 * Drives a profileWatcher hub through its slots and checks three results of each action: the
 * values in the profile's records, the signals sent out, and the steps on the undo stack. A fresh
 * profile, stack, hub and Receiver are built around each test run, with the hub working on
 * pointers into the profile, so an edit made through the hub can be read back from the profile.
 * The Receiver turns signals into a text log whose order is compared exactly, so a changed
 * emission order fails tests even when the values are right. State also passes through the profile
 * and machine folders on disk, which are emptied before each run.
 */
#include "cglobalsettings.h"
#include "profile.h"
#include "profileloader.h"
#include "profilewatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// Stands in for the forms, the support popup, the scene and the main window:
// records what the hub sends, in order, and copies what it is given as the
// real receivers do.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // One entry per signal received, with the arguments that matter to the tests written into the
    // text. Tests clear it just before the action they examine.
    QStringList log;
    baseSettings base, baseMin, baseMax;
    advancedSettings advanced, advancedMin, advancedMax;
    supportSettings support, supportMin, supportMax;
    // list is the last predefined-set list received, so indexOf on it gives the index expected in
    // a fillList(0,n) entry.
    QStringList list, start, end;
    QString name;
    // Drops to false at the first non-null ok pointer and cannot recover, so one check in
    // cleanup() covers the whole test.
    bool okPointerAlwaysNull = true;

    // Has to run before initGUI(), or the first records and lists are missed and the copies here
    // stay at their initial state. Passing this as context to the lambdas ends those connections
    // when the receiver is destroyed.
    void connectTo(profileWatcher *w)
    {
        connect(w, &profileWatcher::setBaseSettings, this, &Receiver::onBase);
        connect(w, &profileWatcher::setAdvancedSettings, this, &Receiver::onAdvanced);
        connect(w, &profileWatcher::setSupportSettings, this, &Receiver::onSupport);
        connect(w, &profileWatcher::fillList, this, &Receiver::onFillList);
        connect(w, &profileWatcher::setDefaultBase, this, &Receiver::onDefaultBase);
        connect(w, &profileWatcher::setDefaultAdvanced, this, &Receiver::onDefaultAdvanced);
        connect(w, &profileWatcher::setDefaultSupport, this, &Receiver::onDefaultSupport);
        connect(w, &profileWatcher::setGCode, this, &Receiver::onGCode);
        // QString::arg prints a bool as a number, so the on/off entries below read (1) or (0), as
        // the expected lists spell them.
        connect(w, &profileWatcher::setExtruderCount, this,
                [this](int n) { log << QStringLiteral("setExtruderCount(%1)").arg(n); });
        connect(w, &profileWatcher::enableRetraction, this,
                [this](bool on) { log << QStringLiteral("enableRetraction(%1)").arg(on); });
        connect(w, &profileWatcher::enableHeatedBed, this,
                [this](bool on) { log << QStringLiteral("enableHeatedBed(%1)").arg(on); });
        connect(w, &profileWatcher::updateGUI, this, [this]() { log << "updateGUI"; });
        connect(w, &profileWatcher::updateScene, this, [this]() { log << "updateScene"; });
        connect(w, &profileWatcher::setProfileName, this, [this](QString n) {
            name = n;
            log << QStringLiteral("setProfileName(%1)").arg(n);
        });
        // The second string is left out of the log, so tests depend on which set failed and not on
        // the wording of the message.
        connect(w, &profileWatcher::settingsFailed, this,
                [this](QString n, QString) { log << QStringLiteral("settingsFailed(%1)").arg(n); });
    }

public slots:
    void onBase(baseSettings *s, bool *ok)
    {
        // Copied by value at the moment of the signal. Tests can then tell whether the hub
        // announced a restored value or merely changed the record behind the pointer.
        base = *s;
        okPointerAlwaysNull &= ok == nullptr;
        log << "setBaseSettings";
    }
    void onAdvanced(advancedSettings *s, bool *ok)
    {
        advanced = *s;
        okPointerAlwaysNull &= ok == nullptr;
        log << "setAdvancedSettings";
    }
    void onSupport(supportSettings *s, bool *ok)
    {
        support = *s;
        okPointerAlwaysNull &= ok == nullptr;
        log << "setSupportSettings";
    }
    void onFillList(ListType type, QStringList *lst, int ind)
    {
        // All list types are logged, but just this one is kept; otherwise another list sent later
        // would overwrite the set names that tests look up.
        if (type == PredefinedSettingsList)
            list = *lst;
        log << QStringLiteral("fillList(%1,%2)").arg(int(type)).arg(ind);
    }
    void onDefaultBase(baseSettings *min, baseSettings *max, baseSettings *values)
    {
        // The limits get fields of their own, while the values go into the same field that onBase
        // fills, so base holds whatever was sent last by either signal.
        baseMin = *min;
        baseMax = *max;
        base = *values;
        log << "setDefaultBase";
    }
    void onDefaultAdvanced(advancedSettings *min, advancedSettings *max, advancedSettings *values)
    {
        advancedMin = *min;
        advancedMax = *max;
        advanced = *values;
        log << "setDefaultAdvanced";
    }
    void onDefaultSupport(supportSettings *min, supportSettings *max, supportSettings *values)
    {
        supportMin = *min;
        supportMax = *max;
        support = *values;
        log << "setDefaultSupport";
    }
    void onGCode(const QStringList &s, const QStringList &e)
    {
        // Keeps both lists, so a test can see whether undo sent the earlier G-code out again and
        // did not just restore it in the profile.
        start = s;
        end = e;
        log << "setGCode";
    }
};

// Qt Test runs the private slots as tests and pairs each name_data() with name(). init() and
// cleanup() surround every data row as well as every plain test, so rows cannot build on each
// other.
class tst_ProfileWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initGuiAnnouncesEverything();
    void oneChange_data();
    void oneChange();
    void sameValueRecordsNothing_data();
    void sameValueRecordsNothing();
    void layerHeightMergesIntoOneStep();
    void mergeIdentifiers();
    void undoTexts_data();
    void undoTexts();
    void wholeRecordUndoAnnounces();
    void preferences();
    void updateAllSendsEverythingButPreferences();
    void loadBuiltInSet();
    void saveAndLoadPredefinedSet();
    void importProfileFile();
    void deleteSets();
    void deleteMatchesNamesExactly();
    void refusedNames();
    void failuresAreReported();
    void gcodeChanged_data();
    void gcodeChanged();
    void destructorSavesPreferencesAndPurges();
    void destructorWithoutInitKeepsPreferenceFile();

private:
    // The hub returned belongs to the caller, which deletes it.
    profileWatcher *makeHub();
    profileWatcher *makeHubFor(profile *prof);

    CGlobalSettings *m_global = nullptr;
    profile *m_profile = nullptr;
    QUndoStack *m_stack = nullptr;
    // A test that deletes the hub itself must set this to null or to a new hub, because cleanup()
    // deletes whatever it holds.
    profileWatcher *m_hub = nullptr;
    Receiver *m_rx = nullptr;
};

void tst_ProfileWatcher::initTestCase()
{
    // Created once for the whole run and owned by the test object, unlike the other members, which
    // init() replaces.
    m_global = new CGlobalSettings(this);
}

profileWatcher *tst_ProfileWatcher::makeHub()
{
    return makeHubFor(m_profile);
}

profileWatcher *tst_ProfileWatcher::makeHubFor(profile *prof)
{
    // The hub receives the profile's own records, G-code lists included, not copies. The profile
    // therefore has to outlive the hub, whose destructor still reads the preferences to save them.
    profile &p = *prof;
    return new profileWatcher(p.getBaseSettings(), p.getAdvancedSettings(), p.getExpertSettings(),
                              p.getPreferenceSettings(), p.getSupportSettings(), p.getStartGCode(),
                              p.getEndGCode(), m_stack, nullptr);
}

// The order counts: the receiver is connected before initGUI() so that it holds the initial
// records, and the log is cleared afterwards so that a test sees just the signals it causes.
void tst_ProfileWatcher::init()
{
    for (const QString &dir :
         { CGlobalSettings::getProfilePath(), CGlobalSettings::getMachinePath() }) {
        // Files left by an earlier test would change the starting point: a saved set would shift
        // the list indexes, and a stored MachineWidth of 310 would replace the default. Hidden
        // files have to be asked for, since entryList leaves them out otherwise.
        QDir d(dir);
        for (const QString &f : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(f);
    }
    m_profile = new profile;
    m_stack = new QUndoStack;
    m_hub = makeHub();
    m_rx = new Receiver;
    m_rx->connectTo(m_hub);
    m_hub->initGUI();
    m_rx->log.clear();
}

// The hub goes first, because its destructor uses the profile's preferences and it was given the
// stack. The receiver goes last, so it is still there for anything sent during the teardown.
void tst_ProfileWatcher::cleanup()
{
    // Covers the base, advanced and support handlers for all signals since init(), including those
    // of initGUI().
    QVERIFY(m_rx->okPointerAlwaysNull);
    delete m_hub;
    m_hub = nullptr;
    delete m_stack;
    delete m_profile;
    delete m_rx;
}

// The hub from init() has already run initGUI() with its log discarded, so the start-up sequence
// needs a new one.
void tst_ProfileWatcher::initGuiAnnouncesEverything()
{
    // A second hub on a fresh profile, watched from its first signal.
    delete m_hub;
    m_hub = nullptr;
    // Deleting the hub has just written this file, so it can be removed only now. Its absence
    // makes initGUI() start from default preferences, and the existence check further down then
    // proves that initGUI() wrote it.
    QFile::remove(CGlobalSettings::getMachinePath() + "/curPreference");
    delete m_profile;
    m_profile = new profile;
    m_hub = makeHub();
    // Local on purpose of scope: it is destroyed when the test returns, which drops its
    // connections before cleanup() deletes the hub. m_rx is not connected to this second hub.
    Receiver rx;
    rx.connectTo(m_hub);
    m_hub->initGUI();

    // The lists come first, then limits with values, G-code and extruder state, and the profile
    // name last. In fillList the first number is the list type and the second the selected index.
    const QStringList expected { "fillList(2,0)",
                                 "fillList(1,0)",
                                 "fillList(0,0)",
                                 "fillList(3,0)",
                                 "setDefaultBase",
                                 "setDefaultAdvanced",
                                 "setDefaultSupport",
                                 "setGCode",
                                 "setExtruderCount(1)",
                                 "enableHeatedBed(0)",
                                 "setProfileName(Quality Normal)" };
    QCOMPARE(rx.log, expected);
    // Filling the records at start-up is not an edit, so there is nothing for the user to undo.
    QCOMPARE(m_stack->count(), 0);
    // This string is the hub's key for the built-in set. The same set appears as "default" in the
    // list and in undo texts, and as "Quality Normal" in the profile name.
    QCOMPARE(m_hub->getSettingsName(), QString("@$@$%"));
    // QCOMPARE compares doubles with a relative tolerance, so decimal literals such as 0.1 can be
    // used here and in the tests below.
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_profile->getAdvancedSettings()->NozzleSize, 0.5);
    QCOMPARE(m_profile->getAdvancedSettings()->RetractionDistance, 9.0);
    QCOMPARE(m_profile->getPreferenceSettings()->MachineWidth, 205);
    QCOMPARE(rx.base.LayerHeight, 0.1);
    // The limits travel with the defaults: layer height may run from 0.01 to 100, with 0.1 as the
    // value.
    QCOMPARE(rx.baseMin.LayerHeight, 0.01);
    QCOMPARE(rx.baseMax.LayerHeight, 100.0);
    QCOMPARE(rx.advancedMin.NozzleSize, 0.1);
    QCOMPARE(rx.start.size(), 2);
    QCOMPARE(rx.list.value(0), QString("default"));
    QVERIFY(rx.support.RodDiameter > 0);
    QVERIFY(QFile::exists(CGlobalSettings::getMachinePath() + "/curPreference"));
    QVERIFY(rx.okPointerAlwaysNull);
}

// The first column is a key that oneChange() maps to a call, the second the complete log of that
// call. Pushing a command on a QUndoStack runs its redo at once, so the log includes what the redo
// sends.
void tst_ProfileWatcher::oneChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // Two updateScene entries belong to a direct edit; undoing the same edit sends one, as
    // layerHeightMergesIntoOneStep() shows. A temperature edit sends the whole base record, so
    // both rows share this list.
    const QStringList base { "setBaseSettings", "enableRetraction(1)", "updateScene",
                             "updateScene" };
    QTest::newRow("base") << "layer" << base;
    QTest::newRow("base temperature") << "temperature" << base;
    // The argument follows the value in the record just sent, hence 0 here and 1 in the other base
    // rows.
    QTest::newRow("base retraction off")
        << "retractionOff"
        << QStringList { "setBaseSettings", "enableRetraction(0)", "updateScene", "updateScene" };
    QTest::newRow("advanced") << "nozzle"
                              << QStringList { "setAdvancedSettings", "updateScene",
                                               "updateScene" };
    // Shape and rod diameter end in a second updateGUI, which the head height row below does not
    // have. No support edit asks for updateScene.
    QTest::newRow("support cross-section")
        << "shape" << QStringList { "updateGUI", "setSupportSettings", "updateGUI" };
    QTest::newRow("support rod") << "rod"
                                 << QStringList { "updateGUI", "setSupportSettings", "updateGUI" };
    QTest::newRow("support head") << "head" << QStringList { "updateGUI", "setSupportSettings" };
    // There is no signal carrying the expert record, so updateScene is the whole announcement.
    QTest::newRow("expert") << "expert" << QStringList { "updateScene" };
    // The popup replaces several records in one step: advanced goes out before base, and one
    // updateScene follows for all of them.
    QTest::newRow("simple popup") << "settings2"
                                  << QStringList { "setAdvancedSettings", "setBaseSettings",
                                                   "enableRetraction(1)", "updateScene" };
    // The extruder count is sent again with any preference change, here as the unchanged 1.
    QTest::newRow("preferences") << "width"
                                 << QStringList { "updateGUI", "setExtruderCount(1)",
                                                  "enableHeatedBed(0)", "updateScene",
                                                  "updateScene" };
    // A changed count is sent once before updateGUI and again with the rest of the preferences,
    // which is why it appears twice. With an unchanged count the leading entry is missing, as in
    // the width row.
    QTest::newRow("extruder count")
        << "extruders" << QStringList { "setExtruderCount(2)", "updateGUI",   "setExtruderCount(2)",
                                        "enableHeatedBed(0)",  "updateScene", "updateScene" };
    // A hand-edited count beyond four reaches the editors as four.
    QTest::newRow("extruder count beyond four")
        << "extruders9"
        << QStringList { "setExtruderCount(4)", "updateGUI",   "setExtruderCount(4)",
                         "enableHeatedBed(0)",  "updateScene", "updateScene" };
}

void tst_ProfileWatcher::oneChange()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    // Edits are made on copies. Changing the hub's own record in place would leave no difference
    // for it to detect, and no step would be recorded.
    expertSettings expert = *m_profile->getExpertSettings();
    // Heap copies of the base, advanced and expert records, owned by this test. The three null
    // members are the support record and the two G-code lists, which the popup does not edit.
    profileLoaderStruct popup { new baseSettings(*m_profile->getBaseSettings()),
                                new advancedSettings(*m_profile->getAdvancedSettings()),
                                new expertSettings(expert),
                                nullptr,
                                nullptr,
                                nullptr };
    preferenceSettings prefs = *m_profile->getPreferenceSettings();

    // A key without a branch makes no call, and the empty log then fails the comparison, since
    // each row expects at least one signal.
    if (change == "layer")
        m_hub->setLayerHeight(0.2);
    else if (change == "temperature")
        m_hub->setPrintingTemperature(1, 205);
    else if (change == "retractionOff")
        m_hub->setEnableRetraction(false);
    else if (change == "nozzle")
        m_hub->setNozzleSize(0.4);
    else if (change == "shape")
        m_hub->setSectionalShape(3);
    else if (change == "rod")
        m_hub->setRodDiameter(2.5);
    else if (change == "head")
        m_hub->setHeadHeight(1.25);
    else if (change == "expert") {
        expert.FilamentDiameter[2] = 2.85;
        m_hub->setExpertSettings(&expert);
    } else if (change == "settings2") {
        popup.base->PrintSpeed = 61;
        m_hub->setSettings2(&popup);
    } else if (change == "width") {
        prefs.MachineWidth = 300;
        // The return value tells whether the preferences differed from those in force; the
        // unchanged copy in sameValueRecordsNothing() gives false.
        QVERIFY(m_hub->setPreferenceSettings(&prefs));
    } else if (change.startsWith("extruders")) {
        // The key "extruders9" also starts with "extruders" but is not equal to it, so it yields
        // 9, which the expected log shows reaching the editors as 4.
        prefs.ExtruderCount = change == "extruders" ? 2 : 9;
        QVERIFY(m_hub->setPreferenceSettings(&prefs));
    }
    // Freed before the checks, so the step on the stack must not depend on these objects after
    // setSettings2() returns.
    delete popup.base;
    delete popup.advanced;
    delete popup.expert;
    QCOMPARE(m_rx->log, expected);
    // One user action is one step, even where it touches several records or sends updateScene
    // twice.
    QCOMPARE(m_stack->count(), 1);
}

// Each row sets what is already in force, except the last, whose extruder index does not exist. An
// empty step would make the user press undo without any visible effect.
void tst_ProfileWatcher::sameValueRecordsNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("layer") << "layer";
    QTest::newRow("retraction already on") << "retraction";
    QTest::newRow("fan already on") << "fan";
    QTest::newRow("support diameter") << "support";
    QTest::newRow("expert copy") << "expert";
    QTest::newRow("preference copy") << "preferences";
    // 100 is a new value, so it is the index 5 that must stop this change and keep it from
    // reaching past the temperatures.
    QTest::newRow("temperature of no extruder") << "temperature5";
}

void tst_ProfileWatcher::sameValueRecordsNothing()
{
    QFETCH(QString, change);
    profile &p = *m_profile;
    if (change == "layer")
        m_hub->setLayerHeight(p.getBaseSettings()->LayerHeight);
    else if (change == "retraction")
        m_hub->setEnableRetraction(true);
    else if (change == "fan")
        m_hub->setEnableCoolingFan(true);
    else if (change == "support")
        m_hub->setBaseDiameter(p.getSupportSettings()->BaseDiameter);
    else if (change == "expert") {
        // A separate object with equal contents: the hub has to compare the values, since the
        // pointers differ.
        expertSettings copy = *p.getExpertSettings();
        m_hub->setExpertSettings(&copy);
    } else if (change == "preferences") {
        preferenceSettings copy = *p.getPreferenceSettings();
        // False reports that nothing changed, and the hub's own record stays as it was.
        QVERIFY(!m_hub->setPreferenceSettings(&copy));
    } else if (change == "temperature5") {
        m_hub->setPrintingTemperature(5, 100);
    }
    QCOMPARE(m_rx->log, QStringList());
    QCOMPARE(m_stack->count(), 0);
}

// Repeated edits of one field, such as those of a spin box being turned, collapse into one step:
// 0.1 to 0.2 and 0.2 to 0.3 become 0.1 to 0.3.
void tst_ProfileWatcher::layerHeightMergesIntoOneStep()
{
    m_hub->setLayerHeight(0.2);
    m_hub->setLayerHeight(0.3);
    QCOMPARE(m_stack->count(), 1);
    // The merged step takes its text from the latest value, so 0.2 no longer shows anywhere in the
    // history.
    QCOMPARE(m_stack->text(0), QString("Set layer height (0.3)"));
    // QUndoStack tries to merge a new command into the previous one only if their ids are equal
    // and not -1.
    QCOMPARE(m_stack->command(0)->id(), 4321);

    m_rx->log.clear();
    // Goes straight back to 0.1, the value before the first of the merged edits, without stopping
    // at 0.2.
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_rx->base.LayerHeight, 0.1); // the form shows the restored value
    QCOMPARE(m_rx->log, (QStringList { "setBaseSettings", "enableRetraction(1)", "updateScene" }));
    m_stack->redo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.3);
    QCOMPARE(m_rx->base.LayerHeight, 0.3);
}

// Merging depends on two things: the command id, which differs between the advanced, base and
// support records, and the field within the record. Both have to match.
void tst_ProfileWatcher::mergeIdentifiers()
{
    m_hub->setNozzleSize(0.4);
    m_hub->setLayerHeight(0.2); // after an advanced change: its own step
    m_hub->setBaseHeight(1.5);
    QCOMPARE(m_stack->count(), 3);
    // 1234 belongs to advanced, 4321 to base and 7234 to support changes. With a shared id the
    // stack would offer these three steps to each other for merging.
    QCOMPARE(m_stack->command(0)->id(), 1234);
    QCOMPARE(m_stack->command(1)->id(), 4321);
    QCOMPARE(m_stack->command(2)->id(), 7234);

    // Different fields of one record stay apart, as do temperatures of two extruders.
    m_hub->setBaseHeight(1.75);
    // The 1.75 above merged into the base height step of 1.5, so the count rises from 3 to 4 by
    // the head height alone, although both steps have the support id.
    m_hub->setHeadHeight(2);
    QCOMPARE(m_stack->count(), 4);
    // 205 and 210 for extruder 0 become step 4, and 215 for extruder 1 becomes step 5, giving six
    // in all.
    m_hub->setPrintingTemperature(0, 205);
    m_hub->setPrintingTemperature(0, 210);
    m_hub->setPrintingTemperature(1, 215);
    QCOMPARE(m_stack->count(), 6);
    // The extruder index counts from 0 in the slot and from 1 in the text, so index 0 reads
    // temperature_1.
    QCOMPARE(m_stack->text(4), QString("Set printing temperature_1 (210)"));
    QCOMPARE(m_stack->text(5), QString("Set printing temperature_2 (215)"));

    // Undoing a merged run returns to the value before its first change.
    m_stack->undo();
    m_stack->undo();
    // The first undo took back the 215 of extruder 1, the second the merged 205 and 210 of
    // extruder 0, which lands on the original 220.
    QCOMPARE(m_profile->getBaseSettings()->PrintingTemperature[0], 220.0);
    // Undoing temperatures leaves the support record alone, so the last copy sent out still agrees
    // with it.
    QCOMPARE(m_profile->getSupportSettings()->HeadHeight, m_rx->support.HeadHeight);
}

// The type of the QVariant picks the argument type of the call, so it must match the slot: 30.0 is
// needed for a double, and a plain 30 would look for an int version. Each value must also differ
// from the default, or no step is recorded and the row fails.
void tst_ProfileWatcher::undoTexts_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("shell") << "setShellThickness" << QVariant(1.2) << "Set shell thickness (1.2)";
    QTest::newRow("bottom/top") << "setBottomTopThickness" << QVariant(0.8)
                                << "Set bottom/top thickness (0.8)";
    QTest::newRow("fill") << "setFillDensity" << QVariant(30.0) << "Set fill density (30)";
    QTest::newRow("speed") << "setPrintSpeed" << QVariant(55.5) << "Set print speed (55.5)";
    QTest::newRow("support type") << "setSupportType" << QVariant(2) << "Select support type (2)";
    QTest::newRow("adhesion") << "setPlatformAdhesionType" << QVariant(1)
                              << "Select platform adhesion type (1)";
    // Retraction and the cooling fan are on by default, so false is the value that records a step.
    // It is printed as 0.
    QTest::newRow("retraction") << "setEnableRetraction" << QVariant(false)
                                << "Enable retraction (0)";
    QTest::newRow("bed") << "setBedTemperature" << QVariant(60.0) << "Set bed temperature (60)";
    QTest::newRow("dual support") << "setSupportDualExtrusionType" << QVariant(2)
                                  << "Set support dual extrusion (2)";
    // The extruder count selects a phrase instead of being printed in brackets.
    QTest::newRow("quarter") << "setNumExtrusion" << QVariant(4) << "Set quarter extrusion";
    QTest::newRow("dual") << "setNumExtrusion" << QVariant(2) << "Set dual extrusion";
    QTest::newRow("triple") << "setNumExtrusion" << QVariant(3) << "Set triple extrusion";
    // A count outside the known ones gets the text for four.
    QTest::newRow("out of list") << "setNumExtrusion" << QVariant(7) << "Set quarter extrusion";
    QTest::newRow("nozzle") << "setNozzleSize" << QVariant(0.4) << "Set nozzle size (0.4)";
    QTest::newRow("retraction speed")
        << "setRetractionSpeed" << QVariant(40.0) << "Set retraction speed (40)";
    QTest::newRow("retraction distance")
        << "setRetractionDistance" << QVariant(4.5) << "Set retraction distance (4.5)";
    QTest::newRow("switch amount")
        << "setRetractionDualAmount" << QVariant(12.0) << "Set dual extrusion switch amount (12)";
    QTest::newRow("initial layer")
        << "setInitialLayerThickness" << QVariant(0.25) << "Set initial layer thickness (0.25)";
    QTest::newRow("cut off") << "setCutOffObjectBottom" << QVariant(0.5)
                             << "Set cut off object bottom (0.5)";
    QTest::newRow("overlap") << "setDualExtrusionOverlap" << QVariant(0.3)
                             << "Set dual extrusion overlap (0.3)";
    QTest::newRow("travel") << "setTravelSpeed" << QVariant(120.0) << "Set travel speed (120)";
    QTest::newRow("bottom speed") << "setBottomLayerSpeed" << QVariant(15.0)
                                  << "Set bottom layer speed (15)";
    QTest::newRow("infill speed") << "setInfillSpeed" << QVariant(70.0) << "Set infill speed (70)";
    QTest::newRow("layer time") << "setMinimalLayerTime" << QVariant(8.0)
                                << "Set minimal layer time (8)";
    QTest::newRow("fan") << "setEnableCoolingFan" << QVariant(false) << "Enable cooling fan (0)";
    QTest::newRow("top/bottom speed")
        << "setSolidareaSpeed" << QVariant(33.0) << "Set top/bottom speed (33)";
    QTest::newRow("outer shell") << "setInset0Speed" << QVariant(25.0)
                                 << "Set outer shell speed (25)";
    QTest::newRow("inner shell") << "setInsetxSpeed" << QVariant(35.0)
                                 << "Set inner shell speed (35)";
    QTest::newRow("shape") << "setSectionalShape" << QVariant(3) << "Set sectional shape (3)";
    QTest::newRow("base diameter")
        << "setBaseDiameter" << QVariant(7.5) << "Set base diameter (7.5)";
    QTest::newRow("base height") << "setBaseHeight" << QVariant(1.5) << "Set base height (1.5)";
    QTest::newRow("head diameter")
        << "setHeadDiameter" << QVariant(0.9) << "Set head diameter (0.9)";
    QTest::newRow("head height") << "setHeadHeight" << QVariant(1.1) << "Set head height (1.1)";
    QTest::newRow("rod") << "setRodDiameter" << QVariant(2.2) << "Set rod diameter (2.2)";
    QTest::newRow("distance") << "setDistanceBetweenRod" << QVariant(4.0)
                              << "Set distance between rods (4)";
}

// Calls the slot by name through the meta-object, so one table can cover many setters. This
// reaches only functions that moc knows, such as slots, and the name must match exactly.
void tst_ProfileWatcher::undoTexts()
{
    QFETCH(QString, slot);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // Kept in a local variable because invokeMethod gets a bare pointer into this buffer.
    const QByteArray name = slot.toLatin1();
    // Stays false for a value type without a case below, so such a row fails instead of passing
    // unexecuted.
    bool invoked = false;
    // Q_ARG needs its type at compile time, hence one branch per argument type.
    switch (value.userType()) {
    case QMetaType::Double:
        invoked
            = QMetaObject::invokeMethod(m_hub, name.constData(), Q_ARG(double, value.toDouble()));
        break;
    case QMetaType::Int:
        invoked = QMetaObject::invokeMethod(m_hub, name.constData(), Q_ARG(int, value.toInt()));
        break;
    case QMetaType::Bool:
        invoked = QMetaObject::invokeMethod(m_hub, name.constData(), Q_ARG(bool, value.toBool()));
        break;
    }
    // Checked before the stack, so a misspelled slot or wrong argument type is not mistaken for a
    // setter that recorded nothing.
    QVERIFY(invoked);
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), text);
}

// Undo and redo of the expert dialog and the simple popup refresh the
// editors and request slicing like every other step.
void tst_ProfileWatcher::wholeRecordUndoAnnounces()
{
    expertSettings edited = *m_profile->getExpertSettings();
    edited.SupportAngle = 45;
    m_hub->setExpertSettings(&edited);
    QCOMPARE(m_stack->text(0), QString("Change expert settings"));
    QCOMPARE(m_profile->getExpertSettings()->SupportAngle, 45.0);
    m_rx->log.clear();
    m_stack->undo();
    QCOMPARE(m_profile->getExpertSettings()->SupportAngle, 60.0);
    // One updateScene is enough here because the expert record is not sent to the editors by any
    // signal.
    QCOMPARE(m_rx->log, QStringList { "updateScene" });

    // The popup's step is recorded even when it changed nothing.
    baseSettings b = *m_profile->getBaseSettings();
    advancedSettings a = *m_profile->getAdvancedSettings();
    expertSettings e = *m_profile->getExpertSettings();
    // The struct points at b, a and e themselves, so the edits made to them further down are what
    // the second setSettings2() call receives.
    profileLoaderStruct same { &b, &a, &e, nullptr, nullptr, nullptr };
    m_hub->setSettings2(&same);
    // The undone expert step was still on the stack, and pushing a new command discards undone
    // ones. The count thus stays 1 while the text at index 0 changes.
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("Change settings"));

    b.LayerHeight = 0.3;
    a.TravelSpeed = 99;
    e.SupportAngle = 50;
    m_hub->setSettings2(&same);
    // Two popup steps in a row do not merge, unlike repeated edits of a single field.
    QCOMPARE(m_stack->count(), 2);
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.3);
    m_rx->log.clear();
    // One undo has to restore all three records: 0.3 back to 0.1, 99 to 150 and 50 to 60.
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_profile->getAdvancedSettings()->TravelSpeed, 150.0);
    QCOMPARE(m_profile->getExpertSettings()->SupportAngle, 60.0);
    // The profile and the receiver are checked separately, since an undo that restored the records
    // silently would leave the editors showing 0.3 and 99.
    QCOMPARE(m_rx->base.LayerHeight, 0.1);
    QCOMPARE(m_rx->advanced.TravelSpeed, 150.0);
    QCOMPARE(m_rx->log,
             (QStringList { "setAdvancedSettings", "setBaseSettings", "enableRetraction(1)",
                            "updateScene" }));
    m_stack->redo();
    QCOMPARE(m_rx->base.LayerHeight, 0.3);
}

// Changes a single array element, so the comparison that decides whether to record a step has to
// look inside the colour list too.
void tst_ProfileWatcher::preferences()
{
    preferenceSettings p = *m_profile->getPreferenceSettings();
    p.ModelColor[3] = QColor(1, 2, 3);
    QVERIFY(m_hub->setPreferenceSettings(&p));
    QCOMPARE(m_stack->text(0), QString("Change preference settings"));
    QCOMPARE(m_profile->getPreferenceSettings()->ModelColor[3], QColor(1, 2, 3));
    m_rx->log.clear();
    m_stack->undo();
    QCOMPARE(m_profile->getPreferenceSettings()->ModelColor[3], QColor(69, 80, 211));
    // Undo sends one updateScene, while the edit itself sends two, as in the preferences row of
    // oneChange_data().
    QCOMPARE(
        m_rx->log,
        (QStringList { "updateGUI", "setExtruderCount(1)", "enableHeatedBed(0)", "updateScene" }));
    // Copied after the undo, so it equals the restored record. The edited p would count as a new
    // change.
    preferenceSettings same = *m_profile->getPreferenceSettings();
    m_rx->log.clear();
    QVERIFY(!m_hub->setPreferenceSettings(&same));
    QVERIFY(m_rx->log.isEmpty());
}

// The second argument comes back as the selected index of the list, here fillList(0,2). Neither
// setExtruderCount nor enableHeatedBed appears, which is how the log shows that the preferences
// were left out.
void tst_ProfileWatcher::updateAllSendsEverythingButPreferences()
{
    m_hub->update(profileWatcher::UpdateAll, 2);
    QCOMPARE(m_rx->log,
             (QStringList { "setAdvancedSettings", "updateScene", "setBaseSettings",
                            "enableRetraction(1)", "updateScene", "updateGUI", "setSupportSettings",
                            "setGCode", "fillList(0,2)", "updateScene" }));
    m_rx->log.clear();
    // This combination must stay completely silent, without even a closing updateScene.
    m_hub->update(profileWatcher::Update_settings(2), -1);
    QVERIFY(m_rx->log.isEmpty());
}

// Loading replaces the records and the G-code in one undoable step, so edits made before it are
// not lost for good.
void tst_ProfileWatcher::loadBuiltInSet()
{
    m_hub->setLayerHeight(0.25);
    // Type 0 is the start G-code. This edit leaves no step of its own, so the count after loading
    // is 2: the layer height and the load.
    m_hub->gcodeChanged(0, 0, "G28 ; mine");
    m_rx->log.clear();
    QVERIFY(m_hub->LoadPredefinedSettings("@$@$%"));
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QVERIFY(m_profile->getStartGCode()->at(0) != "G28 ; mine");
    QCOMPARE(m_rx->log.first(), QString("fillList(0,0)"));
    QVERIFY(m_rx->log.contains("setProfileName(Quality Normal)"));
    QCOMPARE(m_rx->log.last(), QString("updateScene")); // the command's redo
    QCOMPARE(m_stack->count(), 2);
    // The text shows the list entry "default", not the key that was passed in.
    QCOMPARE(m_stack->text(1), QString("Load predefined settings (default)"));

    // Undo puts the earlier records and G-code back.
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.25);
    QCOMPARE(m_profile->getStartGCode()->at(0), QString("G28 ; mine"));
    // The load step has kept the hand-edited G-code, so its undo can return it and send it to the
    // editors, although the edit was never a step itself.
    QCOMPARE(m_rx->start.at(0), QString("G28 ; mine"));
}

// Edits one base and one support value, so the round trip shows that a saved set carries the
// support record too.
void tst_ProfileWatcher::saveAndLoadPredefinedSet()
{
    m_hub->setLayerHeight(0.25);
    m_hub->setBaseDiameter(6.5);
    m_rx->log.clear();
    QVERIFY(m_hub->saveSettings("Mine"));
    const int mine = m_rx->list.indexOf("Mine");
    // Index 0 is the built-in entry, so a saved set has to come after it.
    QVERIFY(mine > 0);
    // Saving makes the new set current: the list is sent again with it selected, followed by its
    // name. The records are unchanged and are not sent.
    QCOMPARE(m_rx->log,
             (QStringList { QStringLiteral("fillList(0,%1)").arg(mine), "setProfileName(Mine)" }));
    // These are the two edits from the start of the test.
    QCOMPARE(m_stack->count(), 2); // saving records no step

    // Moves away from the saved values first; otherwise loading "Mine" would find them already in
    // place and prove nothing.
    QVERIFY(m_hub->LoadPredefinedSettings("@$@$%"));
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    m_rx->log.clear();
    QVERIFY(m_hub->LoadPredefinedSettings("Mine"));
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.25);
    QCOMPARE(m_profile->getSupportSettings()->BaseDiameter, 6.5);
    // No list of its own: the first one comes from the command's redo.
    QCOMPARE(m_rx->log.mid(0, 6),
             (QStringList { "setAdvancedSettings", "setBaseSettings", "setSupportSettings",
                            "setGCode", "updateScene", "setProfileName(Mine)" }));
    // A second fillList would make the selection in the form jump during one load.
    QCOMPARE(m_rx->log.filter("fillList").size(), 1);
    QCOMPARE(m_rx->log.filter("fillList").first(), QStringLiteral("fillList(0,%1)").arg(mine));
    QCOMPARE(m_stack->text(m_stack->count() - 1), QString("Load predefined settings (Mine)"));

    // Undo restores the built-in records and re-selects its entry; the name stays.
    m_rx->log.clear();
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QVERIFY(m_rx->log.contains("fillList(0,0)"));
    // The undo brought back the records of the built-in set, but the profile name is not part of
    // the step.
    QCOMPARE(m_hub->getProfileName(), QString("Mine"));
}

// LoadPredefinedSettings() also takes the path of a profile file. The imported set then joins the
// predefined list and is selected under a name without path extension.
void tst_ProfileWatcher::importProfileFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    profile other;
    baseSettings b = *m_profile->getBaseSettings();
    b.LayerHeight = 0.35;
    // Just the base record is a changed copy. The other members point at the live records, which
    // are read to write the file.
    profileLoaderStruct s { &b,
                            m_profile->getAdvancedSettings(),
                            m_profile->getExpertSettings(),
                            m_profile->getSupportSettings(),
                            m_profile->getStartGCode(),
                            m_profile->getEndGCode() };
    const QString path = dir.path() + "/Imported.qmpro";
    QVERIFY(profileLoader().saveSettings(path, s));

    QVERIFY(m_hub->LoadPredefinedSettings(path));
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.35);
    // Asked from the hub because the test fixes no particular name, just that it is not empty and
    // lacks the file extension.
    const QString name = m_hub->getSettingsName();
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.contains(".qmpro"));
    const int at = m_rx->list.indexOf(name);
    QVERIFY(at > 0);
    // The log still starts at init(), so the first entry is the first signal of the import: the
    // list that already contains and selects the new set.
    QCOMPARE(m_rx->log.first(), QStringLiteral("fillList(0,%1)").arg(at));
    QCOMPARE(m_rx->name, name);
    QCOMPARE(m_stack->text(0), QStringLiteral("Load predefined settings (%1)").arg(name));
}

// Several sets are deleted in one step, which has to carry both the records and the sets through
// undo and redo.
void tst_ProfileWatcher::deleteSets()
{
    QVERIFY(m_hub->saveSettings("A"));
    QVERIFY(m_hub->saveSettings("B"));
    // Saving "B" made it current, so the built-in set is loaded to be the one in force when the
    // others are deleted.
    QVERIFY(m_hub->LoadPredefinedSettings("@$@$%"));
    // A value apart from the default of 0.1, so the fallback and its undo can be told apart.
    m_hub->setLayerHeight(0.33);
    const int steps = m_stack->count();

    // The built-in set is in force: deleting falls back to built-in profile 0.
    m_rx->log.clear();
    m_hub->deletePredefinedSettings({ "A", "B" });
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_rx->list, QStringList { "default" });
    // The shortened list goes out before the records that replace the edited ones, and a single
    // updateScene closes the sequence.
    QCOMPARE(m_rx->log,
             (QStringList { "fillList(0,0)", "setAdvancedSettings", "setBaseSettings",
                            "setSupportSettings", "setGCode", "updateScene" }));
    QCOMPARE(m_stack->count(), steps + 1);
    QCOMPARE(m_stack->text(steps), QString("Delete predefined settings (A, B)"));
    QCOMPARE(m_hub->getSettingsName(), QString("@$@$%"));

    // Undo brings the edited values and the sets back.
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.33);
    // The deletion must therefore be reversible while the hub lives; the final removal waits for
    // its destructor, as destructorSavesPreferencesAndPurges() checks.
    QVERIFY(m_rx->list.contains("A") && m_rx->list.contains("B"));
    m_stack->redo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_rx->list, QStringList { "default" });
}

// Uses names where one is the beginning of the other, so a search for part of a name would pick
// the wrong set. Whether the layer height stays 0.27 or falls back to 0.1 shows which decision was
// taken.
void tst_ProfileWatcher::deleteMatchesNamesExactly()
{
    QVERIFY(m_hub->saveSettings("AB"));
    m_hub->setLayerHeight(0.27);
    QVERIFY(m_hub->saveSettings("A"));
    // "A" is in force; deleting "AB" keeps the records and re-selects "A".
    m_rx->log.clear();
    m_hub->deletePredefinedSettings({ "AB" });
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.27);
    // The argument is worked out after the deletion, from the shortened list that this same signal
    // delivered.
    QCOMPARE(m_rx->log,
             QStringList { QStringLiteral("fillList(0,%1)").arg(m_rx->list.indexOf("A")) });
    QVERIFY(!m_rx->list.contains("AB"));

    // "AB" in force and "A" deleted: "AB" is another set, the records stay.
    m_stack->undo();
    // Sets the name in force without loading anything, so the records keep 0.27 and a fallback
    // would be noticed.
    m_hub->setSettingsName("AB");
    m_hub->deletePredefinedSettings({ "A" });
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.27);
    QVERIFY(m_rx->list.contains("AB"));

    // "A" in force with "AB" still there: deleting "A" is the set in force.
    m_stack->undo();
    m_hub->setSettingsName("A");
    m_hub->deletePredefinedSettings({ "A" });
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
}

// Names that contain path separators could point outside the profile folder, so they are turned
// down before anything is written or loaded.
void tst_ProfileWatcher::refusedNames()
{
    const QString outside
        = QFileInfo(CGlobalSettings::getProfilePath() + "/../evil").absoluteFilePath();
    QVERIFY(!m_hub->saveSettings("../evil"));
    QVERIFY(!m_hub->saveSettings("a/b"));
    // A refused name records no step and leaves the records alone, unlike a set that is merely
    // missing, which failuresAreReported() sees fall back to the built-in profile.
    QVERIFY(!m_hub->LoadPredefinedSettings("x/../../y"));
    QCOMPARE(m_rx->log,
             (QStringList { "settingsFailed(../evil)", "settingsFailed(a/b)",
                            "settingsFailed(x/../../y)" }));
    QCOMPARE(m_stack->count(), 0);
    QCOMPARE(m_hub->getSettingsName(), QString("@$@$%"));
    // Looks in the folder above the profile folder; the wildcard also finds a file that was given
    // an extension.
    const QStringList near = QDir(QFileInfo(outside).absolutePath()).entryList({ "evil*" });
    QVERIFY(near.isEmpty());
}

void tst_ProfileWatcher::failuresAreReported()
{
    // A set that cannot be written is not announced as saved.
    const QString folder = CGlobalSettings::getProfilePath();
    QVERIFY(QDir(folder).removeRecursively());
    {
        // A plain file takes the place of the folder, so no set can be created beneath it. The
        // inner scope closes it before it is removed.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(!m_hub->saveSettings("PLA"));
    QVERIFY(QFile::remove(folder));
    // The folder is needed again for the second half and for the tests that follow.
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(m_rx->log, QStringList { "settingsFailed(PLA)" });
    // A failed save must not switch the current set to a name that has no file.
    QCOMPARE(m_hub->getSettingsName(), QString("@$@$%"));

    // A missing set: built-in profile 0 with the default G-code, the support
    // record as it was, and the user is told.
    m_hub->setLayerHeight(0.3);
    m_hub->setBaseDiameter(7);
    m_rx->log.clear();
    // False does not mean that nothing happened: the records are replaced and a step is recorded,
    // so the fallback can be undone.
    QVERIFY(!m_hub->LoadPredefinedSettings("Gone"));
    QCOMPARE(m_rx->log.first(), QString("settingsFailed(Gone)"));
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.1);
    // 7 is the edited value, so the support record is seen to survive while the base record
    // returns to its default.
    QCOMPARE(m_profile->getSupportSettings()->BaseDiameter, 7.0);
    QCOMPARE(m_profile->getStartGCode()->size(), 2);
    QCOMPARE(m_stack->text(m_stack->count() - 1), QString("Load predefined settings (Gone)"));
    m_stack->undo();
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, 0.3);
}

// Type 0 selects the start list and 1 the end list; 2 is neither.
void tst_ProfileWatcher::gcodeChanged_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changes");
    QTest::newRow("start 1") << 0 << 1 << true;
    QTest::newRow("end 0") << 1 << 0 << true;
    // gcodeChanged() adds a third entry to the start list alone, so index 2 exists there but not
    // in the end list. The bound has to come from the list being edited.
    QTest::newRow("end past the end") << 1 << 2 << false;
    QTest::newRow("negative index") << 0 << -1 << false;
    QTest::newRow("other type") << 2 << 0 << false;
}

void tst_ProfileWatcher::gcodeChanged()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(bool, changes);
    *m_profile->getStartGCode() << "third start entry";
    // Value copies made after the extra entry was added, so a refused change can be compared
    // against both complete lists.
    const QStringList start = *m_profile->getStartGCode();
    const QStringList end = *m_profile->getEndGCode();
    m_hub->gcodeChanged(type, index, "NEW");
    // G-code edits bypass the undo stack whether they are accepted or not.
    QCOMPARE(m_stack->count(), 0);
    if (!changes) {
        QCOMPARE(*m_profile->getStartGCode(), start);
        QCOMPARE(*m_profile->getEndGCode(), end);
        QVERIFY(m_rx->log.isEmpty());
        return;
    }
    const QStringList &list = type == 0 ? *m_profile->getStartGCode() : *m_profile->getEndGCode();
    QCOMPARE(list.at(index), QString("NEW"));
    // The text came from the editor, so setGCode is not sent back to it; the changed G-code just
    // calls for an updateScene.
    QCOMPARE(m_rx->log, QStringList { "updateScene" });
}

void tst_ProfileWatcher::destructorSavesPreferencesAndPurges()
{
    preferenceSettings p = *m_profile->getPreferenceSettings();
    p.MachineWidth = 310;
    QVERIFY(m_hub->setPreferenceSettings(&p));
    QVERIFY(m_hub->saveSettings("Gone"));
    m_hub->deletePredefinedSettings({ "Gone" });
    // Counted after the deletion and before the destructor: the deleted set still has its file,
    // which is what lets undo bring it back.
    const int filesBefore = QDir(CGlobalSettings::getProfilePath()).entryList(QDir::Files).size();

    delete m_hub;
    m_hub = nullptr;
    QFile f(CGlobalSettings::getMachinePath() + "/curPreference");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The newline belongs to the match, so a longer number such as 3100 would not pass.
    QVERIFY(f.readAll().contains("$MachineWidth: 310\n"));
    const int filesAfter = QDir(CGlobalSettings::getProfilePath()).entryList(QDir::Files).size();
    // One file less means the deleted set was purged and no other file in the folder went with it.
    QCOMPARE(filesAfter, filesBefore - 1);
    // Purged for good: an undo of the deletion can no longer bring it back.
    profileLoader().restorePredefinedSettings({ "Gone" });
    // Read through a new loader, so the answer comes from the folder and not from what the deleted
    // hub knew.
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    QVERIFY(!names.contains("Gone"));
}

// Compares the file before and after a hub that skips initGUI(), because saving without loading
// would overwrite the user's preferences with zeros.
void tst_ProfileWatcher::destructorWithoutInitKeepsPreferenceFile()
{
    delete m_hub;
    m_hub = nullptr; // writes the loaded preferences
    QFile f(CGlobalSettings::getMachinePath() + "/curPreference");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Makes sure the file has real content; comparing two empty files would prove nothing.
    QVERIFY(before.contains("$MachineWidth: "));

    // A hub that never loaded the preferences holds a zeroed record: it must not save it.
    profile fresh;
    // Built and destroyed in one statement, without initGUI() in between. The profile is a local
    // variable and outlives it.
    delete makeHubFor(&fresh);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Byte for byte, so even a rewrite with a single changed preference is caught.
    QCOMPARE(f.readAll(), before);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT classes are defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ProfileWatcher)
#include "tst_profilewatcher.moc"
