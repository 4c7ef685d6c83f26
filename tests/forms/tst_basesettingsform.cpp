/*
 * Tests the basic settings form from its widgets through the hub to the profile record, the undo
 * stack, the saved sets and the slicing driver. Each case starts from an empty settings folder
 * with a form already filled by initGUI(). The common pattern is to attach a FormSignals recorder,
 * press keys or refill, then compare the names sent with the steps on the stack. User edits must
 * send one signal, fills must send none, and a shell thickness snapped to the nozzle counts as an
 * edit. Dialogs are answered by timer-driven helpers that are armed before the click that opens
 * them.
 */
#include "basesettingsform.h"
#include "cslicer.h"
#include "formtesthelpers.h"
#include "formwiring.h"
#include "profileloader.h"
#include "savepredefineddialog.h"
#include "scene.h"
#include "settingsfailure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using FormsTest::child;
using FormsTest::wire;

namespace {

// Counts every signal of the form by name, in order.
class FormSignals : public QObject
{
public:
    // The recorder is the context object of each connection, so its end disconnects it and the
    // form may live on.
    explicit FormSignals(baseSettingsForm *f)
    {
        // Returns a slot without parameters, which fits signals of differing signatures; only the
        // name and the order are kept, not the value sent.
        auto add = [this](const QString &name) { return [this, name]() { names << name; }; };
        connect(f, &baseSettingsForm::layerHeight, this, add("layerHeight"));
        connect(f, &baseSettingsForm::shellThickness, this, add("shellThickness"));
        connect(f, &baseSettingsForm::enableRetraction, this, add("enableRetraction"));
        connect(f, &baseSettingsForm::bottomTopThickness, this, add("bottomTopThickness"));
        connect(f, &baseSettingsForm::fillDensity, this, add("fillDensity"));
        connect(f, &baseSettingsForm::printSpeed, this, add("printSpeed"));
        connect(f, &baseSettingsForm::printingTemperature, this, add("printingTemperature"));
        connect(f, &baseSettingsForm::supportType, this, add("supportType"));
        connect(f, &baseSettingsForm::platformAdhesionType, this, add("platformAdhesionType"));
        connect(f, &baseSettingsForm::bedTemperature, this, add("bedTemperature"));
        connect(f, &baseSettingsForm::loadPredefinedSettings, this, add("loadPredefinedSettings"));
        connect(f, &baseSettingsForm::saveSettings, this, add("saveSettings"));
        connect(f, &baseSettingsForm::numExtrusion, this, add("numExtrusion"));
    }
    QStringList names;
};

// Reads a field by the name used in the data rows. Integer fields and flags convert to double, so
// one column type serves them all: retraction off reads as 0.0 and two extruders as 2.0.
double fieldOf(const baseSettings &b, const QString &name)
{
    if (name == "LayerHeight")
        return b.LayerHeight;
    if (name == "ShellThickness")
        return b.ShellThickness;
    if (name == "BottomTopThickness")
        return b.BottomTopThickness;
    if (name == "FillDensity")
        return b.FillDensity;
    if (name == "PrintSpeed")
        return b.PrintSpeed;
    // The last character is the zero-based index: PrintingTemperature3 reads element 3, the fourth
    // extruder. Rows must end the name in a digit from 0 to 3, as the index is not checked here.
    if (name.startsWith("PrintingTemperature"))
        return b.PrintingTemperature[name.right(1).toInt()];
    if (name == "PrintBedTemperature")
        return b.PrintBedTemperature;
    if (name == "enableRetraction")
        return b.enableRetraction;
    if (name == "supportType")
        return b.supportType;
    if (name == "platformAdhesionType")
        return b.platformAdhesionType;
    if (name == "numExtrusion")
        return b.numExtrusion;
    // Ends the run, so a misspelt field in a data row cannot pass as a value of 0.
    qFatal("unknown field %s", qPrintable(name));
    return 0;
}

// One arrow press moves the box by its singleStep(), as a user's key would, so the change passes
// through the box's own range and rounding.
void pressUp(QAbstractSpinBox *box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
}

} // namespace

// Each function and each of its data rows runs between its own init() and cleanup(), so expected
// numbers such as 0.1 for the layer height or 25 for the fill can rely on the profile's defaults.
class tst_BaseSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpFillSendsNothing();
    void oneEditOneStep_data();
    void oneEditOneStep();
    void typedValueIsOneEdit();
    void oneEditStartsOneSlicingRun();
    void arrowStepsMergeIntoOneStep();
    void undoAndRedoRefillTheFormSilently();
    void outOfRangeValuesAreRefused_data();
    void outOfRangeValuesAreRefused();
    void extruderCountVisibility_data();
    void extruderCountVisibility();
    void nozzleSnapsShellThickness_data();
    void nozzleSnapsShellThickness();
    void predefinedSetChoice();
    void saveCurrentSettings_data();
    void saveCurrentSettings();
    void failedSaveIsShown();

private:
    // Declared so that destruction runs backwards from the form to the hub to the global settings.
    std::unique_ptr<CGlobalSettings> m_global;
    std::unique_ptr<FormsTest::Hub> m_hub;
    std::unique_ptr<baseSettingsForm> m_form;
};

void tst_BaseSettingsForm::initTestCase()
{
    // Must come before the first init(), which uses the folders CGlobalSettings names.
    m_global.reset(new CGlobalSettings);
}

void tst_BaseSettingsForm::init()
{
    FormsTest::startWired(m_hub, m_form);
}

void tst_BaseSettingsForm::cleanup()
{
    // The form goes before the hub that its signals are connected to.
    m_form.reset();
    m_hub.reset();
}

void tst_BaseSettingsForm::startUpFillSendsNothing()
{
    // A separate hub and form, because the fill of m_form in init() is over before a recorder
    // could be attached.
    FormsTest::Hub hub;
    baseSettingsForm form;
    wire(&form, hub.hub.get());
    // In place before initGUI(), so it would hear any value the first fill sends back.
    FormSignals sent(&form);
    hub.hub->initGUI();
    QCOMPARE(sent.names, QStringList());
    // An entry here would let the user undo the start-up itself.
    QCOMPARE(hub.stack->count(), 0);

    auto *sets = child<QComboBox>(&form, "comboBoxPredefinetSet");
    QCOMPARE(sets->itemText(0), QString("default"));
    QCOMPARE(sets->currentIndex(), 0);
    // More than one item is also what lets oneEditOneStep() move these boxes down by one.
    QVERIFY(child<QComboBox>(&form, "comboBoxSupportType")->count() > 1);
    QVERIFY(child<QComboBox>(&form, "comboBoxPlatformType")->count() > 1);
    // The text pins the two decimals as well as the value.
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerHeight")->text(), QString("0.10"));
    QCOMPARE(form.getShellThickness(), 1.0);
    QCOMPARE(form.getFillDensity(), 25.0);
    QCOMPARE(form.getPrintingTemperature(0), 220.0);
    QCOMPARE(form.getBedTemperature(), 70.0);
    QVERIFY(form.isEnableRetraction());
    QCOMPARE(form.getNumExtrusion(), 1);
    // The range comes with the start-up fill too; outOfRangeValuesAreRefused() relies on this same
    // limit of 100.
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxLayerHeight")->maximum(), 100.0);
    // One extruder without a heated bed.
    QVERIFY(child<QLabel>(&form, "label_20")->isHidden());
    QVERIFY(child<QDoubleSpinBox>(&form, "doubleSpinBoxBedTemperature")->isHidden());

    // The main window's last start-up step; nozzle 0.5 fits a shell of 1.0.
    form.nozzleSize(0.5);
    // A shell of 1.0 is exactly two nozzle widths of 0.5, so there is nothing to snap and nothing
    // to send.
    QCOMPARE(sent.names, QStringList());
    // The arrows now move the shell by whole nozzle widths.
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxShellThickness")->singleStep(), 0.5);
}

void tst_BaseSettingsForm::oneEditOneStep_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("layer height") << "doubleSpinBoxLayerHeight" << "layerHeight"
                                  << "LayerHeight" << 0.15;
    QTest::newRow("shell") << "doubleSpinBoxShellThickness" << "shellThickness"
                           << "ShellThickness" << 1.1;
    QTest::newRow("bottom/top") << "doubleSpinBoxBottomThickness" << "bottomTopThickness"
                                << "BottomTopThickness" << 0.4;
    QTest::newRow("fill") << "doubleSpinBoxFillDensity" << "fillDensity" << "FillDensity" << 26.0;
    QTest::newRow("speed") << "doubleSpinBoxPrintSpeed" << "printSpeed" << "PrintSpeed" << 51.0;
    QTest::newRow("temperature 1") << "doubleSpinBoxPrintingTemperature" << "printingTemperature"
                                   << "PrintingTemperature0" << 221.0;
    // Box suffixes count from zero and the first box has none, so _3 belongs to the fourth
    // extruder and to element 3 of the record.
    QTest::newRow("temperature 4") << "doubleSpinBoxPrintingTemperature_3"
                                   << "printingTemperature" << "PrintingTemperature3" << 221.0;
    QTest::newRow("bed") << "doubleSpinBoxBedTemperature" << "bedTemperature"
                         << "PrintBedTemperature" << 71.0;
    // Retraction is on by default, so one toggle leaves 0.
    QTest::newRow("retraction") << "checkBoxEnableRetraction" << "enableRetraction"
                                << "enableRetraction" << 0.0;
    QTest::newRow("dual extrusion") << "radioButtonDualExtrusion" << "numExtrusion"
                                    << "numExtrusion" << 2.0;
    QTest::newRow("support type") << "comboBoxSupportType" << "supportType" << "supportType"
                                  << 1.0;
    QTest::newRow("adhesion") << "comboBoxPlatformType" << "platformAdhesionType"
                              << "platformAdhesionType" << 1.0;
}

void tst_BaseSettingsForm::oneEditOneStep()
{
    QFETCH(QString, widget);
    QFETCH(QString, signal);
    QFETCH(QString, field);
    QFETCH(double, value);
    // The default machine has one extruder and no heated bed, which hides several widgets of these
    // rows. Showing them all first lets each one take the focus and the key.
    m_form->setExtruderCount(4);
    m_form->enableHeatedBed(true);
    // Attached after the set-up above, so only the edit itself is recorded.
    FormSignals sent(m_form.get());
    QObject *w = child<QWidget>(m_form.get(), qPrintable(widget));
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
        pressUp(box);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Space);
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        radio->setFocus();
        // Choosing this button also unchecks the one chosen before, so two buttons change state,
        // yet a single numExtrusion may go out.
        QTest::keyClick(radio, Qt::Key_Space);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setFocus();
        // Moves from item 0 to item 1, the 1.0 expected in the combo box rows.
        QTest::keyClick(combo, Qt::Key_Down);
    }
    QCOMPARE(sent.names, QStringList { signal });
    QCOMPARE(m_hub->stack->count(), 1);
    // Checks that the value reached the right field, which the signal name and the step count
    // alone do not show.
    QCOMPARE(fieldOf(*m_hub->prof->getBaseSettings(), field), value);
}

void tst_BaseSettingsForm::typedValueIsOneEdit()
{
    FormsTest::Hub &h = *m_hub;
    FormSignals sent(m_form.get());
    auto *box = child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxLayerHeight");
    box->setFocus();
    // Selects the old text so that the typed digits replace it.
    box->selectAll();
    // The text passes through 0, 0. and 0.2 on its way to 0.25. A spin box that reports while
    // typing would send those as edits of their own; the form may send only the final value.
    QTest::keyClicks(box, "0.25");
    // Return commits the text.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(sent.names, QStringList { "layerHeight" });
    QCOMPARE(h.stack->count(), 1);
    QCOMPARE(h.prof->getBaseSettings()->LayerHeight, 0.25);
    QCOMPARE(box->text(), QString("0.25"));
}

void tst_BaseSettingsForm::oneEditStartsOneSlicingRun()
{
    // The slicing driver as the main window connects it; without objects in
    // the scene a run ends at once, which is enough to count runs.
    scene sc;
    // Local to the test: its connections to the hub end with it, before cleanup() takes the hub
    // and the profile away.
    CSlicer slicer(&sc, m_hub->prof.get());
    connect(m_hub->hub.get(), &profileWatcher::updateScene, &slicer, &CSlicer::runSlicer);
    // Qt does not merge equal connections, so each updateScene now calls runSlicer() twice, and
    // the edit must still end in one run.
    connect(m_hub->hub.get(), &profileWatcher::updateScene, &slicer, &CSlicer::runSlicer);
    QSignalSpy runs(&slicer, &CSlicer::SliceDone);
    pressUp(child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxPrintSpeed"));
    QCOMPARE(m_hub->stack->count(), 1);
    // Returns at the first SliceDone. The long limit only matters on a slow machine.
    QVERIFY(runs.wait(60000));
    // Leaves time for a second run to report itself; counting at once would miss it.
    QTest::qWait(1500);
    QCOMPARE(runs.count(), 1);
}

void tst_BaseSettingsForm::arrowStepsMergeIntoOneStep()
{
    FormsTest::Hub &h = *m_hub;
    FormSignals sent(m_form.get());
    auto *box = child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxLayerHeight");
    for (int i = 0; i < 3; ++i)
        pressUp(box);
    // The form sends each press separately, 0.15, 0.20 and 0.25. The merging into one step happens
    // behind it, on the undo stack.
    QCOMPARE(sent.names.size(), 3);
    QCOMPARE(h.stack->count(), 1);
    QCOMPARE(h.prof->getBaseSettings()->LayerHeight, 0.25);
    // Another box is another step.
    pressUp(child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxFillDensity"));
    QCOMPARE(h.stack->count(), 2);
    // The first undo takes back the fill density, the second all three layer steps together, so
    // the box returns to 0.1 and not to 0.20.
    h.stack->undo();
    h.stack->undo();
    QCOMPARE(box->value(), 0.1);
}

void tst_BaseSettingsForm::undoAndRedoRefillTheFormSilently()
{
    FormsTest::Hub &h = *m_hub;
    auto *layer = child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxLayerHeight");
    auto *retraction = child<QCheckBox>(m_form.get(), "checkBoxEnableRetraction");
    auto *support = child<QComboBox>(m_form.get(), "comboBoxSupportType");
    // Three different fields in a row, a spin box, a check box and a combo box, give three steps
    // that do not merge.
    pressUp(layer);
    retraction->setFocus();
    QTest::keyClick(retraction, Qt::Key_Space);
    support->setFocus();
    QTest::keyClick(support, Qt::Key_Down);
    QCOMPARE(h.stack->count(), 3);
    QVERIFY(!retraction->isChecked());

    // Recorder and spy start after the edits, so they see only what undo and redo cause.
    FormSignals sent(m_form.get());
    QSignalSpy retractionShown(h.hub.get(), &profileWatcher::enableRetraction);
    // Steps come back newest first: support type, retraction, layer height.
    h.stack->undo();
    h.stack->undo();
    h.stack->undo();
    QCOMPARE(layer->value(), 0.1);
    QVERIFY(retraction->isChecked());
    QCOMPARE(support->currentIndex(), 0);
    QCOMPARE(sent.names, QStringList());

    // Two of the three steps are repeated, oldest first: the layer height, then retraction. The
    // support type stays undone.
    h.stack->redo();
    h.stack->redo();
    QCOMPARE(layer->value(), 0.15);
    // A redo that clears retraction clears the box as well.
    QVERIFY(!retraction->isChecked());
    // If the refill were sent back, the setters would push new commands during the redo and cut
    // off the step still waiting.
    QCOMPARE(sent.names, QStringList());
    QCOMPARE(h.prof->getBaseSettings()->enableRetraction, 0);
    // The hub must announce the state on its own signal as well, since the advanced form shows or
    // hides its retraction rows by it. The last announcement counts, as the undos sent some too.
    QVERIFY(retractionShown.count() > 0);
    QCOMPARE(retractionShown.last().at(0).toBool(), false);
}

// The accepted column is what setAll() has to report for the whole record. Limits are inclusive,
// so 0.01 and 100.0 pass for the layer height while 0.0 and 100.5 fail.
void tst_BaseSettingsForm::outOfRangeValuesAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("layer above") << "LayerHeight" << 100.5 << false;
    QTest::newRow("layer at maximum") << "LayerHeight" << 100.0 << true;
    QTest::newRow("layer at minimum") << "LayerHeight" << 0.01 << true;
    QTest::newRow("layer below") << "LayerHeight" << 0.0 << false;
    // NaN is neither below the minimum nor above the maximum, so refusing it takes more than the
    // two usual comparisons.
    QTest::newRow("layer not a number") << "LayerHeight" << qQNaN() << false;
    QTest::newRow("speed below") << "PrintSpeed" << 0.5 << false;
    // Names the third temperature to show that the check covers the further extruders and not just
    // the first.
    QTest::newRow("third temperature above") << "PrintingTemperature2" << 1001.0 << false;
    QTest::newRow("extruders above") << "numExtrusion" << 5.0 << false;
    QTest::newRow("extruders at maximum") << "numExtrusion" << 4.0 << true;
    // A special case: the record counts as accepted, but the combo box has no item 99 and keeps
    // its selection, as the comparison in the test expects.
    QTest::newRow("support index past the items") << "supportType" << 99.0 << true;
}

void tst_BaseSettingsForm::outOfRangeValuesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(bool, accepted);
    FormsTest::Hub &h = *m_hub;
    FormSignals sent(m_form.get());
    baseSettings *live = h.prof->getBaseSettings();
    // A copy, since the live record is overwritten further down and the old values are still
    // needed for comparison.
    const baseSettings before = *live;
    baseSettings r = before;
    r.PrintSpeed = 60; // applied in every row
    // Puts the row's value into its field. The speed row replaces the 60 set above with 0.5, so
    // there the speed itself is what must be refused.
    if (field == "LayerHeight")
        r.LayerHeight = value;
    else if (field == "PrintSpeed")
        r.PrintSpeed = value;
    else if (field == "PrintingTemperature2")
        r.PrintingTemperature[2] = value;
    else if (field == "numExtrusion")
        r.numExtrusion = int(value);
    else if (field == "supportType")
        r.supportType = int(value);

    // Begins with the wrong answer, so a setAll() that leaves the flag untouched fails in every
    // row.
    bool ok = !accepted;
    m_form->setAll(&r, &ok);
    QCOMPARE(ok, accepted);
    QCOMPARE(sent.names, QStringList());
    // One refused field must not hold back the others: the speed of 60 arrives in each row that
    // does not test the speed itself.
    if (field != "PrintSpeed")
        QCOMPARE(m_form->getPrintSpeed(), 60.0);
    // A refused field goes on showing what it showed before, without clamping to the nearest
    // limit.
    if (field == "LayerHeight")
        QCOMPARE(m_form->getLayerHeight(), accepted ? value : before.LayerHeight);
    else if (field == "PrintSpeed")
        QCOMPARE(m_form->getPrintSpeed(), before.PrintSpeed);
    else if (field == "PrintingTemperature2")
        QCOMPARE(m_form->getPrintingTemperature(2), before.PrintingTemperature[2]);
    else if (field == "numExtrusion")
        QCOMPARE(m_form->getNumExtrusion(), accepted ? int(value) : before.numExtrusion);
    else if (field == "supportType")
        QCOMPARE(m_form->getSupportType(), before.supportType);

    // The same record sent by the hub (which passes no flag) is shown alike.
    *live = r;
    // The record was written directly, past the setters, so the hub has to be told to send it to
    // the form.
    h.hub->update(profileWatcher::UpdateBase, -1);
    QCOMPARE(sent.names, QStringList());
    if (field == "LayerHeight" && !accepted)
        QCOMPARE(m_form->getLayerHeight(), before.LayerHeight);
}

// Each list extends the one before: two extruders show eight widgets, three add four, and four add
// four more. With one extruder the whole choice of extruders disappears, including the button for
// a single one.
void tst_BaseSettingsForm::extruderCountVisibility_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("shown");
    const QStringList two { "label_15_1", "doubleSpinBoxPrintingTemperature_1", "label_20", "line_3",
                            "label_21", "radioButtonSingleExtrusion", "label_22",
                            "radioButtonDualExtrusion" };
    const QStringList three = two + QStringList { "label_15_2", "doubleSpinBoxPrintingTemperature_2",
                                                  "label_23", "radioButtonThreeExtrusion" };
    const QStringList four = three + QStringList { "label_15_3",
                                                   "doubleSpinBoxPrintingTemperature_3",
                                                   "label_24", "radioButtonFourExtrusion" };
    QTest::newRow("1") << 1 << QStringList();
    QTest::newRow("2") << 2 << two;
    QTest::newRow("3") << 3 << three;
    QTest::newRow("4") << 4 << four;
}

void tst_BaseSettingsForm::extruderCountVisibility()
{
    QFETCH(int, count);
    QFETCH(QStringList, shown);
    // The sixteen widgets that depend on the count. Listing them all lets the test notice a widget
    // that shows when it should not, as well as one that is missing.
    const QStringList all { "label_15_1", "doubleSpinBoxPrintingTemperature_1",
                            "label_15_2", "doubleSpinBoxPrintingTemperature_2",
                            "label_15_3", "doubleSpinBoxPrintingTemperature_3",
                            "label_20",   "line_3",
                            "label_21",   "radioButtonSingleExtrusion",
                            "label_22",   "radioButtonDualExtrusion",
                            "label_23",   "radioButtonThreeExtrusion",
                            "label_24",   "radioButtonFourExtrusion" };
    // Shows everything first, so that the smaller counts have to hide rows again and cannot pass
    // merely because these were hidden at start-up.
    m_form->setExtruderCount(4);
    m_form->setExtruderCount(count);
    QStringList seen;
    for (const QString &name : all)
        if (!child<QWidget>(m_form.get(), qPrintable(name))->isHidden())
            seen << name;
    // The names were gathered in another order than the expected lists use, so both are sorted
    // before comparing.
    std::sort(seen.begin(), seen.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(seen, shown);
    // The first extruder's temperature belongs to every machine and stays for each count.
    QVERIFY(!child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxPrintingTemperature")->isHidden());

    // The bed's row follows its own switch and must work with any number of extruders.
    m_form->enableHeatedBed(true);
    QVERIFY(!child<QLabel>(m_form.get(), "label_15_4")->isHidden());
    m_form->enableHeatedBed(false);
    QVERIFY(child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxBedTemperature")->isHidden());
}

void tst_BaseSettingsForm::nozzleSnapsShellThickness_data()
{
    // The rows come from a shared helper, so forms that snap the shell are held to the same
    // results.
    FormsTest::addShellSnapRows();
}

// The shell moves to the nearest whole number of nozzle widths, with one width as the least. For a
// nozzle of 0.5, 0.7 is 1.4 widths and becomes 0.5, 0.8 is 1.6 widths and becomes 1.0, and 0.3 is
// raised to 0.5. The halfway case in the rows, 1.0 with a nozzle of 0.4, goes down to 0.8.
void tst_BaseSettingsForm::nozzleSnapsShellThickness()
{
    QFETCH(double, nozzle);
    QFETCH(double, shell);
    QFETCH(double, snapped);
    QFETCH(double, step);
    FormsTest::Hub &h = *m_hub;
    // Set through the hub, so that the record and the form both start from the row's shell.
    h.hub->setShellThickness(shell);
    // Drops the step which that call may have left, so the count below covers the snap alone.
    h.stack->clear();
    FormSignals sent(m_form.get());
    m_form->nozzleSize(nozzle);
    auto *box = child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxShellThickness");
    QCOMPARE(box->value(), snapped);
    // A nozzle of 0 leaves the step at 0.1 as well as the value, since it gives no width to snap
    // to.
    QCOMPARE(box->singleStep(), step);
    const bool moved = snapped != shell;
    // Unlike a fill, a snap changes the profile, so it is sent and can be undone. A shell that
    // already fits sends nothing.
    QCOMPARE(sent.names, moved ? QStringList { "shellThickness" } : QStringList());
    QCOMPARE(h.stack->count(), moved ? 1 : 0);
    QCOMPARE(h.prof->getBaseSettings()->ShellThickness, snapped);
}

void tst_BaseSettingsForm::predefinedSetChoice()
{
    FormsTest::Hub &h = *m_hub;
    // Stored while the layer height is still 0.1; the 0.3 set next is not part of Fine.
    QVERIFY(h.hub->saveSettings("Fine"));
    h.hub->setLayerHeight(0.3);
    h.stack->clear();
    auto *sets = child<QComboBox>(m_form.get(), "comboBoxPredefinetSet");
    // Saving refilled the list through the hub: the built-in entry plus the new set, which is now
    // the current one.
    QCOMPARE(sets->count(), 2);
    QCOMPARE(sets->currentText(), QString("Fine"));

    // Other lists and the sectional shapes leave the form as it was.
    FormSignals sent(m_form.get());
    QStringList shapes { "round", "square" };
    // The hub sends several lists through the same signal, told apart by this first argument; the
    // form must pass over those it has no box for.
    m_form->fillComboBox(SectionalShapeList, &shapes, 1);
    QCOMPARE(sets->count(), 2);
    QStringList names { "default", "Fine" };
    // Refilling its own list resets the box and its current index, which must not look like a
    // choice by the user.
    m_form->fillComboBox(PredefinedSettingsList, &names, 1);
    QCOMPARE(sent.names, QStringList());

    // A change of index outside a fill does count as a choice and asks the hub to load the set.
    sets->setCurrentIndex(0);
    QCOMPARE(sent.names, QStringList { "loadPredefinedSettings" });
    QCOMPARE(h.hub->getSettingsName(), QString("@$@$%"));
    // The built-in set brings back 0.1 in place of the unsaved 0.3, in the record and in the form.
    QCOMPARE(h.prof->getBaseSettings()->LayerHeight, 0.1);
    QCOMPARE(m_form->getLayerHeight(), 0.1);
    // Loading replaces many fields but is a single step, so one undo brings back the earlier
    // settings.
    QCOMPARE(h.stack->count(), 1);

    sets->setCurrentIndex(1);
    QCOMPARE(h.hub->getSettingsName(), QString("Fine"));
    // Fine was saved before the edit to 0.3, so it loads 0.1 too. The load is still a step of its
    // own although this field does not move.
    QCOMPARE(m_form->getLayerHeight(), 0.1);
    QCOMPARE(h.stack->count(), 2);
}

// Index 0 is the built-in set, for which no name is proposed; index 1 is Fine, which proposes
// itself. The last column lists the sets on disk afterwards, sorted and without the built-in one,
// so saving over Fine adds no entry.
void tst_BaseSettingsForm::saveCurrentSettings_data()
{
    QTest::addColumn<int>("setIndex");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QStringList>("setsAfter");
    QTest::newRow("built-in set, saved") << 0 << true << "" << QStringList { "Fine", "Mine" };
    QTest::newRow("built-in set, cancelled") << 0 << false << "" << QStringList { "Fine" };
    QTest::newRow("predefined set proposed") << 1 << true << "Fine" << QStringList { "Fine" };
}

void tst_BaseSettingsForm::saveCurrentSettings()
{
    QFETCH(int, setIndex);
    QFETCH(bool, save);
    QFETCH(QString, proposal);
    QFETCH(QStringList, setsAfter);
    FormsTest::Hub &h = *m_hub;
    QVERIFY(h.hub->saveSettings("Fine"));
    child<QComboBox>(m_form.get(), "comboBoxPredefinetSet")->setCurrentIndex(setIndex);

    // Armed before the click, which does not return until the dialog has been answered.
    FormsTest::SaveDialogAnswer answer([&](savePredefinedDialog *dlg, QLineEdit *name) {
        if (!save) {
            QTest::keyClick(dlg, Qt::Key_Escape);
            return;
        }
        // Types a name only where none was proposed. In the last row the field already holds Fine,
        // and saving it unchanged replaces that set.
        if (name->text().isEmpty())
            QTest::keyClicks(name, "Mine");
        // Has to live across the click: a question about replacing the set would be modal and hold
        // the click until this helper answers Yes.
        FormsTest::MessageBoxAnswer replace(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(dlg, "pushButtonSave"), Qt::LeftButton);
    });
    // Created after the choice of set, since that choice may itself send loadPredefinedSettings.
    FormSignals sent(m_form.get());
    QTest::mouseClick(child<QPushButton>(m_form.get(), "pushButtonSaveSettings"), Qt::LeftButton);
    QCOMPARE(answer.handled(), 1);
    QCOMPARE(answer.proposed, proposal);
    // The dialog lists saved sets only; the built-in default is not among them.
    QCOMPARE(answer.listed, QStringList { "Fine" });
    QCOMPARE(sent.names, save ? QStringList { "saveSettings" } : QStringList());
    QStringList sets;
    profileLoader().getPredefinedSettingsList(&sets);
    // The first entry is the built-in set, which the expected lists leave out.
    sets.removeFirst();
    std::sort(sets.begin(), sets.end());
    QCOMPARE(sets, setsAfter);
}

void tst_BaseSettingsForm::failedSaveIsShown()
{
    FormsTest::Hub &h = *m_hub;
    // What the main window connects, so a failure reaches the user.
    connect(h.hub.get(), &profileWatcher::settingsFailed, m_form.get(),
            [this](QString name, QString reason) {
                // Turns the hub's failure signal into the message box that the test waits for. The
                // form is the context object, so the connection ends with it.
                showSettingsFailure(m_form.get(), name, reason);
            });
    // A profile folder that cannot take files.
    const QString folder = CGlobalSettings::getProfilePath();
    // The folder is replaced by a plain file of the same name, so no settings file can be created
    // under that path.
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        // Opening for writing creates the file. The inner block closes it at once, and it stays on
        // disk.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The plain handler is enough here, as the proposed name and the listed sets do not matter to
    // this case.
    FormsTest::ModalHandler<savePredefinedDialog> answer([](savePredefinedDialog *dlg) {
        QTest::keyClicks(child<QLineEdit>(dlg, "lineEditName"), "Mine");
        QTest::mouseClick(child<QPushButton>(dlg, "pushButtonSave"), Qt::LeftButton);
    });
    // Stays alive until the end of the test, since the box may open during the click or only after
    // it has returned.
    FormsTest::MessageBoxAnswer told(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(m_form.get(), "pushButtonSaveSettings"), Qt::LeftButton);
    QCOMPARE(answer.handled, 1);
    // Keeps the event loop running while it waits, which the helper's timer needs in order to find
    // and close the box.
    QTRY_COMPARE_WITH_TIMEOUT(told.texts.size(), 1, 60000);
    // Only the start is fixed, with the set's name in quotes; the reason after the colon is left
    // open.
    QVERIFY2(told.texts.first().startsWith("Settings \"Mine\": "), qPrintable(told.texts.first()));
    // Puts a real folder back for later cases: clearSettingsFolder() only removes files inside the
    // folders and would not create one.
    QFile::remove(folder);
    QVERIFY(QDir().mkpath(folder));
}

// Expands to main() for this class. The moc file included after it carries the slot table that Qt
// Test runs the cases from.
VC_FORMS_TEST_MAIN(tst_BaseSettingsForm)
#include "tst_basesettingsform.moc"
