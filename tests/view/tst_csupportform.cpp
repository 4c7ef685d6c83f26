/*
 * Tests the popup for support settings, on its own and wired to the profile hub with its undo
 * stack. A user edit leaves the popup as one signal, which the hub turns into one undo step.
 * Values coming back from the hub must be shown without a signal, since an echo would look like
 * another edit. The tests log outgoing signals and compare them, in order, with what is expected,
 * and read the seven settings back as text. Further tests cover the rod buttons, closing and
 * hiding, and the layout.
 */
#include "cglobalsettings.h"
#include "popuptesthelpers.h"
#include "profile.h"
#include "profilewatcher.h"
#include "supportform.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QUndoStack>

#include <memory>

namespace {

// Ends the run with the class and name that were not found, which says more than a crash on a null
// pointer later.
template<typename T> T *child(QObject *form, const char *name)
{
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return w;
}

// Every signal of the popup, in the order it went out, as "Name(value)".
struct Sent
{
    QStringList names;
    // The lambdas keep a pointer to this object, so it must stay at its address, uncopied, for as
    // long as the popup may still signal.
    explicit Sent(CSupportForm *f)
    {
        using F = CSupportForm;
        // Two makers of slots, one for double and one for int values. Doubles are written with up
        // to six significant digits and no trailing zeros, so 8.0 is logged as 8.
        const auto d = [this](const char *n) {
            return [this, n](double v) { names << QStringLiteral("%1(%2)").arg(n).arg(v); };
        };
        const auto i = [this](const char *n) {
            return [this, n](int v) { names << QStringLiteral("%1(%2)").arg(n).arg(v); };
        };
        QObject::connect(f, &F::SectionalShape, i("SectionalShape"));
        QObject::connect(f, &F::BaseDiameter, d("BaseDiameter"));
        QObject::connect(f, &F::BaseHeight, d("BaseHeight"));
        QObject::connect(f, &F::HeadDiameter, d("HeadDiameter"));
        QObject::connect(f, &F::HeadHeight, d("HeadHeight"));
        QObject::connect(f, &F::RodDiameter, d("RodDiameter"));
        QObject::connect(f, &F::DistanceBetweenRod, d("DistanceBetweenRod"));
        QObject::connect(f, &F::SupportControlChanged, i("SupportControlChanged"));
        QObject::connect(f, &F::CloseForm, [this]() { names << QStringLiteral("CloseForm"); });
    }
};

// The live profile, the undo stack and the hub, wired to the popup as the
// main window wires them.
struct Hub
{
    // The hub is built from parts of the profile and a pointer to the stack. Both must be declared
    // before it, so that they exist first and are destroyed last.
    profile prof;
    QUndoStack stack;
    profileWatcher hub { prof.getBaseSettings(), prof.getAdvancedSettings(),
                         prof.getExpertSettings(), prof.getPreferenceSettings(),
                         prof.getSupportSettings(), prof.getStartGCode(), prof.getEndGCode(),
                         &stack, nullptr };

    // Seven signals carry single values to the hub; three come back with a whole record, the
    // bounds and the list items. The command buttons and the closing request are not connected, as
    // the hub has no part in them.
    void wire(CSupportForm *f)
    {
        using F = CSupportForm;
        using P = profileWatcher;
        QObject::connect(f, &F::SectionalShape, &hub, &P::setSectionalShape);
        QObject::connect(f, &F::BaseDiameter, &hub, &P::setBaseDiameter);
        QObject::connect(f, &F::BaseHeight, &hub, &P::setBaseHeight);
        QObject::connect(f, &F::HeadDiameter, &hub, &P::setHeadDiameter);
        QObject::connect(f, &F::HeadHeight, &hub, &P::setHeadHeight);
        QObject::connect(f, &F::RodDiameter, &hub, &P::setRodDiameter);
        QObject::connect(f, &F::DistanceBetweenRod, &hub, &P::setDistanceBetweenRod);
        QObject::connect(&hub, &P::setSupportSettings, f, &F::setAll);
        QObject::connect(&hub, &P::setDefaultSupport, f, &F::setDefault);
        QObject::connect(&hub, &P::fillList, f, &F::fillComboBox);
    }
};

// Returns the values in the field order of supportSettings, which the rows and the field index
// below rely on. As text, 5.0 reads 5, and tiny rounding errors from stepping by 0.1 disappear.
QStringList shown(CSupportForm &f)
{
    return { QString::number(f.getSectionalShape()), QString::number(f.getBaseDiameter()),
             QString::number(f.getBaseHeight()),      QString::number(f.getHeadDiameter()),
             QString::number(f.getHeadHeight()),      QString::number(f.getRodDiameter()),
             QString::number(f.getDistanceBetweenRod()) };
}

// Bounds 1..10 on every value, four shapes, and a record inside them.
void fill(CSupportForm &f)
{
    QStringList shapes { "triangle", "square", "hexagon", "circle" };
    // The items come before the record, because the record selects shape 2 and an index without an
    // item is refused.
    f.fillComboBox(SectionalShapeList, &shapes, 0);
    // The bounds for the shape are 0 and 0, yet shape 2 is accepted: its range comes from the
    // number of items in the list, not from these records.
    supportSettings min { 0, 1, 1, 1, 1, 1, 1 }, max { 0, 10, 10, 10, 10, 10, 10 },
        cur { 2, 5, 4, 1.5, 2, 3, 6 };
    f.setDefault(&min, &max, &cur);
}

} // namespace

// Lets a whole record be a column of test data; it has to stand before the first use in addColumn
// and QFETCH.
Q_DECLARE_METATYPE(supportSettings)

class tst_CSupportForm : public QObject
{
    Q_OBJECT

private slots:
    // Made once, ahead of the first form and hub, and kept for all tests.
    void initTestCase() { m_global.reset(new CGlobalSettings); }
    void init() { CPopupFormBase::m_sLang.clear(); }

    // The start-up fill from the hub shows the profile and sends nothing back.
    void hubFillShowsTheProfileSilently()
    {
        Hub h;
        CSupportForm form(nullptr);
        h.wire(&form);
        // Attached before the fill, so that a signal sent during it would be caught.
        Sent sent(&form);
        h.hub.initGUI();
        QCOMPARE(sent.names, QStringList());
        QCOMPARE(h.stack.count(), 0);
        auto *combo = child<QComboBox>(&form, "comboBoxSectionalShape");
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(3), QStringLiteral("circle"));
        QCOMPARE(shown(form), (QStringList { "0", "5", "5", "1", "5", "3", "5" }));
        // The bounds arrive from the hub too, through setDefault.
        QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxRodDiameter")->minimum(), 1.0);
        QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxRodDiameter")->maximum(), 10.0);

        // Other lists are not this popup's business.
        QStringList other { "a", "b" };
        // The first argument says which list is meant. This one has two items, so a popup that
        // took it would show 2 instead of 4.
        form.fillComboBox(PlatformAdhesionList, &other, 1);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(sent.names, QStringList());
    }

    // One user change: one signal with the shown value, one undo step; undo
    // shows the old value again without sending it back.
    void userEditIsOneStepAndUndoRefillsSilently_data()
    {
        // The signals follow from the profile's starting values and one step: 5 becomes 5.1, 1
        // becomes 1.1, and the shape goes from index 0 to 1. The field column is the place of the
        // value in shown().
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("field");
        QTest::newRow("shape") << "comboBoxSectionalShape" << "SectionalShape(1)" << 0;
        QTest::newRow("base diameter") << "doubleSpinBoxBaseDiameter" << "BaseDiameter(5.1)" << 1;
        QTest::newRow("base height") << "doubleSpinBoxBaseHeight" << "BaseHeight(5.1)" << 2;
        QTest::newRow("head diameter") << "doubleSpinBoxHeadDiameter" << "HeadDiameter(1.1)" << 3;
        QTest::newRow("head height") << "doubleSpinBoxHeadHeight" << "HeadHeight(5.1)" << 4;
        QTest::newRow("rod diameter") << "doubleSpinBoxRodDiameter" << "RodDiameter(3.1)" << 5;
        QTest::newRow("distance") << "doubleSpinBoxDistance" << "DistanceBetweenRod(5.1)" << 6;
    }
    void userEditIsOneStepAndUndoRefillsSilently()
    {
        QFETCH(QString, widget);
        QFETCH(QString, signal);
        QFETCH(int, field);
        Hub h;
        CSupportForm form(nullptr);
        h.wire(&form);
        h.hub.initGUI();
        form.show();
        // The key presses below go to a focused widget, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList before = shown(form);

        // Created after the fill, so the log holds only what the user's edit causes.
        Sent sent(&form);
        auto *w = child<QWidget>(&form, qPrintable(widget));
        w->setFocus();
        // For a spin box this is one step up. For the combo box it does nothing, as index 0 is
        // already the top, and the Down that follows moves it to index 1.
        QTest::keyClick(w, Qt::Key_Up);
        if (qobject_cast<QComboBox *>(w)) // a combo moves down the list
            QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(sent.names, QStringList { signal });
        QCOMPARE(h.stack.count(), 1);
        QStringList after = before;
        // Cuts the value out of the expected signal: BaseDiameter(5.1) gives 5.1) after the
        // bracket, and dropping the last character leaves 5.1. The other six values must stay as
        // they were.
        after[field] = signal.section('(', 1).chopped(1);
        QCOMPARE(shown(form), after);
        const supportSettings &live = *h.prof.getSupportSettings();
        // Reads the profile itself, to show that the edit went through the hub and did not just
        // change the popup.
        QCOMPARE(QString::number(field == 0 ? live.SectionalShape
                                 : field == 1 ? live.BaseDiameter
                                 : field == 2 ? live.BaseHeight
                                 : field == 3 ? live.HeadDiameter
                                 : field == 4 ? live.HeadHeight
                                 : field == 5 ? live.RodDiameter
                                              : live.DistanceBetweenRod),
                 after[field]);

        sent.names.clear();
        // The undo changes the profile, and the hub sends the record back to the popup. A signal
        // here would push a new command and cut off the redo.
        h.stack.undo();
        QCOMPARE(shown(form), before);
        QCOMPARE(sent.names, QStringList());
        h.stack.redo();
        QCOMPARE(shown(form), after);
        QCOMPARE(sent.names, QStringList());
    }

    // A value outside its bounds keeps the field, the others are applied, bOk says false.
    void setAllRefusesOutOfRange_data()
    {
        // Refused fields keep what fill() put there: shape 2, base 5 and 4, head 1.5 and 2, rod 3,
        // distance 6.
        QTest::addColumn<supportSettings>("record");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("all inside") << supportSettings { 1, 2, 3, 4, 5, 6, 7 } << true
                                    << QStringList { "1", "2", "3", "4", "5", "6", "7" };
        QTest::newRow("bounds included") << supportSettings { 3, 1, 10, 1, 10, 1, 10 } << true
                                         << QStringList { "3", "1", "10", "1", "10", "1", "10" };
        // Rod 10.5 lies above 10, so the field stays at 3 while the other six take the new values.
        QTest::newRow("rod above max") << supportSettings { 1, 2, 3, 4, 5, 10.5, 7 } << false
                                       << QStringList { "1", "2", "3", "4", "5", "3", "7" };
        QTest::newRow("base diameter below min") << supportSettings { 1, 0.5, 3, 4, 5, 6, 7 } << false
                                                 << QStringList { "1", "5", "3", "4", "5", "6", "7" };
        // Valid shapes are 0 to 3 with four items, so both -1 and 4 leave shape 2 in place.
        QTest::newRow("shape -1") << supportSettings { -1, 2, 3, 4, 5, 6, 7 } << false
                                  << QStringList { "2", "2", "3", "4", "5", "6", "7" };
        QTest::newRow("shape = item count") << supportSettings { 4, 2, 3, 4, 5, 6, 7 } << false
                                            << QStringList { "2", "2", "3", "4", "5", "6", "7" };
    }
    void setAllRefusesOutOfRange()
    {
        QFETCH(supportSettings, record);
        QFETCH(bool, ok);
        QFETCH(QStringList, result);
        CSupportForm form(nullptr);
        fill(form);
        QCOMPARE(shown(form), (QStringList { "2", "5", "4", "1.5", "2", "3", "6" }));
        Sent sent(&form);
        // Starts as the opposite of the expected answer, so the test fails if setAll does not
        // write it.
        bool bOk = !ok;
        form.setAll(&record, &bOk);
        QCOMPARE(bOk, ok);
        QCOMPARE(shown(form), result);
        QCOMPARE(sent.names, QStringList());
        // Reporting is back on after the fill.
        child<QDoubleSpinBox>(&form, "doubleSpinBoxHeadHeight")->setValue(8.0);
        QCOMPARE(sent.names, QStringList { "HeadHeight(8)" });
    }

    // A narrower range from the profile clamps the shown value without sending it.
    void narrowerBoundsSendNothing()
    {
        CSupportForm form(nullptr);
        fill(form);
        Sent sent(&form);
        // The rod shows 3 from fill() and the new maximum is 2. The record's own 9 lies outside as
        // well, so 2 is what must remain.
        supportSettings min { 0, 1, 1, 1, 1, 1, 1 }, max { 0, 2, 2, 2, 2, 2, 2 },
            cur { 0, 9, 9, 9, 9, 9, 9 };
        form.setDefault(&min, &max, &cur);
        QCOMPARE(sent.names, QStringList());
        QCOMPARE(form.getRodDiameter(), 2.0);
    }

    void commandButtons_data()
    {
        // The codes are 1 for adding rods, 3 for removing them, 0 when the active one is switched
        // off, 2 for supporting all and 4 for removing all. The two rod buttons exclude each
        // other, and changing from one to the other sends only the new code, with no 0 between.
        // The two one-time commands also release a pressed rod button without a 0.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("addOn");
        QTest::addColumn<bool>("removeOn");
        QTest::newRow("add rod on") << QStringList { "pushButtonAddRod" }
                                    << QStringList { "SupportControlChanged(1)" } << true << false;
        QTest::newRow("add rod on, off")
            << QStringList { "pushButtonAddRod", "pushButtonAddRod" }
            << QStringList { "SupportControlChanged(1)", "SupportControlChanged(0)" } << false << false;
        QTest::newRow("remove rod on") << QStringList { "pushButtonRemoveRod" }
                                       << QStringList { "SupportControlChanged(3)" } << false << true;
        QTest::newRow("remove rod, then add rod")
            << QStringList { "pushButtonRemoveRod", "pushButtonAddRod" }
            << QStringList { "SupportControlChanged(3)", "SupportControlChanged(1)" } << true << false;
        QTest::newRow("add rod, then remove rod, then remove rod off")
            << QStringList { "pushButtonAddRod", "pushButtonRemoveRod", "pushButtonRemoveRod" }
            << QStringList { "SupportControlChanged(1)", "SupportControlChanged(3)",
                             "SupportControlChanged(0)" }
            << false << false;
        QTest::newRow("add rod, then support all")
            << QStringList { "pushButtonAddRod", "pushButtonSupportAll" }
            << QStringList { "SupportControlChanged(1)", "SupportControlChanged(2)" } << false << false;
        QTest::newRow("remove rod, then remove all")
            << QStringList { "pushButtonRemoveRod", "pushButtonRemoveAll" }
            << QStringList { "SupportControlChanged(3)", "SupportControlChanged(4)" } << false << false;
    }
    void commandButtons()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, sent);
        QFETCH(bool, addOn);
        QFETCH(bool, removeOn);
        CSupportForm form(nullptr);
        fill(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Sent s(&form);
        for (const QString &b : clicks)
            QTest::mouseClick(child<QPushButton>(&form, qPrintable(b)), Qt::LeftButton);
        // The exact list is compared, so an extra 0 caused by releasing the other button would
        // fail.
        QCOMPARE(s.names, sent);
        QCOMPARE(child<QPushButton>(&form, "pushButtonAddRod")->isChecked(), addOn);
        QCOMPARE(child<QPushButton>(&form, "pushButtonRemoveRod")->isChecked(), removeOn);
    }

    // Escape asks the container to close the popup; the popup does not hide
    // itself and sends no code.
    void escapeAsksToClose()
    {
        CSupportForm form(nullptr);
        fill(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QPushButton>(&form, "pushButtonAddRod"), Qt::LeftButton);
        // Attached after the click, so the code for adding rods is not in the log.
        Sent s(&form);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(s.names, QStringList { "CloseForm" });
        // Hiding is left to whoever receives CloseForm.
        QVERIFY(form.isVisible());
        // The button is released all the same, and the log above shows that this sent no 0.
        QVERIFY(!child<QPushButton>(&form, "pushButtonAddRod")->isChecked());
    }

    // The container hides the popup when the user closes the support tool
    // from the tool bar; the view then leaves its rod mode, so the popup must
    // not open again with a rod button on.
    void hiddenByTheContainerOpensWithoutARodTool()
    {
        CSupportForm form(nullptr);
        fill(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QPushButton>(&form, "pushButtonRemoveRod"), Qt::LeftButton);
        // Starts the log after the click, to show that hiding and reopening send nothing.
        Sent s(&form);
        form.hide();
        form.show();
        QVERIFY(!child<QPushButton>(&form, "pushButtonRemoveRod")->isChecked());
        QVERIFY(!child<QPushButton>(&form, "pushButtonAddRod")->isChecked());
        // No 0 is expected, as the view has left its rod mode by itself.
        QCOMPARE(s.names, QStringList());
    }

    // Return ends the typing in a field; it must not press a command button.
    void returnInAFieldRunsNoCommand()
    {
        CSupportForm form(nullptr);
        fill(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *box = child<QDoubleSpinBox>(&form, "doubleSpinBoxDistance");
        box->setFocus();
        // The typed 8 has to replace the 6 from fill(); added to it, the text would leave the
        // range 1 to 10.
        box->selectAll();
        Sent s(&form);
        QTest::keyClicks(box, "8");
        QTest::keyClick(box, Qt::Key_Return);
        // Return sends the value once more (the hub drops an unchanged value), and nothing else.
        QVERIFY(!s.names.isEmpty());
        // Filtering must leave the list as it is, meaning that every entry is this one signal. The
        // number of repeats is left open.
        QCOMPARE(s.names.filter("DistanceBetweenRod(8)"), s.names);
    }

    void decimalMarkFollowsTheLanguage()
    {
        // Set before the popup is built, so that it is made with German number format. init()
        // clears it again for the next test.
        CPopupFormBase::m_sLang = "de";
        CSupportForm form(nullptr);
        fill(form);
        QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxHeadDiameter")->text(), QStringLiteral("1,5"));
    }

    void lookAsAUserSeesIt()
    {
        Hub h;
        CSupportForm form(nullptr);
        h.wire(&form);
        h.hub.initGUI();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.titleBar()->findChild<QLabel *>()->text(), QStringLiteral("Support"));
        QCOMPARE(child<QLabel>(&form, "label_7")->text(),
                 QStringLiteral("- Distance between the rods (mm)"));
        // Every field lies below the title band and inside the popup.
        for (QWidget *w : form.findChildren<QWidget *>()) {
            // findChildren also returns labels, containers and the inner parts of other widgets;
            // only the controls a user works with are measured.
            if (!w->inherits("QAbstractSpinBox") && !w->inherits("QComboBox")
                && !w->inherits("QPushButton"))
                continue;
            // Position within the popup, whatever parent the field sits in.
            const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
            // The limit of 33 is the lower edge of the title band; the object name in the message
            // tells which field is out of place.
            QVERIFY2(r.top() >= 33 && form.rect().contains(r), qPrintable(w->objectName()));
        }
        // One decimal is shown even for a whole number, unlike the text from shown(), which would
        // read 3.
        QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxRodDiameter")->text(), QStringLiteral("3.0"));
        QCOMPARE(PopupTest::snap(form, "support").size(), form.size());
    }

private:
    // Owned by the test class, so it outlasts the forms and hubs, which are local to their tests.
    std::unique_ptr<CGlobalSettings> m_global;
};


VC_POPUP_TEST_MAIN(tst_CSupportForm)
#include "tst_csupportform.moc"
