/*
 * Tests the advanced settings form against a live hub: edits made with simulated keys must reach
 * the profile as single undo steps, and fills coming back must not be sent again. init() builds a
 * fresh wired hub and form, and most cases then attach a FormSignals recorder, act, and compare
 * the recorded names, the undo stack and the profile record. The moment the recorder is created
 * matters, because it hears only what is sent afterwards. Two cases build forms of their own, as
 * they need one that has not been filled yet.
 */
#include "advancedsettingsform.h"
#include "formtesthelpers.h"
#include "formwiring.h"
#include "profileloader.h"
#include "savepredefineddialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using FormsTest::child;
using FormsTest::dump;
using FormsTest::wire;

namespace {

// The value signals and save, by name, in order.
class FormSignals : public QObject
{
public:
    // Passing this as the context object ends the connections when the recorder is destroyed, so a
    // recorder local to a test can go before the form does.
    explicit FormSignals(advancedSettingsForm *f)
    {
        // Makes one slot per signal. The inner lambda takes no arguments, which Qt accepts for a
        // signal with any parameter list, and it holds its own copy of the name because the outer
        // argument is gone by the time the signal fires.
        auto add = [this](const QString &name) { return [this, name]() { names << name; }; };
        connect(f, &advancedSettingsForm::nozzleSize, this, add("nozzleSize"));
        connect(f, &advancedSettingsForm::retractionSpeed, this, add("retractionSpeed"));
        connect(f, &advancedSettingsForm::retractionDistance, this, add("retractionDistance"));
        connect(f, &advancedSettingsForm::retractionDualAmount, this, add("retractionDualAmount"));
        connect(f, &advancedSettingsForm::initialLayerThickness, this,
                add("initialLayerThickness"));
        connect(f, &advancedSettingsForm::cutOffObjectBottom, this, add("cutOffObjectBottom"));
        connect(f, &advancedSettingsForm::dualExtrusionOverlap, this, add("dualExtrusionOverlap"));
        connect(f, &advancedSettingsForm::travelSpeed, this, add("travelSpeed"));
        connect(f, &advancedSettingsForm::bottomLayerSpeed, this, add("bottomLayerSpeed"));
        connect(f, &advancedSettingsForm::infillSpeed, this, add("infillSpeed"));
        connect(f, &advancedSettingsForm::minimalLayerTime, this, add("minimalLayerTime"));
        connect(f, &advancedSettingsForm::enableCoolingFan, this, add("enableCoolingFan"));
        connect(f, &advancedSettingsForm::saveSettings, this, add("saveSettings"));
        connect(f, &advancedSettingsForm::solidareaSpeed, this, add("solidareaSpeed"));
        connect(f, &advancedSettingsForm::inset0Speed, this, add("inset0Speed"));
        connect(f, &advancedSettingsForm::insetxSpeed, this, add("insetxSpeed"));
    }
    QStringList names;
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just each function, so a row may
// change the profile, the stack or the saved sets without touching the next one.
class tst_AdvancedSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the first init(), so the settings object exists before startWired() asks
    // CGlobalSettings for its folders.
    void initTestCase() { m_global.reset(new CGlobalSettings); }
    void init();
    void cleanup();

    void muteUntilTheFirstFill();
    void oneEditOneStep_data();
    void oneEditOneStep();
    void arrowStepsMergeAndUndoRefillsSilently();
    void outOfRangeValuesAreRefused_data();
    void outOfRangeValuesAreRefused();
    void narrowerLimitsClampWithoutSending();
    void retractionAndDualRows_data();
    void retractionAndDualRows();
    void saveCurrentSettings_data();
    void saveCurrentSettings();

private:
    // Members are destroyed in reverse order, so even without cleanup() the form would go first,
    // then the hub, then the global settings.
    std::unique_ptr<CGlobalSettings> m_global;
    std::unique_ptr<FormsTest::Hub> m_hub;
    std::unique_ptr<advancedSettingsForm> m_form;
};

void tst_AdvancedSettingsForm::init()
{
    FormsTest::startWired(m_hub, m_form);
}

void tst_AdvancedSettingsForm::cleanup()
{
    // Taken down in the reverse of the order startWired() built them, so this form does not
    // outlive the hub it is wired to.
    m_form.reset();
    m_hub.reset();
}

void tst_AdvancedSettingsForm::muteUntilTheFirstFill()
{
    // A local form is needed here: m_form has already had its first fill in init().
    advancedSettingsForm form;
    FormSignals sent(&form);
    auto *nozzle = child<QDoubleSpinBox>(&form, "doubleSpinBoxNozzleSize");
    // Nothing has filled the form yet, so neither this change nor the check box below may be sent
    // as an edit.
    nozzle->setValue(0.6);
    form.setEnableCoolingFan(true);
    QCOMPARE(sent.names, QStringList());
    // All rows show until the profile and the machine say otherwise.
    QVERIFY(!child<QLabel>(&form, "label_13")->isHidden());
    // isHidden() tells whether a widget was hidden explicitly. It is usable on a form that is not
    // shown, where isVisible() would be false for every row.
    QVERIFY(!child<QDoubleSpinBox>(&form, "doubleSpinBoxDualExtrusion")->isHidden());

    FormsTest::Hub hub;
    wire(&form, hub.hub.get());
    hub.hub->initGUI();
    // The fill replaces the 0.6 set above with the profile's 0.5, a real change of value that must
    // still stay silent.
    QCOMPARE(sent.names, QStringList());
    QCOMPARE(form.getNozzleSize(), 0.5);
    QCOMPARE(form.getRetractionDistance(), 9.0);
    // Comparing the text and not the value also pins the display: no decimals for the travel
    // speed.
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxTravelSpeed")->text(), QString("150"));
    QVERIFY(form.isEnableCoolingFan());
    // The same call that was silent before the fill is now heard, exactly once.
    nozzle->setValue(0.6);
    QCOMPARE(sent.names, QStringList { "nozzleSize" });
}

// Each row pairs a widget with the one signal that a single key press on it must send. Widgets are
// found by exact object name, and child() ends the run on a miss, so the spelling counts: the
// shell speed boxes say Insert where their signals say inset.
void tst_AdvancedSettingsForm::oneEditOneStep_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("signal");
    QTest::newRow("nozzle") << "doubleSpinBoxNozzleSize" << "nozzleSize";
    QTest::newRow("retraction speed") << "doubleSpinBoxRetractionSpeed" << "retractionSpeed";
    QTest::newRow("retraction distance") << "doubleSpinBoxRetractionDistance"
                                         << "retractionDistance";
    QTest::newRow("dual amount") << "doubleSpinBoxRetractionDualAmount" << "retractionDualAmount";
    QTest::newRow("initial layer") << "doubleSpinBoxInitiallayer" << "initialLayerThickness";
    QTest::newRow("cut off") << "doubleSpinBoxCutOff" << "cutOffObjectBottom";
    QTest::newRow("overlap") << "doubleSpinBoxDualExtrusion" << "dualExtrusionOverlap";
    QTest::newRow("travel") << "doubleSpinBoxTravelSpeed" << "travelSpeed";
    QTest::newRow("bottom layer") << "doubleSpinBoxBottomLayerSpeed" << "bottomLayerSpeed";
    QTest::newRow("infill") << "doubleSpinBoxInfillSpeed" << "infillSpeed";
    QTest::newRow("top/bottom") << "doubleSpinBoxSolidareaSpeed" << "solidareaSpeed";
    QTest::newRow("outer shell") << "doubleSpinBoxInsert0Speed" << "inset0Speed";
    QTest::newRow("inner shell") << "doubleSpinBoxInsertxSpeed" << "insetxSpeed";
    QTest::newRow("layer time") << "doubleSpinBoxMinimalLayerTime" << "minimalLayerTime";
    QTest::newRow("cooling fan") << "checkBoxEnableCoolingFan" << "enableCoolingFan";
}

void tst_AdvancedSettingsForm::oneEditOneStep()
{
    QFETCH(QString, widget);
    QFETCH(QString, signal);
    FormsTest::Hub &h = *m_hub;
    // A copy, not a pointer: the live record changes with the edit, and this one has to keep the
    // state before it.
    advancedSettings expected = *h.prof->getAdvancedSettings();
    QWidget *w = child<QWidget>(m_form.get(), qPrintable(widget));
    w->setFocus();
    if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
        box->setFocus();
        const double before = box->value();
        // Created after the focus change, so only the key press can add a name.
        FormSignals sent(m_form.get());
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(sent.names, QStringList { signal });
        QVERIFY(box->value() > before);
        // QCOMPARE compares doubles with a relative tolerance, so a sum such as 0.5 plus a decimal
        // step need not match to the last bit.
        QCOMPARE(box->value(), before + box->singleStep());
    } else {
        FormSignals sent(m_form.get());
        // The only row that is not a spin box is the check box, which Space toggles.
        QTest::keyClick(w, Qt::Key_Space);
        QCOMPARE(sent.names, QStringList { signal });
    }
    QCOMPARE(h.stack->count(), 1);
    // The record the hub holds now equals what the form shows.
    const advancedSettings &live = *h.prof->getAdvancedSettings();
    QCOMPARE(live.NozzleSize, m_form->getNozzleSize());
    QCOMPARE(live.RetractionDualAmount, m_form->getRetractionDualAmount());
    QCOMPARE(live.TravelSpeed, m_form->getTravelSpeed());
    QCOMPARE(live.InsetxSpeed, m_form->getInsetxSpeed());
    QCOMPARE(live.MinimalLayerTime, m_form->getMinimalLayerTime());
    QCOMPARE(live.EnableCoolingFan != 0, m_form->isEnableCoolingFan());
    // Both dumps list the fields in the same order, so equal indexes mean the same field. Exactly
    // one difference shows that the setter wrote its field and left the others alone; a signal
    // wired to the wrong setter would pass this count, but not the comparisons above where they
    // cover the field.
    int differing = 0;
    const QStringList a = dump(live), b = dump(expected);
    for (int i = 0; i < a.size(); ++i)
        differing += a.at(i) != b.at(i);
    QCOMPARE(differing, 1);
}

void tst_AdvancedSettingsForm::arrowStepsMergeAndUndoRefillsSilently()
{
    FormsTest::Hub &h = *m_hub;
    auto *travel = child<QDoubleSpinBox>(m_form.get(), "doubleSpinBoxTravelSpeed");
    travel->setFocus();
    // Four presses of one unit each take 150 to 154. They are four edits to the form but have to
    // merge into one entry on the undo stack.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(travel, Qt::Key_Up);
    QCOMPARE(h.stack->count(), 1);
    QCOMPARE(h.prof->getAdvancedSettings()->TravelSpeed, 154.0);
    auto *fan = child<QCheckBox>(m_form.get(), "checkBoxEnableCoolingFan");
    fan->setFocus();
    QTest::keyClick(fan, Qt::Key_Space);
    // A change of another field does not merge with the travel steps.
    QCOMPARE(h.stack->count(), 2);

    // Attached only now, after the edits, so it records nothing but what undo and redo cause.
    FormSignals sent(m_form.get());
    // The first undo turns the fan back on; the second takes back all four travel steps at once,
    // from 154 to 150.
    h.stack->undo();
    h.stack->undo();
    QCOMPARE(travel->value(), 150.0);
    QVERIFY(fan->isChecked());
    // Redo restores the older step first, so travel returns to 154 while the fan stays on.
    h.stack->redo();
    QCOMPARE(travel->value(), 154.0);
    // A signal here would call a hub setter in the middle of an undo, and a command pushed then
    // would discard the steps still waiting for redo.
    QCOMPARE(sent.names, QStringList());
}

// Both limits belong to the range: 0.1 and 10.0 are taken, 0.05 and 10.5 are not. NaN needs its
// own row because each ordered comparison with it is false, so a test for below or above the
// limits would let it through.
void tst_AdvancedSettingsForm::outOfRangeValuesAreRefused_data()
{
    QTest::addColumn<double>("nozzle");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("above") << 10.5 << false;
    QTest::newRow("at maximum") << 10.0 << true;
    QTest::newRow("at minimum") << 0.1 << true;
    QTest::newRow("below") << 0.05 << false;
    QTest::newRow("not a number") << qQNaN() << false;
}

void tst_AdvancedSettingsForm::outOfRangeValuesAreRefused()
{
    QFETCH(double, nozzle);
    QFETCH(bool, accepted);
    FormSignals sent(m_form.get());
    advancedSettings r = *m_hub->prof->getAdvancedSettings();
    r.NozzleSize = nozzle;
    // These two stay in range in every row and must be applied even when the nozzle size beside
    // them is refused.
    r.TravelSpeed = 120;
    r.EnableCoolingFan = 0;
    // Starts as the opposite of the expected result, so the comparison passes only if setAll()
    // writes the flag for success as well as for failure.
    bool ok = !accepted;
    m_form->setAll(&r, &ok);
    QCOMPARE(ok, accepted);
    // A refused value is not clamped: the box keeps the 0.5 it had from the fill.
    QCOMPARE(m_form->getNozzleSize(), accepted ? nozzle : 0.5);
    QCOMPARE(m_form->getTravelSpeed(), 120.0);
    QVERIFY(!m_form->isEnableCoolingFan());
    // The flag is optional; a null pointer has to be accepted.
    m_form->setAll(&r, nullptr);
    QCOMPARE(sent.names, QStringList());
}

void tst_AdvancedSettingsForm::narrowerLimitsClampWithoutSending()
{
    FormSignals sent(m_form.get());
    advancedSettings min, max;
    profileLoader().loadMinMaxAdvancedSettings(&min, &max);
    // Below the 150 that both the form and the copied record hold, so the new limit must move the
    // shown value.
    max.TravelSpeed = 100;
    advancedSettings values = *m_hub->prof->getAdvancedSettings();
    values.InfillSpeed = 70;
    m_form->setDefault1(&min, &max, &values);
    // Limits clamp where setAll() refuses: 150 becomes 100. The infill speed of 70 lies inside its
    // range and arrives unchanged, which shows that the values are applied along with the limits.
    QCOMPARE(m_form->getTravelSpeed(), 100.0);
    QCOMPARE(m_form->getInfillSpeed(), 70.0);
    QCOMPARE(sent.names, QStringList());
    // The clamp is no edit by the user, so it leaves nothing to undo.
    QCOMPARE(m_hub->stack->count(), 0);
}

// The retraction rows follow the retraction flag alone, the overlap follows having more than one
// extruder, and the dual amount needs both. With retraction off and two extruders, for example,
// only the overlap shows.
void tst_AdvancedSettingsForm::retractionAndDualRows_data()
{
    QTest::addColumn<bool>("retraction");
    QTest::addColumn<int>("extruders");
    QTest::addColumn<bool>("retractionRows");
    QTest::addColumn<bool>("dualAmount");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("off, one") << false << 1 << false << false << false;
    QTest::newRow("off, two") << false << 2 << false << false << true;
    QTest::newRow("on, one") << true << 1 << true << false << false;
    QTest::newRow("on, two") << true << 2 << true << true << true;
    QTest::newRow("on, four") << true << 4 << true << true << true;
}

void tst_AdvancedSettingsForm::retractionAndDualRows()
{
    QFETCH(bool, retraction);
    QFETCH(int, extruders);
    QFETCH(bool, retractionRows);
    QFETCH(bool, dualAmount);
    QFETCH(bool, overlap);
    // Both orders of arrival give the same rows.
    for (bool countFirst : { false, true }) {
        // A new form for each order, so the second pass cannot succeed on rows the first one left
        // behind.
        advancedSettingsForm form;
        if (countFirst) {
            form.setExtruderCount(extruders);
            form.enableRetractionChanged(retraction);
        } else {
            form.enableRetractionChanged(retraction);
            form.setExtruderCount(extruders);
        }
        // Labels and the separator line are checked with their boxes, so that no caption stays
        // behind for a hidden field.
        for (const char *name : { "label_2", "line_2", "label_11", "doubleSpinBoxRetractionSpeed",
                                  "label_12", "doubleSpinBoxRetractionDistance" })
            QCOMPARE(!child<QWidget>(&form, name)->isHidden(), retractionRows);
        QCOMPARE(!child<QWidget>(&form, "label_13")->isHidden(), dualAmount);
        QCOMPARE(!child<QWidget>(&form, "doubleSpinBoxRetractionDualAmount")->isHidden(),
                 dualAmount);
        QCOMPARE(!child<QWidget>(&form, "label_16")->isHidden(), overlap);
        QCOMPARE(!child<QWidget>(&form, "doubleSpinBoxDualExtrusion")->isHidden(), overlap);
        QVERIFY(!child<QWidget>(&form, "doubleSpinBoxNozzleSize")->isHidden());
    }
}

void tst_AdvancedSettingsForm::saveCurrentSettings_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void tst_AdvancedSettingsForm::saveCurrentSettings()
{
    QFETCH(bool, save);
    // Gives the dialog a set to list and makes Fine the current name, which the cancelled row must
    // find unchanged at the end.
    QVERIFY(m_hub->hub->saveSettings("Fine"));
    // Has to exist before the click below. The dialog is modal and the click returns only once it
    // is answered, so the answer comes from the handler's timer inside the dialog.
    FormsTest::SaveDialogAnswer answer([&](savePredefinedDialog *dlg, QLineEdit *name) {
        if (!save) {
            QTest::mouseClick(child<QPushButton>(dlg, "pushButtonCancel"), Qt::LeftButton);
            return;
        }
        QTest::keyClicks(name, "Coarse");
        QTest::keyClick(name, Qt::Key_Return);
    });
    FormSignals sent(m_form.get());
    QTest::mouseClick(child<QPushButton>(m_form.get(), "pushButtonSaveSettings"), Qt::LeftButton);
    QCOMPARE(answer.handled(), 1);
    // This form proposes no name although Fine is current. The field starts as "not asked", so an
    // empty text also proves that the dialog was read.
    QCOMPARE(answer.proposed, QString());
    QCOMPARE(answer.listed, QStringList { "Fine" });
    QCOMPARE(sent.names, save ? QStringList { "saveSettings" } : QStringList());
    QCOMPARE(m_hub->hub->getSettingsName(), save ? QString("Coarse") : QString("Fine"));
}

// Supplies main(). The test class is declared in this .cpp, so its moc output must be included
// after it for the private slots to be found.
VC_FORMS_TEST_MAIN(tst_AdvancedSettingsForm)
#include "tst_advancedsettingsform.moc"
