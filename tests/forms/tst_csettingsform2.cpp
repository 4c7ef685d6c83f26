/*
 * Drives the settings popup through its child widgets and checks both what it shows and what it
 * writes back. A case fills a Records, passes its bundle of pointers to setSettings, operates
 * controls found by object name, and after Print or Save reads the outcome from the same structs,
 * so these must stay alive while the form is in use. Two cases carry the bundle on through the hub
 * into a profile, and one of them then slices a cube and parses the G-code. The cases share the
 * settings folder on disk and the static popup language, so init resets both before each run.
 */
#include "csettingsform2.h"
#include "cslicer.h"
#include "formtesthelpers.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "printableobject.h"
#include "profileloader.h"
#include "savepredefineddialog.h"
#include "scene.h"
#include "vcresources.h"
#include "widgetfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTranslator>

using FormsTest::child;
using FormsTest::dump;

namespace {

// Copies of a profile's three records as the view container hands them over.
struct Records
{
    baseSettings base;
    advancedSettings advanced;
    expertSettings expert;
    // Points at this object's own three records. The last three pointers, for support settings,
    // start and end G-code, stay null unless a caller sets them, as savePredefined does on its
    // copy.
    profileLoaderStruct bundle { &base, &advanced, &expert, nullptr, nullptr, nullptr };

    // Starts from the values of a built-in set, 0 or 1 in these tests; the loader writes them
    // through the bundle's pointers.
    explicit Records(int builtIn = 0)
    {
        profileLoader().loadDefaultSettings(builtIn, bundle);
    }
    // Leaves out bundle on purpose of its default initializer, which then aims at the copy's own
    // records. A memberwise copy would keep pointing into `o`, and a form given the copy would
    // write into the source. Assigning whole Records objects copies the pointers, so assign the
    // three structs one by one instead.
    Records(const Records &o) : base(o.base), advanced(o.advanced), expert(o.expert) { }
};

// Stores the records as the predefined set `name`, with support settings and
// G-code of their own.
bool savePredefined(const QString &name, const Records &records)
{
    supportSettings support;
    QStringList start { "G28" }, end { "M84" };
    // Only this copy of the bundle receives the addresses of the locals, so nothing in `records`
    // points at them once the function returns.
    profileLoaderStruct all = records.bundle;
    all.support = &support;
    all.startGCode = &start;
    all.endGCode = &end;
    return profileLoader().savePredefinedSettings(name, all);
}

// Asks the loader for the name of a built-in set. The name is known only after loadDefaultSettings
// has run, so the records it fills here are thrown away.
QString setName(int builtIn)
{
    profileLoader loader;
    Records r;
    loader.loadDefaultSettings(builtIn, r.bundle);
    return loader.getSettingsName();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a _data partner runs once for
// each row, with init and cleanup around every row.
class tst_CSettingsForm2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void builtQuietlyOnABodyUnderTheTitle();
    void showsTheRecords();
    void recognisesTheSetInForce_data();
    void recognisesTheSetInForce();
    void printWritesTheTwentyFourFields();
    void printWithoutPreparedRecordsRejects();
    void layerThicknessChoice_data();
    void layerThicknessChoice();
    void typedLayerThicknessSurvivesTheSetCheck();
    void nozzleSnapsShellThickness_data();
    void nozzleSnapsShellThickness();
    void infillControls();
    void setCheckMovesToCustomUntilASetIsChosen();
    void choosingASetLoadsIt();
    void fanSlidersAndCooling();
    void shellSpeedsAndFanReachTheGCode();
    void retractionAndSupportRows();
    void pageSwitch();
    void saveRun_data();
    void saveRun();
    void closeAndEscapeReject();
    void frenchDecimalMark();
    void styleSheetsAreNoTexts();
    void setListWhole_data();
    void setListWhole();

private:
    // Created once before the first case and kept until the test object goes, so all cases work
    // with the same global settings.
    std::unique_ptr<CGlobalSettings> m_global;
};

void tst_CSettingsForm2::initTestCase()
{
    m_global.reset(new CGlobalSettings);
}

void tst_CSettingsForm2::init()
{
    // Predefined sets saved by one case would otherwise show up in the next one's list and shift
    // the counts and indexes it expects.
    FormsTest::clearSettingsFolder();
    CPopupFormBase::m_sLang.clear();
}

void tst_CSettingsForm2::cleanup()
{
    // Runs after a failed check too, so a case that returns early with "fr" set does not pass its
    // language on.
    CPopupFormBase::m_sLang.clear();
}

void tst_CSettingsForm2::builtQuietlyOnABodyUnderTheTitle()
{
    // Must exist before the form, as the warnings of interest are those raised while it is built.
    FormsTest::WarningRecorder recorder;
    // Declared before the form so that it is destroyed after it; the other way round the parent
    // would delete a child that lives on the stack.
    QWidget container;
    CSettingsForm2 form(true, &container);
    QCOMPARE(recorder.warnings, QStringList());
    FormsTest::checkPopupBody(&form, "SettingsForm2", QSize(590, 592),
                              child<QStackedWidget>(&form, "stackedWidget"));
    auto *close = child<QToolButton>(&form, "toolButtonClose");
    // The position lookup relies on the form's top layout being a grid; with another layout type
    // the cast gives null.
    auto *grid = qobject_cast<QGridLayout *>(form.layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(close), &row, &column, &rows, &columns);
    QCOMPARE(row, 0);
    QCOMPARE(column, 2);

    // A language change sets the form's texts again, not the popup's title.
    auto *print = child<QPushButton>(&form, "pushButtonPrint");
    // A marker text: it gives way to "Print" only if the event below really sets the texts again.
    // sendEvent delivers at once, so the checks can follow directly.
    print->setText("x");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&form, &change);
    QCOMPARE(print->text(), QString("Print"));
    QCOMPARE(form.windowTitle(), QString("Settings"));
    QCOMPARE(form.titleBar()->titleText(), QString("Settings"));
}

void tst_CSettingsForm2::showsTheRecords()
{
    CSettingsForm2 form(true, nullptr);
    QCOMPARE(form.windowTitle(), QString("Settings"));
    QCOMPARE(form.palette().color(form.backgroundRole()), QColor(241, 241, 241));
    Records r;
    // Any support type other than none has to tick the box: 2 is shown as checked, and
    // printWritesTheTwentyFourFields finds it stored as 1.
    r.base.supportType = 2;
    // Shown as "Direct", the same entry that is written back as 0 on Print.
    r.base.platformAdhesionType = 2;
    r.base.PrintingTemperature[0] = 215.5;
    form.setSettings(setName(0), &r.bundle);

    auto *sets = child<QComboBox>(&form, "comboBoxSettings");
    // Two built-in sets plus "Custom settings"; no predefined set exists, since init emptied the
    // folder.
    QCOMPARE(sets->count(), 3);
    QCOMPARE(sets->itemText(0), setName(0));
    QCOMPARE(sets->itemText(1), setName(1));
    QCOMPARE(sets->itemText(2), QString("Custom settings"));
    QCOMPARE(child<QComboBox>(&form, "comboBoxFilamentType")->currentText(), QString("PLA"));
    QCOMPARE(child<QComboBox>(&form, "comboBoxTableSurface")->currentText(), QString("Direct"));
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxTemperature")->value(), 215.5);
    QCOMPARE(child<QSpinBox>(&form, "spinBoxInfil")->value(), 25);
    // The set's infill of 25 also marks the picture for 25 %.
    QVERIFY(child<QToolButton>(&form, "toolButton25")->isChecked());
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerThickness")->value(), 0.1);
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxShellThickness")->value(), 1.0);
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxNozzleSize")->value(), 0.5);
    QCOMPARE(child<QSpinBox>(&form, "spinBoxTravelSpeed")->value(), 150);
    QCOMPARE(child<QSpinBox>(&form, "spinBoxRetractionSpeed")->value(), 120);
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxRetractionDistance")->value(), 9.0);
    QCOMPARE(child<QSlider>(&form, "horizontalSliderFanSpeed")->value(), 100);
    QCOMPARE(child<QSlider>(&form, "horizontalSliderFanSpeed_2")->value(), 100);
    QCOMPARE(child<QLabel>(&form, "labelFanSpeed_2")->text(), QString("100%"));
    QVERIFY(child<QCheckBox>(&form, "checkBoxSupport")->isChecked());
    QVERIFY(!child<QSpinBox>(&form, "spinBoxAngle")->isHidden());
    QVERIFY(child<QCheckBox>(&form, "checkBoxFanEnable")->isChecked());
    // Support type 2 and a half degree make the values differ from the set.
    QCOMPARE(sets->currentIndex(), 2);
    // The list stands on "Custom settings", yet the name stays the one passed to setSettings; only
    // a later change by the user replaces it.
    QCOMPARE(form.getCurSettingsName(), setName(0));
}

void tst_CSettingsForm2::recognisesTheSetInForce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("values"); // built-in set, or -1 for the saved set
    QTest::addColumn<double>("savedTemperature");
    // Expected list index. With "Warm" saved the order is first set, second set, "Warm", "Custom
    // settings", so 3 means that no set was recognised.
    QTest::addColumn<int>("shown");
    QTest::newRow("first set") << setName(0) << 0 << 0.0 << 0;
    QTest::newRow("second set, found by name") << setName(1) << 1 << 0.0 << 1;
    // The name decides which set the values are compared with. The values equal the first set in
    // full, but under the second set's name they count as custom.
    QTest::newRow("name of one, values of the other") << setName(1) << 0 << 0.0 << 3;
    QTest::newRow("predefined set") << "Warm" << -1 << 210.0 << 2;
    // The records are the very ones that were saved, and still the list shows "Custom settings",
    // because 210.5 is not a whole degree.
    QTest::newRow("half degree never matches") << "Warm" << -1 << 210.5 << 3;
}

void tst_CSettingsForm2::recognisesTheSetInForce()
{
    QFETCH(QString, name);
    QFETCH(int, values);
    QFETCH(double, savedTemperature);
    QFETCH(int, shown);
    Records saved;
    saved.base.PrintingTemperature[0] = savedTemperature;
    // Stored before the form is made so that the list can offer it. In the rows for built-in sets
    // it is just an extra entry that must not be picked.
    QVERIFY(savePredefined("Warm", saved));

    CSettingsForm2 form(true, nullptr);
    // Both branches end in a Records with its own storage, so `saved` is not touched by the form.
    Records r = values < 0 ? saved : Records(values);
    form.setSettings(name, &r.bundle);
    auto *sets = child<QComboBox>(&form, "comboBoxSettings");
    QCOMPARE(sets->count(), 4);
    QCOMPARE(sets->currentIndex(), shown);
    // A fill keeps the name it was given, matched or not.
    QCOMPARE(form.getCurSettingsName(), name);
}

void tst_CSettingsForm2::printWritesTheTwentyFourFields()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    r.base.PrintingTemperature[0] = 215;
    // The form shows just the first temperature. The other three get distinct values so that a
    // lost, swapped or overwritten one would show in the dump.
    r.base.PrintingTemperature[1] = 111;
    r.base.PrintingTemperature[2] = 222;
    r.base.PrintingTemperature[3] = 333;
    r.base.supportType = 2;
    r.base.platformAdhesionType = 2;
    // The infill box holds whole numbers, so 30.7 comes back as 30: the fraction is cut off, not
    // rounded. TravelSpeed 150.9 and SupportAngle 45.5 go the same way, to 150 and 45.
    r.base.FillDensity = 30.7;
    r.base.PrintSpeed = 61;
    r.advanced.TravelSpeed = 150.9;
    r.advanced.RetractionDualAmount = 16.25;
    r.expert.FanSpeedMax = 60;
    r.expert.LineCount = 7;
    r.expert.SupportAngle = 45.5;
    // A deep copy taken before the run, as Print writes into `r` itself. The first five changes
    // below come from what the controls can hold, the last four from the clicks and edits further
    // down.
    Records expected = r;
    expected.base.supportType = 1;
    expected.base.platformAdhesionType = 0;
    expected.base.FillDensity = 30;
    expected.advanced.TravelSpeed = 150;
    expected.expert.SupportAngle = 45;
    expected.base.AutoLevel = true;
    expected.base.LayerHeight = 0.2;
    expected.advanced.EnableCoolingFan = 0;
    expected.advanced.MinimalLayerTime = 7;

    form.setSettings(setName(0), &r.bundle);
    form.show();
    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxAutoLevel"), Qt::LeftButton);
    // Item 1 stands for 0.2 and passes that value to the layer thickness box.
    child<QComboBox>(&form, "comboBoxLayerThickness")->setCurrentIndex(1);
    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxFanEnable"), Qt::LeftButton);
    child<QSpinBox>(&form, "spinBoxMinimalCoolingTime")->setValue(7);
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Print stores no set, so there is no new name to report; compare saveRun.
    QVERIFY(form.getNewSettingsName().isEmpty());
    // Whole records are compared, so a field changed by mistake fails the case as surely as one
    // that was not written.
    QCOMPARE(dump(r.base), dump(expected.base));
    QCOMPARE(dump(r.advanced), dump(expected.advanced));
    QCOMPARE(dump(r.expert), dump(expected.expert));

    // The view container applies the run through the hub as one step.
    FormsTest::Hub hub;
    hub.hub->initGUI();
    hub.hub->setSettings2(&r.bundle);
    // One entry on the stack although fields of all three records are passed in, so a single undo
    // takes the whole run back.
    QCOMPARE(hub.stack->count(), 1);
    QCOMPARE(hub.prof->getBaseSettings()->LayerHeight, 0.2);
    QCOMPARE(hub.prof->getExpertSettings()->FanSpeedMax, 60);
}

void tst_CSettingsForm2::printWithoutPreparedRecordsRejects()
{
    CSettingsForm2 form(true, nullptr);
    Records first;
    form.setSettings(setName(0), &first.bundle);
    const QStringList before = dump(first.base);

    // Lacks the advanced record. The base and expert pointers still lead to `first`, so a partial
    // write by Print would show in the dump taken above.
    profileLoaderStruct incomplete { &first.base, nullptr, &first.expert, nullptr, nullptr,
                                     nullptr };
    // The second fill has to drop the earlier complete bundle as well; if the form kept it, Print
    // would succeed with stale pointers.
    form.setSettings(setName(0), &incomplete);
    // Makes the box differ from the record, so that an unwanted write would change LayerHeight to
    // 0.4.
    child<QComboBox>(&form, "comboBoxLayerThickness")->setCurrentIndex(3);
    form.show();
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(dump(first.base), before);
    QVERIFY(!form.getSettings());
}

void tst_CSettingsForm2::layerThicknessChoice_data()
{
    QTest::addColumn<double>("layer");
    QTest::addColumn<int>("item");
    // The items stand for 0.1, 0.2, 0.3 and 0.4, and a value between two of them takes the upper
    // one: 0.15 gives item 1 (0.2), 0.25 gives item 2 (0.3).
    QTest::newRow("0.15") << 0.15 << 1;
    QTest::newRow("0.25") << 0.25 << 2;
    QTest::newRow("0.4") << 0.4 << 3;
    // Above the last item or below the first there is no choice, index -1.
    QTest::newRow("0.45") << 0.45 << -1;
    QTest::newRow("0.05") << 0.05 << -1;
    QTest::newRow("0.5") << 0.5 << -1;
}

void tst_CSettingsForm2::layerThicknessChoice()
{
    QFETCH(double, layer);
    QFETCH(int, item);
    CSettingsForm2 form(true, nullptr);
    Records r;
    r.base.LayerHeight = layer;
    form.setSettings(setName(0), &r.bundle);
    QCOMPARE(child<QComboBox>(&form, "comboBoxLayerThickness")->currentIndex(), item);
    // The box keeps the exact value even where the item stands for another one, such as 0.15 under
    // the item 0.2.
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerThickness")->value(), layer);
}

void tst_CSettingsForm2::typedLayerThicknessSurvivesTheSetCheck()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    r.base.LayerHeight = 0.15;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    auto *choice = child<QComboBox>(&form, "comboBoxLayerThickness");
    auto *box = child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerThickness");
    QCOMPARE(choice->currentIndex(), 1);

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "0.25");
    // Leaving the box finishes the edit, so the typed text is taken over as its value.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->value(), 0.25);
    // A connected control runs the set check, which moves the choice along.
    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxSupport"), Qt::LeftButton);
    // The choice moves from item 1 to item 2, which stands for 0.3. If that move were handled like
    // a user's pick, the box would jump from 0.25 to 0.3.
    QCOMPARE(choice->currentIndex(), 2);
    QCOMPARE(box->value(), 0.25);

    // Picking an item is still the user's way to set the box.
    choice->setCurrentIndex(3);
    QCOMPARE(box->value(), 0.4);
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(r.base.LayerHeight, 0.4);
}

void tst_CSettingsForm2::nozzleSnapsShellThickness_data()
{
    // The rows come from a shared helper, which has to supply the columns nozzle, shell, snapped
    // and step fetched by the test.
    FormsTest::addShellSnapRows();
}

void tst_CSettingsForm2::nozzleSnapsShellThickness()
{
    QFETCH(double, nozzle);
    QFETCH(double, shell);
    QFETCH(double, snapped);
    QFETCH(double, step);
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    auto *box = child<QDoubleSpinBox>(&form, "doubleSpinBoxShellThickness");
    // Set before the nozzle, because it is the nozzle slot that moves an existing shell thickness
    // to a fitting value.
    box->setValue(shell);
    // Calls the slot by name, so it must stay known to the meta-object system with one double
    // argument; otherwise invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(&form, "onNozzleSize", Q_ARG(double, nozzle)));
    QCOMPARE(box->value(), snapped);
    QCOMPARE(box->singleStep(), step);
}

void tst_CSettingsForm2::infillControls()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    // 30 matches none of the pictures (25, 50, 75, 100) nor hollow (0), so at first nothing is
    // checked.
    r.base.FillDensity = 30;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    auto *hollow = child<QCheckBox>(&form, "checkBoxHollow");
    auto *infill = child<QSpinBox>(&form, "spinBoxInfil");
    const QList<QAbstractButton *> marks { hollow, child<QToolButton>(&form, "toolButton25"),
                                           child<QToolButton>(&form, "toolButton50"),
                                           child<QToolButton>(&form, "toolButton75"),
                                           child<QToolButton>(&form, "toolButton100") };
    // Lists the checked buttons in the order of `marks`, so one comparison shows both that the
    // right one is on and that the others are off.
    auto checked = [&]() {
        QStringList names;
        for (QAbstractButton *b : marks)
            if (b->isChecked())
                names << b->objectName();
        return names;
    };
    QCOMPARE(checked(), QStringList());

    QTest::mouseClick(marks[3], Qt::LeftButton);
    QCOMPARE(infill->value(), 75);
    QCOMPARE(checked(), QStringList { "toolButton75" });
    // A second click on the marked picture must not clear it, or the infill would still be 75 with
    // no mark shown. The same holds for hollow below.
    QTest::mouseClick(marks[3], Qt::LeftButton);
    QCOMPARE(checked(), QStringList { "toolButton75" });

    QTest::mouseClick(hollow, Qt::LeftButton);
    QCOMPARE(infill->value(), 0);
    QCOMPARE(checked(), QStringList { "checkBoxHollow" });
    QTest::mouseClick(hollow, Qt::LeftButton);
    QCOMPARE(checked(), QStringList { "checkBoxHollow" });

    // Typing a number marks the matching picture.
    infill->setValue(50);
    QCOMPARE(checked(), QStringList { "toolButton50" });
}

void tst_CSettingsForm2::setCheckMovesToCustomUntilASetIsChosen()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    auto *sets = child<QComboBox>(&form, "comboBoxSettings");
    auto *cooling = child<QCheckBox>(&form, "checkBoxFanEnable");
    QCOMPARE(sets->currentIndex(), 0);

    // Infill 50 no longer fits the set. Unlike a fill by setSettings, a change by the user also
    // replaces the current name.
    QTest::mouseClick(child<QToolButton>(&form, "toolButton50"), Qt::LeftButton);
    QCOMPARE(sets->currentText(), QString("Custom settings"));
    QCOMPARE(form.getCurSettingsName(), QString("Custom settings"));

    // Once custom, matching values again do not bring the set back ...
    QTest::mouseClick(cooling, Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(&form, "toolButton25"), Qt::LeftButton);
    QCOMPARE(sets->currentIndex(), 2);
    QVERIFY(!cooling->isChecked());
    QVERIFY(child<QSlider>(&form, "horizontalSliderFanSpeed")->isHidden());

    // ... choosing it does, with all its values.
    sets->setCurrentIndex(0);
    QCOMPARE(form.getCurSettingsName(), setName(0));
    QVERIFY(cooling->isChecked());
    QCOMPARE(child<QSpinBox>(&form, "spinBoxInfil")->value(), 25);

    // After a set was loaded into the controls, Print still has to write to the records given to
    // setSettings, here the cooling flag in `r`.
    QTest::mouseClick(cooling, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(r.advanced.EnableCoolingFan, 0);
}

void tst_CSettingsForm2::choosingASetLoadsIt()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    r.base.platformAdhesionType = 1;
    form.setSettings(setName(0), &r.bundle);
    auto *sets = child<QComboBox>(&form, "comboBoxSettings");
    auto *shell = child<QDoubleSpinBox>(&form, "doubleSpinBoxShellThickness");
    QCOMPARE(shell->value(), 1.0);

    // The form loads the set on the index change alone; it needs no show and no confirmation.
    sets->setCurrentIndex(1);
    QCOMPARE(shell->value(), 1.5);
    // Inset 0 is the outer wall.
    QCOMPARE(child<QSpinBox>(&form, "spinBoxInnerShelSpeed")->value(), 25);
    QCOMPARE(child<QSpinBox>(&form, "spinBoxOuterShellSpeed")->value(), 50);
    QCOMPARE(form.getCurSettingsName(), setName(1));
    // The table surface is no part of a set.
    QCOMPARE(child<QComboBox>(&form, "comboBoxTableSurface")->currentIndex(), 1);

    // "Custom settings" has no values of its own: choosing it changes the name and leaves the
    // controls as the last set filled them, so the shell stays 1.5.
    sets->setCurrentIndex(2);
    QCOMPARE(form.getCurSettingsName(), QString("Custom settings"));
    QCOMPARE(shell->value(), 1.5);
}

void tst_CSettingsForm2::fanSlidersAndCooling()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    auto *slider = child<QSlider>(&form, "horizontalSliderFanSpeed");
    auto *slider2 = child<QSlider>(&form, "horizontalSliderFanSpeed_2");
    auto *label = child<QLabel>(&form, "labelFanSpeed_1");
    auto *label2 = child<QLabel>(&form, "labelFanSpeed_2");

    // While the slider counts as held down, a new position is reported as a drag. Only its own
    // label follows then; the twin slider and its label wait for the release.
    slider->setSliderDown(true);
    slider->setSliderPosition(40);
    QCOMPARE(label->text(), QString("40%"));
    QCOMPARE(label2->text(), QString("100%"));
    QCOMPARE(slider2->value(), 100);
    // The release copies 40 to the twin slider and runs the set check, which moves the list to
    // "Custom settings".
    slider->setSliderDown(false);
    QCOMPARE(slider2->value(), 40);
    QCOMPARE(label2->text(), QString("40%"));
    QCOMPARE(child<QComboBox>(&form, "comboBoxSettings")->currentIndex(), 2);

    // The cooling box exists twice, and a click on this one has to clear the other too.
    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxFanEnable_2"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>(&form, "checkBoxFanEnable")->isChecked());
    for (const char *name : { "label_9", "label_18", "label_22", "label_23", "labelFanSpeed_1",
                              "labelFanSpeed_2" })
        QVERIFY2(child<QLabel>(&form, name)->isHidden(), name);
    QVERIFY(slider->isHidden() && slider2->isHidden());
    QVERIFY(child<QSpinBox>(&form, "spinBoxStartCoolingLayer")->isHidden());
    // The minimal cooling time is disabled rather than hidden, unlike the fan rows.
    QVERIFY(!child<QSpinBox>(&form, "spinBoxMinimalCoolingTime")->isEnabled());
}

// A run typed into the popup and applied through the hub as the view container does, then
// sliced by the engine: "Outer shell speed" is the outer wall's feed rate, "Inner shell speed"
// the inner walls', and the fan slider the fan of every layer, also below the profile's
// minimum fan speed.
void tst_CSettingsForm2::shellSpeedsAndFanReachTheGCode()
{
    FormsTest::Hub h;
    h.hub->initGUI();
    // Makes sure that the 28 % set below really lies under the profile's minimum; otherwise the
    // case would prove nothing about it.
    QCOMPARE(h.prof->getExpertSettings()->FanSpeedMin, 100);
    Records r;
    // Copies, so the form edits `r` and the profile changes only when the hub applies the bundle.
    r.base = *h.prof->getBaseSettings();
    r.advanced = *h.prof->getAdvancedSettings();
    r.expert = *h.prof->getExpertSettings();
    // The typed speeds must differ from those in the profile, or a box without effect could go
    // unnoticed.
    QVERIFY(r.advanced.Inset0Speed != 30 && r.advanced.InsetxSpeed != 25);

    CSettingsForm2 form(true, nullptr);
    form.setSettings(setName(0), &r.bundle);
    form.show();
    // Turns to the second page, where the speed boxes are; the helper below insists that they are
    // visible.
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonSettings"), Qt::LeftButton);
    // Types like a user and leaves the box with Tab. A failed check inside a lambda returns from
    // the lambda only, hence the currentTestFailed test after the calls.
    const auto type = [&](const char *name, const QString &text) {
        auto *box = child<QSpinBox>(&form, name);
        QVERIFY2(box->isVisible(), name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->value(), text.toInt());
    };
    type("spinBoxOuterShellSpeed", "30");
    type("spinBoxInnerShelSpeed", "25");
    // No layer slowed down for its time: the feed rates stay the ones set.
    type("spinBoxMinimalCoolingTime", "0");
    if (QTest::currentTestFailed())
        return;
    // The slider dragged to 28 % and let go.
    auto *fan = child<QSlider>(&form, "horizontalSliderFanSpeed_2");
    QVERIFY(fan->isVisible());
    fan->setSliderDown(true);
    fan->setSliderPosition(28);
    fan->setSliderDown(false);
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    h.hub->setSettings2(&r.bundle);

    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    const QString stl = QDir::homePath() + QStringLiteral("/cube.stl");
    QVERIFY(TestSupport::writeFile(stl, TestSupport::binaryStl(TestSupport::cube(20.0f))));
    scene sc;
    sc.setMachineSize(h.prof->getMachineWidth(), h.prof->getMachineDepth(),
                      h.prof->getPreferenceSettings()->MachineHeight);
    CSlicer slicer(&sc, h.prof.get());
    // Both this connection and the spy must be in place before the object is appended, since no
    // later line starts the slicer.
    connect(&sc, &scene::StartSlicer, &slicer, &CSlicer::runSlicer);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    printableObject *cube = sc.createNewObject(stl);
    QVERIFY(MeshLoader().loadMeshes(cube, stl, QStringLiteral("stl")));
    sc.appendNewObject(cube, false);
    // Slicing runs while the event loop spins, with up to three minutes allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 180000);
    // The last result is used, as more than one run may have reported. Its first argument is the
    // success flag, and the slicer's log is printed on failure.
    QVERIFY2(done.last().at(0).toBool(), qPrintable(slicer.getSliceLog().join('\n')));

    QFile gcode(slicer.getGCodePath());
    QVERIFY(gcode.open(QIODevice::ReadOnly));
    QStringList fanLines;
    QSet<QString> wallFeeds; // "type F<feed>", above the speed ramp of the first layers
    // -1 keeps moves ahead of the first layer marker out. The feed outlives the line because
    // G-code gives F only when it changes.
    int layer = -1, feed = 0;
    double e = 0;
    QString feature;
    bool endCode = false;
    for (const QByteArray &raw : gcode.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // Once set it stays set, so moves of the end code are skipped. Fan lines are still
        // gathered there.
        endCode = endCode || line.startsWith(";End GCode");
        if (line.startsWith("M106"))
            fanLines << line;
        else if (line.startsWith(";LAYER:"))
            layer = line.mid(7).toInt();
        else if (line.startsWith(";TYPE:"))
            feature = line.mid(6);
        else if (line.startsWith("G92 E"))
            e = line.mid(5).toDouble();
        // The space after the command matters: without it G10 or G11 would pass as G1.
        if (endCode || !(line.startsWith("G0 ") || line.startsWith("G1 ")))
            continue;
        // `placed` marks a move with X or Y, `next` is the filament position after it. With e =
        // 10.0, "G1 X5 Y5 E10.4" extrudes, while a line with E alone is no wall move.
        bool placed = false, hasE = false;
        double next = e;
        for (const QString &word : line.split(' ').mid(1)) {
            if (word.startsWith('F'))
                feed = word.mid(1).toInt();
            placed = placed || word.startsWith('X') || word.startsWith('Y');
            if (word.startsWith('E')) {
                hasE = true;
                next = word.mid(1).toDouble();
            }
        }
        // Travel has no E, and a retraction lowers it, so neither counts as printing. The set
        // merges repeats and leaves one entry for each type and feed.
        if (layer >= 4 && placed && hasE && next > e && feature.startsWith("WALL-"))
            wallFeeds << QString("%1 F%2").arg(feature).arg(feed);
        // Follows skipped moves as well, retractions included; otherwise the next comparison would
        // start from an old position. G92 sets the position directly above.
        if (hasE)
            e = next;
    }
    // A QSet has no fixed order, so the list is sorted before it is compared.
    QStringList feeds = wallFeeds.values();
    feeds.sort();
    // G-code feeds are per minute: 25 mm/s times 60 gives F1500, 30 mm/s times 60 gives F1800.
    QCOMPARE(feeds, QStringList({ "WALL-INNER F1500", "WALL-OUTER F1800" }));
    // 28 % of full (255), from the first layer on.
    QCOMPARE(fanLines, QStringList { "M106 S71" });
}

void tst_CSettingsForm2::retractionAndSupportRows()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    auto *angle = child<QSpinBox>(&form, "spinBoxAngle");
    auto *distance = child<QDoubleSpinBox>(&form, "doubleSpinBoxRetractionDistance");
    // isHidden looks at the widget's own state, so it also works for rows on the page that is not
    // in front.
    QVERIFY(angle->isHidden());
    QVERIFY(!distance->isHidden());

    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxSupport"), Qt::LeftButton);
    QVERIFY(!angle->isHidden() && !child<QLabel>(&form, "label_7")->isHidden());
    QTest::mouseClick(child<QCheckBox>(&form, "checkBoxRetraction"), Qt::LeftButton);
    for (const char *name : { "label_49", "label_50" })
        QVERIFY(child<QLabel>(&form, name)->isHidden());
    QVERIFY(distance->isHidden() && child<QSpinBox>(&form, "spinBoxRetractionSpeed")->isHidden());

    QTest::mouseClick(child<QPushButton>(&form, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(r.base.supportType, 1);
    QCOMPARE(r.base.enableRetraction, 0);
}

void tst_CSettingsForm2::pageSwitch()
{
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    auto *pages = child<QStackedWidget>(&form, "stackedWidget");
    auto *button = child<QPushButton>(&form, "pushButtonSettings");
    QCOMPARE(pages->currentIndex(), 0);
    // The button names the page it leads to, not the one on show.
    QCOMPARE(button->text(), QString("Advanced settings"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(button->text(), QString("Normal settings"));
    // The page stays for the next run.
    form.setSettings(setName(0), &r.bundle);
    QCOMPARE(pages->currentIndex(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(button->text(), QString("Advanced settings"));
}

void tst_CSettingsForm2::saveRun_data()
{
    QTest::addColumn<bool>("predefinedInForce");
    QTest::addColumn<bool>("customise");
    QTest::addColumn<bool>("save");
    // The name the save dialog offers at first: empty for a built-in set, otherwise the name in
    // force. `newName` is what the form reports afterwards.
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("newName");
    QTest::newRow("default set, saved") << false << false << true << "" << "Mine";
    QTest::newRow("default set, cancelled") << false << false << false << "" << "";
    QTest::newRow("predefined set proposed") << true << false << true << "Warm" << "Warm";
    QTest::newRow("custom values proposed as such")
        << false << true << true << "Custom settings" << "Custom settings";
}

void tst_CSettingsForm2::saveRun()
{
    QFETCH(bool, predefinedInForce);
    QFETCH(bool, customise);
    QFETCH(bool, save);
    QFETCH(QString, proposal);
    QFETCH(QString, newName);
    Records saved;
    saved.base.PrintingTemperature[0] = 205;
    QVERIFY(savePredefined("Warm", saved));

    CSettingsForm2 form(true, nullptr);
    Records r = predefinedInForce ? saved : Records(0);
    form.setSettings(predefinedInForce ? "Warm" : setName(0), &r.bundle);
    form.show();
    // The table surface is not compared with the set; the layer thickness is.
    child<QComboBox>(&form, "comboBoxTableSurface")->setCurrentIndex(1);
    if (customise)
        child<QComboBox>(&form, "comboBoxLayerThickness")->setCurrentIndex(2);

    // Installed before the click on Save because the dialog is answered while that click is
    // handled.
    FormsTest::SaveDialogAnswer answer([&](savePredefinedDialog *dlg, QLineEdit *name) {
        if (!save) {
            QTest::mouseClick(child<QPushButton>(dlg, "pushButtonCancel"), Qt::LeftButton);
            return;
        }
        // Types a name only where none is offered; a proposal is saved as it stands.
        if (name->text().isEmpty())
            QTest::keyClicks(name, newName);
        // Saving "Warm" over the stored "Warm" raises a question, which this answers with Yes.
        FormsTest::MessageBoxAnswer replace(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(dlg, "pushButtonSave"), Qt::LeftButton);
        if (dlg->isVisible()) // the overwrite question is answered by now
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 60000);
    });
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonSave"), Qt::LeftButton);

    QCOMPARE(answer.handled(), 1);
    QCOMPARE(answer.proposed, proposal);
    // The dialog lists stored sets only, neither the built-in ones nor "Custom settings".
    QCOMPARE(answer.listed, QStringList { "Warm" });
    // Cancelling the dialog only skips the saving: the form is still accepted and, as the last two
    // checks show, the records are still written.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.getNewSettingsName(), newName);
    QCOMPARE(r.base.platformAdhesionType, 1);
    // Item 2 stands for 0.3; without customising, the set's 0.1 stays.
    QCOMPARE(r.base.LayerHeight, customise ? 0.3 : 0.1);
}

void tst_CSettingsForm2::closeAndEscapeReject()
{
    for (bool escape : { false, true }) {
        CSettingsForm2 form(true, nullptr);
        Records r;
        form.setSettings(setName(0), &r.bundle);
        form.show();
        // An edit that Print would store as 0.4. Both ways of closing have to leave the record at
        // 0.1.
        child<QComboBox>(&form, "comboBoxLayerThickness")->setCurrentIndex(3);
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QToolButton>(&form, "toolButtonClose"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(r.base.LayerHeight, 0.1);
    }
}

void tst_CSettingsForm2::frenchDecimalMark()
{
    // The language is static and has to be set before the form is built; it decides the decimal
    // mark in both the list and the box.
    CPopupFormBase::m_sLang = "fr";
    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    QCOMPARE(form.locale().language(), QLocale::French);
    QCOMPARE(child<QComboBox>(&form, "comboBoxLayerThickness")->itemText(0), QString("0,1"));
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerThickness")->text(), QString("0,10"));

    CPopupFormBase::m_sLang.clear();
    // A second form built after the reset, while the French one still exists, shows that the
    // language belongs to each form and not to the running program.
    CSettingsForm2 english(true, nullptr);
    english.setSettings(setName(0), &r.bundle);
    QCOMPARE(child<QComboBox>(&english, "comboBoxLayerThickness")->itemText(0), QString("0.1"));
    QCOMPARE(child<QDoubleSpinBox>(&english, "doubleSpinBoxLayerThickness")->text(),
             QString("0.10"));
}

void tst_CSettingsForm2::styleSheetsAreNoTexts()
{
    // Answers every text with "X", so whatever passes through it shows.
    class EverythingX : public QTranslator
    {
    public:
        // A translator with nothing loaded counts as empty, and installTranslator would then
        // return false.
        bool isEmpty() const override { return false; }
        QString translate(const char *, const char *, const char *, int) const override
        {
            return QStringLiteral("X");
        }
    } translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Built after the translator is installed, so its texts already pass through it. The "X" on
    // the button proves that; a style sheet treated as a text would read "X" too.
    CSettingsForm2 form(true, nullptr);
    QCOMPARE(child<QPushButton>(&form, "pushButtonPrint")->text(), QString("X"));
    for (const char *name : { "toolButton25", "toolButton50", "toolButton75", "toolButton100" })
        QVERIFY2(child<QToolButton>(&form, name)->styleSheet().startsWith("QToolButton {"), name);
    // Later cases compare real texts. If a check above returns early, the translator's destructor
    // removes it.
    QCoreApplication::removeTranslator(&translator);
}

// Every set, "Custom settings" included, reads whole in the open list, in
// each language and with the style the main window gives the application.
void tst_CSettingsForm2::setListWhole_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("English") << QString();
    QTest::newRow("French") << ":/lang/fr";
    QTest::newRow("German") << ":/lang/de";
}

void tst_CSettingsForm2::setListWhole()
{
    QFETCH(QString, catalogue);
    // Declared before the form and kept to the end of the case, so language and style apply while
    // the form is built and measured.
    const TestSupport::WindowLanguageAndStyle dressed(catalogue);
    QVERIFY(dressed.ready());

    CSettingsForm2 form(true, nullptr);
    Records r;
    form.setSettings(setName(0), &r.bundle);
    form.show();
    // The open list is measured on screen, so the window has to be up first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Collects the entries that do not fit, so a failure names them all at once.
    const QStringList cut
        = TestSupport::entriesCutInOpenList(child<QComboBox>(&form, "comboBoxSettings"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

// The include below is needed because a class with Q_OBJECT is declared in this .cpp, and its
// meta-object code has to be compiled along with it.
VC_FORMS_TEST_MAIN(tst_CSettingsForm2)
#include "tst_csettingsform2.moc"
