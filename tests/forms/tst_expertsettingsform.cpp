/*
 * Checks that the expert settings dialog shows a record within the limits of its widgets and, on
 * OK, writes back only the values the user changed. Opened loads the limits, builds the dialog and
 * hands it the record to edit in place; tests then work the widgets, close the dialog and compare
 * records through dump(). Two tests go on to give the edited copy to a profileWatcher, which must
 * push one undo command for a real difference and none for an equal record. The remaining tests
 * cover the page list, a language change and the decimal mark.
 */
#include "expertsettingsform.h"
#include "formtesthelpers.h"
#include "profileloader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

using FormsTest::child;
using FormsTest::dump;

namespace {

// The dialog as the main window's command builds it.
struct Opened
{
    // The dialog is given the addresses of both limits. Members are destroyed in reverse order, so
    // standing before dlg keeps them alive for as long as it is.
    expertSettings min, max;
    std::unique_ptr<expertSettingsForm> dlg;

    // The edited record stays with the caller and must outlive this object, since OK writes into
    // it.
    Opened(int extruders, expertSettings *edited)
    {
        profileLoader loader;
        loader.loadMinMaxExpertSettings(&min, &max);
        dlg.reset(new expertSettingsForm(true, loader.getStructureType(),
                                         loader.getEnableCombing(), nullptr));
        dlg->setSettings(extruders, &min, &max, edited);
    }
    // Clicks the real button, so the dialog's own accept path runs instead of a direct call to
    // accept().
    void ok() { child<QDialogButtonBox>(dlg.get(), "buttonBox")->button(QDialogButtonBox::Ok)->click(); }
};

// Gives a fresh copy of the default expert record. The base and advanced records only take part in
// the load and are dropped.
expertSettings builtIn()
{
    baseSettings b;
    advancedSettings a;
    expertSettings e;
    profileLoader().loadDefaultSettings(0, { &b, &a, &e, nullptr, nullptr, nullptr });
    return e;
}

} // namespace

class tst_ExpertSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_global.reset(new CGlobalSettings); }
    // Runs before each test and each data row, so that none of them depends on files written by
    // another.
    void init() { FormsTest::clearSettingsFolder(); }

    void diameterRowsFollowTheExtruderCount_data();
    void diameterRowsFollowTheExtruderCount();
    void showsValuesInTheirRanges_data();
    void showsValuesInTheirRanges();
    void okWithoutChangePushesNothing();
    void editsAreWrittenAndPushedOnce();
    void cancelAndMissingRecord();
    void sideListTurnsThePages();
    void languageChangeKeepsTheSideList();
    void frenchDecimalMark();

private:
    std::unique_ptr<CGlobalSettings> m_global;
};

void tst_ExpertSettingsForm::diameterRowsFollowTheExtruderCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    // The number of rows is held between 1 and 4: 0 and -1 still show one diameter, and 5 shows
    // four.
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("negative") << -1 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("five") << 5 << 4;
}

void tst_ExpertSettingsForm::diameterRowsFollowTheExtruderCount()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    expertSettings e = builtIn();
    Opened o(count, &e);
    for (int i = 1; i <= 4; ++i) {
        // Asks for isHidden, the widget's own flag. isVisible would be false for every row, as the
        // dialog is not shown here.
        const bool shown = i <= rows;
        QCOMPARE(!child<QDoubleSpinBox>(o.dlg.get(),
                                        qPrintable(QString("doubleSpinBoxFilamentDiametr%1").arg(i)))
                      ->isHidden(),
                 shown);
        QCOMPARE(!child<QLabel>(o.dlg.get(), qPrintable(QString("label_7_%1").arg(i)))->isHidden(),
                 shown);
    }
    QVERIFY(!child<QSpinBox>(o.dlg.get(), "spinBoxFilamentFlow")->isHidden());
}

void tst_ExpertSettingsForm::showsValuesInTheirRanges_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("overhang angle") << "doubleSpinBoxOverhangAngle" << "60.0" << 0.0 << 90.0;
    QTest::newRow("wipe tower") << "doubleSpinBoxWipePrime" << "150.00" << 0.0 << 1000.0;
    QTest::newRow("fan full height") << "doubleSpinBoxFanFullOnHeight" << "120.0" << 0.0 << 1000.0;
    // The box has one decimal, so the 2.36 set below reads 2.4.
    QTest::newRow("minimal travel") << "doubleSpinBoxRetractionMinTravel" << "2.4" << 0.0 << 1000.0;
    // An integer box cuts the fraction instead of rounding: 97.8 reads 97, not 98.
    QTest::newRow("flow") << "spinBoxFilamentFlow" << "97" << 0.0 << 100.0;
    QTest::newRow("surface layers") << "doubleSpinBoxSurfaceLay" << "3.00" << 0.0 << 1000.0;
    QTest::newRow("diameter") << "doubleSpinBoxFilamentDiametr1" << "1.75" << 0.01 << 10.0;
    // The value set below is 250, and the box stops at its maximum of 100.
    QTest::newRow("line count clamped") << "spinBoxLineCount" << "100" << 0.0 << 100.0;
}

void tst_ExpertSettingsForm::showsValuesInTheirRanges()
{
    QFETCH(QString, widget);
    QFETCH(QString, text);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    expertSettings e = builtIn();
    e.SupportAngle = 60;
    e.WipeTowerVolume = 150;
    e.FanFullHeight = 120;
    e.RetractioMinTravel = 2.36;
    e.FilamentFlow = 97.8;
    e.SurfaceLayers = 3;
    e.LineCount = 250;
    Opened o(1, &e);
    auto *box = child<QAbstractSpinBox>(o.dlg.get(), qPrintable(widget));
    QCOMPARE(box->text(), text);
    // The minimum and maximum belong to QSpinBox and QDoubleSpinBox but not to their common base,
    // so they are read as properties by name. That lets one test serve both kinds.
    QCOMPARE(box->property("minimum").toDouble(), minimum);
    QCOMPARE(box->property("maximum").toDouble(), maximum);
}

void tst_ExpertSettingsForm::okWithoutChangePushesNothing()
{
    FormsTest::Hub hub;
    hub.hub->initGUI();
    expertSettings *live = hub.prof->getExpertSettings();
    // Values the widgets show rounded, clamped or as another choice.
    live->FilamentFlow = 97.8;
    // Shown as 2.4. Were each widget simply read back on OK, the record would change without any
    // edit and an undo command would follow.
    live->RetractioMinTravel = 2.36;
    live->StartDistance = 1.005;
    live->SurfaceLayers = 3;
    live->LineCount = 250;
    // Neither this index nor the support type -1 is what its box ends up showing: they appear as
    // Off and Grid, and must still come back as 3 and -1.
    live->RetractionCombing = 3;
    live->SupportType = -1;
    // Zero lies below the box's minimum of 0.01, and the row is hidden with two extruders; it has
    // to survive all the same.
    live->FilamentDiameter[2] = 0;

    expertSettings copy;
    // The dialog works on a copy, so the live record stays unchanged for the comparison and for
    // setExpertSettings to detect a difference.
    profileWatcher::copyExpertStruct(&copy, live);
    Opened o(2, &copy);
    o.dlg->show();
    QCOMPARE(child<QComboBox>(o.dlg.get(), "comboBoxEnableCombing")->currentText(), QString("Off"));
    QCOMPARE(child<QComboBox>(o.dlg.get(), "comboBoxStructureType")->currentText(), QString("Grid"));
    o.ok();
    QCOMPARE(o.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dump(copy), dump(*live));
    hub.hub->setExpertSettings(&copy);
    QCOMPARE(hub.stack->count(), 0);
}

void tst_ExpertSettingsForm::editsAreWrittenAndPushedOnce()
{
    FormsTest::Hub hub;
    hub.hub->initGUI();
    expertSettings *live = hub.prof->getExpertSettings();
    // The second diameter has no visible row with one extruder, yet its value must pass through OK
    // untouched.
    live->FilamentDiameter[1] = 2.85;
    live->FilamentFlow = 97.8;
    expertSettings copy;
    profileWatcher::copyExpertStruct(&copy, live);
    Opened o(1, &copy);
    o.dlg->show();

    auto *surface = child<QDoubleSpinBox>(o.dlg.get(), "doubleSpinBoxSurfaceLay");
    surface->setFocus();
    surface->selectAll();
    QTest::keyClicks(surface, "2.75");
    // Row 10 turns to the Black Magick page.
    child<QListWidget>(o.dlg.get(), "listWidget")->setCurrentRow(10);
    QTest::keyClick(child<QCheckBox>(o.dlg.get(), "checkBoxSpiralizeOuter"), Qt::Key_Space);
    child<QComboBox>(o.dlg.get(), "comboBoxEnableCombing")->setCurrentIndex(2);
    auto *count = child<QSpinBox>(o.dlg.get(), "spinBoxLineCount");
    count->setFocus();
    // One step up raises the line count by one, matching the expected record below.
    QTest::keyClick(count, Qt::Key_Up);
    o.ok();

    // Starts from the live record, so the comparison covers the untouched fields too, such as the
    // flow of 97.8.
    expertSettings expected = *live;
    // The box accepts 2.75 but the record receives 2: the fraction is cut off, not rounded to 3.
    expected.SurfaceLayers = 2;
    expected.SpiralizeOuterContour = true;
    expected.RetractionCombing = 2;
    expected.LineCount = live->LineCount + 1;
    QCOMPARE(dump(copy), dump(expected));

    QSignalSpy slicing(hub.hub.get(), &profileWatcher::updateScene);
    hub.hub->setExpertSettings(&copy);
    // Four changed fields make a single undo step.
    QCOMPARE(hub.stack->count(), 1);
    QCOMPARE(hub.stack->text(0), QString("Change expert settings"));
    QVERIFY(slicing.count() > 0);
    QCOMPARE(dump(*live), dump(expected));
}

void tst_ExpertSettingsForm::cancelAndMissingRecord()
{
    expertSettings e = builtIn();
    // A snapshot from before the dialog opens; both ways of leaving it must give back exactly
    // this.
    const QStringList before = dump(e);
    {
        Opened o(1, &e);
        o.dlg->show();
        child<QSpinBox>(o.dlg.get(), "spinBoxLineCount")->setValue(9);
        child<QDialogButtonBox>(o.dlg.get(), "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(o.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(dump(e), before);
    }
    {
        Opened o(1, &e);
        o.dlg->show();
        child<QSpinBox>(o.dlg.get(), "spinBoxLineCount")->setValue(9);
        QTest::keyClick(o.dlg.get(), Qt::Key_Escape);
        QCOMPARE(o.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(dump(e), before);
    }
    // A dialog that never got setSettings has no record to write to, so even OK ends as Rejected.
    expertSettingsForm bare(false, "Grid; Lines", "Off; All; No Skin", nullptr);
    bare.show();
    child<QDialogButtonBox>(&bare, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(bare.result(), int(QDialog::Rejected));
}

void tst_ExpertSettingsForm::sideListTurnsThePages()
{
    expertSettings e = builtIn();
    Opened o(1, &e);
    auto *list = child<QListWidget>(o.dlg.get(), "listWidget");
    auto *pages = child<QStackedWidget>(o.dlg.get(), "stackedWidget");
    const QStringList texts { "Dual Extrusion", "Retraction", "Skirt",        "Cool",
                              "Infill",              "Filament",   "Support",      "Brim",
                              "Raft",                "Fix Horrible", "Black Magick" };
    // The size is compared first because the loop below reads an item for each expected text.
    QCOMPARE(list->count(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(list->item(i)->text(), texts.at(i));
    QCOMPARE(pages->count(), 11);
    QCOMPARE(pages->currentIndex(), 0);
    o.dlg->show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(5)).center());
    QCOMPARE(pages->currentWidget()->objectName(), QString("pageFilament"));
    // Selecting a row from code has to turn the page just as the click did.
    list->setCurrentRow(10);
    QCOMPARE(pages->currentWidget()->objectName(), QString("pageBlackMagick"));
}

void tst_ExpertSettingsForm::languageChangeKeepsTheSideList()
{
    expertSettings e = builtIn();
    Opened o(1, &e);
    auto *label = child<QLabel>(o.dlg.get(), "label_00_1");
    auto *list = child<QListWidget>(o.dlg.get(), "listWidget");
    // Texts are overwritten first, so that the checks can tell what the language change restores:
    // label and title come back, the list entry stays.
    label->setText("changed");
    o.dlg->setWindowTitle("changed");
    list->item(0)->setText("kept");
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the results can be checked at once.
    QApplication::sendEvent(o.dlg.get(), &change);
    QCOMPARE(label->text(), QString("Minimum travel (mm)"));
    QCOMPARE(o.dlg->windowTitle(), QString("Expert config"));
    QCOMPARE(list->item(0)->text(), QString("kept"));
}

void tst_ExpertSettingsForm::frenchDecimalMark()
{
    expertSettings e = builtIn();
    Opened o(1, &e);
    auto *start = child<QDoubleSpinBox>(o.dlg.get(), "doubleSpinBoxStartDistance");
    QCOMPARE(start->text(), QString("3.00"));
    // The main window sets the language's locale after filling the dialog.
    o.dlg->setLocale(QLocale("fr"));
    QCOMPARE(start->text(), QString("3,00"));
    o.dlg->show();
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "2,5");
    o.ok();
    // The comma typed under the French locale is read as the decimal mark, so "2,5" is stored as
    // 2.5.
    QCOMPARE(e.StartDistance, 2.5);
}

VC_FORMS_TEST_MAIN(tst_ExpertSettingsForm)
#include "tst_expertsettingsform.moc"
