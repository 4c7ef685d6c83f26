/*
 * Tests the popup that holds the basic and advanced settings forms on two tabs, both by itself and
 * connected to a hub. createProfile() joins the forms to the hub and to each other and then loads
 * the values; the tests built on it edit through the widgets and compare the profile, the other
 * form and the undo stack. Language and style are static members of CPopupFormBase shared by all
 * popups, so they are reset around each test and must be set before the popup that should use them
 * is built.
 */
#include "advancedsettingsform.h"
#include "basesettingsform.h"
#include "csettingsform.h"
#include "formtesthelpers.h"
#include "formwiring.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QTabWidget>

using FormsTest::child;

namespace {

// The wiring the main window makes when it creates the profile, in its order.
void createProfile(CSettingsForm *popup, profileWatcher *h)
{
    baseSettingsForm *b = popup->getBaseSettingsForm();
    advancedSettingsForm *a = popup->getAdvancedSettingsForm();
    FormsTest::wire(b, h);
    FormsTest::wire(a, h);
    // The forms depend on each other in both directions: the basic form's retraction setting
    // reaches the advanced form, and the advanced form's nozzle size reaches the basic one.
    QObject::connect(b, &baseSettingsForm::enableRetraction, a,
                     &advancedSettingsForm::enableRetractionChanged);
    QObject::connect(a, &advancedSettingsForm::nozzleSize, b, &baseSettingsForm::nozzleSize);

    h->initGUI();
    // These two calls give each form the other's starting value. They follow initGUI() so that
    // they read the loaded values and not whatever the forms held when built.
    a->enableRetractionChanged(b->isEnableRetraction());
    b->nozzleSize(a->getNozzleSize());
}

} // namespace

class tst_CSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_global.reset(new CGlobalSettings); }
    void init();
    void cleanup();

    void builtHiddenOnTheAdvancedTab();
    void builtQuietlyOnABodyUnderTheTitle();
    void startUpWiringRecordsNothing();
    void retractionBoxDrivesTheAdvancedRows();
    void nozzleEditSnapsTheShell();
    void basicFormKeepsItsDecimalPoint();
    void customStyle_data();
    void customStyle();
    void languageChangeKeepsTheCaption();

private:
    std::unique_ptr<CGlobalSettings> m_global;
};

void tst_CSettingsForm::init()
{
    FormsTest::clearSettingsFolder();
    CPopupFormBase::m_sLang.clear();
    CPopupFormBase::m_bUsingStyle = true;
}

void tst_CSettingsForm::cleanup()
{
    // A failed check returns from the test at once, so a reset at the end of a test body would be
    // skipped. cleanup() runs even then.
    CPopupFormBase::m_sLang.clear();
    CPopupFormBase::m_bUsingStyle = true;
}

void tst_CSettingsForm::builtHiddenOnTheAdvancedTab()
{
    // Declared before the popup, so the popup is destroyed first and the container never tries to
    // delete a child that lives on the stack.
    QWidget container;
    CSettingsForm popup(&container);
    // Showing a parent also shows its child widgets unless they were explicitly hidden, so the
    // popup must stay out of sight even now.
    container.show();
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.windowTitle(), QString("Settings"));
    QCOMPARE(popup.titleBar()->titleText(), QString("Settings"));
    auto *tabs = child<QTabWidget>(&popup, "tabWidgetSettings");
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(tabs->tabText(0), QString("Basic"));
    QCOMPARE(tabs->tabText(1), QString("Advanced"));
    QCOMPARE(popup.getBaseSettingsForm()->parentWidget(),
             child<QWidget>(&popup, "scrollAreaWidgetContents"));
    QCOMPARE(popup.getAdvancedSettingsForm()->parentWidget(),
             child<QWidget>(&popup, "scrollAreaWidgetContents_2"));
    QCOMPARE(popup.getBaseSettingsForm()->objectName(), QString("baseSettingsWidgets"));
    QCOMPARE(popup.getAdvancedSettingsForm()->objectName(), QString("advancedSettingsWidget"));
    QCOMPARE(child<QScrollArea>(&popup, "scrollArea")->widget(),
             child<QWidget>(&popup, "scrollAreaWidgetContents"));
}

void tst_CSettingsForm::builtQuietlyOnABodyUnderTheTitle()
{
    // Has to exist before the popup is built, since the warnings of interest are those raised
    // during construction.
    FormsTest::WarningRecorder recorder;
    QWidget container;
    CSettingsForm popup(&container);
    QCOMPARE(recorder.warnings, QStringList());
    FormsTest::checkPopupBody(&popup, "SettingsForm", QSize(343, 536),
                              child<QTabWidget>(&popup, "tabWidgetSettings"));
}

void tst_CSettingsForm::startUpWiringRecordsNothing()
{
    FormsTest::Hub hub;
    CSettingsForm popup(nullptr);
    createProfile(&popup, hub.hub.get());
    // Loading the profile sets many widgets, and none of that may end up as a step the user could
    // undo.
    QCOMPARE(hub.stack->count(), 0);
    QCOMPARE(popup.getBaseSettingsForm()->getLayerHeight(), 0.1);
    QCOMPARE(popup.getAdvancedSettingsForm()->getNozzleSize(), 0.5);
    // Built-in profile: retraction on, one extruder.
    advancedSettingsForm *a = popup.getAdvancedSettingsForm();
    // isHidden() is used because the popup is never shown here: isVisible() would be false for
    // every row, whatever the wiring did.
    QVERIFY(!child<QWidget>(a, "doubleSpinBoxRetractionSpeed")->isHidden());
    QVERIFY(child<QWidget>(a, "doubleSpinBoxRetractionDualAmount")->isHidden());
    QVERIFY(child<QWidget>(a, "doubleSpinBoxDualExtrusion")->isHidden());
}

void tst_CSettingsForm::retractionBoxDrivesTheAdvancedRows()
{
    FormsTest::Hub hub;
    CSettingsForm popup(nullptr);
    createProfile(&popup, hub.hub.get());
    popup.show();
    // The popup opens on the advanced tab, so the basic page is brought forward before its box is
    // given focus.
    child<QTabWidget>(&popup, "tabWidgetSettings")->setCurrentIndex(0);
    auto *box = child<QCheckBox>(popup.getBaseSettingsForm(), "checkBoxEnableRetraction");
    auto *distance =
        child<QWidget>(popup.getAdvancedSettingsForm(), "doubleSpinBoxRetractionDistance");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(hub.prof->getBaseSettings()->enableRetraction, 0);
    QCOMPARE(hub.stack->count(), 1);
    // The advanced page is now behind the other tab, where isVisible() would be false anyway;
    // isHidden() tells whether the row itself was hidden.
    QVERIFY(distance->isHidden());
    // Undo and redo must move the box and the row on the other form together, not just the profile
    // value.
    hub.stack->undo();
    QVERIFY(box->isChecked());
    QVERIFY(!distance->isHidden());
    hub.stack->redo();
    QVERIFY(!box->isChecked());
    QVERIFY(distance->isHidden());
}

void tst_CSettingsForm::nozzleEditSnapsTheShell()
{
    FormsTest::Hub hub;
    CSettingsForm popup(nullptr);
    createProfile(&popup, hub.hub.get());
    popup.show();
    auto *nozzle = child<QDoubleSpinBox>(popup.getAdvancedSettingsForm(), "doubleSpinBoxNozzleSize");
    nozzle->setFocus();
    // Typing then replaces the value shown, 0.5, instead of adding digits to it; Return commits
    // the entry.
    nozzle->selectAll();
    QTest::keyClicks(nozzle, "0.4");
    QTest::keyClick(nozzle, Qt::Key_Return);
    QCOMPARE(hub.prof->getAdvancedSettings()->NozzleSize, 0.4);
    // The shell follows the nozzle: 0.4 typed gives 0.8, two nozzle widths. The single edit
    // changes two profile fields and leaves two entries on the stack.
    QCOMPARE(hub.prof->getBaseSettings()->ShellThickness, 0.8);
    QCOMPARE(popup.getBaseSettingsForm()->getShellThickness(), 0.8);
    QCOMPARE(hub.stack->count(), 2);
}

void tst_CSettingsForm::basicFormKeepsItsDecimalPoint()
{
    CPopupFormBase::m_sLang = "fr";
    FormsTest::Hub hub;
    CSettingsForm popup(nullptr);
    createProfile(&popup, hub.hub.get());
    QCOMPARE(popup.locale().language(), QLocale::French);
    // French writes a decimal comma, so "0.10" shows that the box doesn't follow the popup's
    // locale. The advanced form's box is held to the same rule below.
    QCOMPARE(child<QDoubleSpinBox>(popup.getBaseSettingsForm(), "doubleSpinBoxLayerHeight")->text(),
             QString("0.10"));
    QCOMPARE(child<QDoubleSpinBox>(popup.getAdvancedSettingsForm(), "doubleSpinBoxNozzleSize")
                 ->text(),
             QString("0.5"));

    // With no language set, a new popup falls back to the default locale.
    CPopupFormBase::m_sLang.clear();
    CSettingsForm english(nullptr);
    QCOMPARE(english.locale(), QLocale());
}

void tst_CSettingsForm::customStyle_data()
{
    QTest::addColumn<bool>("styled");
    QTest::newRow("styled") << true;
    QTest::newRow("plain") << false;
}

void tst_CSettingsForm::customStyle()
{
    QFETCH(bool, styled);
    CPopupFormBase::m_bUsingStyle = styled;
    CSettingsForm popup(nullptr);
    auto *basic = child<QWidget>(&popup, "scrollAreaWidgetContents");
    auto *advanced = child<QWidget>(&popup, "scrollAreaWidgetContents_2");
    // Taken before setCustomStyle(), as the colour that must survive when styling is off. Filling
    // the background is expected in both cases; only the colour depends on the switch.
    const QColor before = basic->palette().color(QPalette::Window);
    popup.setCustomStyle();
    for (QWidget *w : { basic, advanced }) {
        QVERIFY(w->autoFillBackground());
        QCOMPARE(w->palette().color(QPalette::Window), styled ? QColor(241, 241, 241) : before);
    }
}

void tst_CSettingsForm::languageChangeKeepsTheCaption()
{
    CSettingsForm popup(nullptr);
    auto *tabs = child<QTabWidget>(&popup, "tabWidgetSettings");
    auto *body = child<QWidget>(&popup, "SettingsFormBody");
    // Both texts are spoiled first, because otherwise the checks below would pass even if the
    // event were ignored.
    tabs->setTabText(0, "x");
    body->setWindowTitle("x");
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the new texts can be checked without running the event
    // loop.
    QApplication::sendEvent(&popup, &change);
    QCOMPARE(tabs->tabText(0), QString("Basic"));
    // The generated form's own title goes to the body it is built on.
    QCOMPARE(body->windowTitle(), QString("SettingsForm"));
    // The popup's own caption must not pick up the body's title, "SettingsForm", when the texts
    // are set again.
    QCOMPARE(popup.windowTitle(), QString("Settings"));
    QCOMPARE(popup.titleBar()->titleText(), QString("Settings"));
}

VC_FORMS_TEST_MAIN(tst_CSettingsForm)
#include "tst_csettingsform.moc"
