/*
 * Checks how the preferences dialog moves values between a preferenceSettings record and its
 * widgets. A test fills a record, hands its address to setSettings, edits widgets found by object
 * name, and calls getPreferencesettings, which writes the widgets' values into that same record
 * and returns it. The record must therefore outlive the dialog's use of it. The printer address
 * and the language lists are static in CGlobalSettings instead, so they are shared by the whole
 * run.
 */
#include "cglobalsettings.h"
#include "preferenceloader.h"
#include "preferencesettingsform.h"
#include "vcresources.h"
#include "widgetfixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

// Drives the real dialog on a record as the main window does: fill, edit,
// end with OK or Cancel, read back.
namespace {

// Tests start from the loader's defaults and set just the fields they are about. Some expected
// numbers rest on these defaults, such as the platform depth of 205 and the second extruder's X
// offset of -21.6.
preferenceSettings defaults()
{
    preferenceSettings p;
    preferenceLoader().loadDefaultPreferenceSettings(&p);
    return p;
}

// Callers use the result unchecked, because a missing widget ends the whole run through qFatal. A
// widget that has the name but another class counts as missing too, so T must fit the form.
template<typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

// Picks a colour in the colour dialog the next button press opens.
void answerColorDialog(const QColor &color)
{
    // Call this before the click: the click blocks in the colour dialog's event loop, and the
    // queued timer fires in there. The colour is captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, [color] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with the suffix _data
// supplies the rows for the slot it is named after. initTestCase runs once at the start, init
// before each row.
class tst_PreferenceSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void mouseCodesShown_data();
    void mouseCodesShown();
    void mouseCodeChosen_data();
    void mouseCodeChosen();
    void impossibleMouseBindingRefused();
    void platformWidthLimitsHeadAndOffsets();
    void language_data();
    void language();
    void endingKeepsOrApplies_data();
    void endingKeepsOrApplies();
    void extruderCount_data();
    void extruderCount();
    void sideListAndDefaults();
    void addressField_data();
    void addressField();
    void catalogue_data();
    void catalogue();
    void languageListWhole_data();
    void languageListWhole();

private:
    CGlobalSettings *m_global = nullptr;
};

void tst_PreferenceSettingsForm::initTestCase()
{
    m_global = new CGlobalSettings(this);
    // Two catalogues available, as the translation folder would list them.
    CGlobalSettings::m_sLanguageShortName = QStringList { "fr", "de", "en" };
    // Codes and names pair by index, so both lists must keep the same length and order. The order
    // matters to endingKeepsOrApplies as well, which picks entry 1 of the language box and expects
    // "fr".
    CGlobalSettings::m_sLanguageName = QStringList { "français", "Deutsch", "American English" };
}

void tst_PreferenceSettingsForm::init()
{
    // An accepted dialog can change this static address, as the OK row of endingKeepsOrApplies
    // does. Setting it again before each row keeps that change out of addressField, which expects
    // this value at the start.
    CGlobalSettings::m_sIP = QStringLiteral("10.1.2.3");
}

// Stored code of one row as the two boxes show it, and as OK writes it back.
void tst_PreferenceSettingsForm::mouseCodesShown_data()
{
    // In a code the low hex digit is the button (1 left, 2 right, 4 middle, 8 wheel) and the high
    // digit the modifier (1 none, 2 shift, 4 ctrl, 8 alt). So 24 is 0x18, the wheel with no
    // modifier, and 17 is 0x11, the left button with none. A code without a high digit is shown as
    // "-" and written back with the digit 1, which turns 1 into 17.
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<int>("written");
    QTest::newRow("wheel on zoom") << "Zoom" << 24 << "Mouse wheel" << "-" << 24;
    QTest::newRow("left, none") << "PanScene" << 17 << "Left button" << "-" << 17;
    QTest::newRow("no modifier bits") << "PanScene" << 1 << "Left button" << "-" << 17;
    QTest::newRow("right with ctrl") << "RotScene" << 0x42 << "Right button" << "ctrl" << 0x42;
    // 3 holds both 1 (left) and 2 (right); the right button wins, and the absent modifier is
    // written as 1, giving 0x12.
    QTest::newRow("two button bits take the higher") << "DragObj" << 3 << "Right button" << "-"
                                                     << 0x12;
    QTest::newRow("middle with alt") << "ScaleObj" << 0x84 << "Middle button" << "alt" << 0x84;
    // 0x21 is shift with the left button. The zoom row shows the wheel whatever button is stored
    // but keeps the modifier, so 0x28 is written.
    QTest::newRow("zoom row always wheel") << "Zoom" << 0x21 << "Mouse wheel" << "shift" << 0x28;
}

void tst_PreferenceSettingsForm::mouseCodesShown()
{
    QFETCH(QString, row);
    QFETCH(int, stored);
    QFETCH(QString, button);
    QFETCH(QString, modifier);
    QFETCH(int, written);

    preferenceSettings p = defaults();
    // A pointer to member lets one test body set and read whichever field belongs to the row.
    // Names not listed fall through to MouseObjScale, so data for a further row needs its own arm
    // here.
    int preferenceSettings::*field = row == "Zoom" ? &preferenceSettings::MouseZoom
        : row == "PanScene"                        ? &preferenceSettings::MousePan
        : row == "RotScene"                        ? &preferenceSettings::MouseRotate
        : row == "DragObj"                         ? &preferenceSettings::MouseObjDrag
                                                   : &preferenceSettings::MouseObjScale;
    p.*field = stored;
    preferenceSettingsForm form(true);
    form.setSettings(&p);
    QCOMPARE(child<QComboBox>(&form, qPrintable("comboBoxMouse_" + row))->currentText(), button);
    QCOMPARE(child<QComboBox>(&form, qPrintable("comboBoxKey_" + row))->currentText(), modifier);
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.getPreferencesettings()->*field, written);
}

void tst_PreferenceSettingsForm::mouseCodeChosen_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<int>("code");
    QTest::newRow("middle and shift") << "PanScene" << "Middle button" << "shift" << 36;
    QTest::newRow("wheel and none") << "Zoom" << "Mouse wheel" << "-" << 24;
    QTest::newRow("left and alt") << "RotObj" << "Left button" << "alt" << 0x81;
}

void tst_PreferenceSettingsForm::mouseCodeChosen()
{
    QFETCH(QString, row);
    QFETCH(QString, button);
    QFETCH(QString, modifier);
    QFETCH(int, code);

    preferenceSettings p = defaults();
    p.MouseZoom = 0x48; // wheel with ctrl, so that choosing "-" is a change
    preferenceSettingsForm form(false);
    form.setSettings(&p);
    QComboBox *b = child<QComboBox>(&form, qPrintable("comboBoxMouse_" + row));
    QComboBox *m = child<QComboBox>(&form, qPrintable("comboBoxKey_" + row));
    // findText returns -1 for a text the box does not offer, which would clear the choice, so the
    // texts in the data must match the entries exactly.
    b->setCurrentIndex(b->findText(button));
    m->setCurrentIndex(m->findText(modifier));
    // Called for its effect on p, without an accept before it: reading back writes the boxes into
    // the record whether or not the dialog has ended.
    form.getPreferencesettings();
    const int got = row == "PanScene" ? p.MousePan : row == "Zoom" ? p.MouseZoom : p.MouseObjRot;
    QCOMPARE(got, code);
}

// A stored wheel binding on a row that offers no wheel leaves that row
// without a button: OK is refused until one is chosen, and reading the
// record back never builds a code from the missing choice.
void tst_PreferenceSettingsForm::impossibleMouseBindingRefused()
{
    preferenceSettings p = defaults();
    p.MousePan = 0x28; // wheel with shift
    preferenceSettingsForm form(true);
    form.setSettings(&p);

    QComboBox *pan = child<QComboBox>(&form, "comboBoxMouse_PanScene");
    // The pan box has no wheel entry to select, so it stands at -1, which is what marks the
    // binding as incomplete.
    QCOMPARE(pan->currentIndex(), -1);
    QVERIFY(!form.isMouseBindingComplete());
    QVERIFY(!form.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)
                     ->isEnabled());
    QVERIFY(!child<QLabel>(&form, "labelMouseIncomplete")->isHidden());

    // Leaves the mouse page first, so that the checks below show the refused accept bringing the
    // user back to it.
    child<QTabWidget>(&form, "tabWidget")->setCurrentIndex(1);
    form.accept();
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(child<QTabWidget>(&form, "tabWidget")->currentIndex(), 0); // shows the mouse page
    QCOMPARE(child<QListWidget>(&form, "listWidget")->currentRow(), 1);
    QCOMPARE(form.getPreferencesettings()->MousePan, 0x28); // kept, not shifted by -1

    // Entry 2 is the middle button. Its digit 4 joins the shift still shown from the stored 0x28,
    // so 0x24 is written below.
    pan->setCurrentIndex(2);
    QVERIFY(form.isMouseBindingComplete());
    QVERIFY(child<QLabel>(&form, "labelMouseIncomplete")->isHidden());
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.getPreferencesettings()->MousePan, 0x24);
}

void tst_PreferenceSettingsForm::platformWidthLimitsHeadAndOffsets()
{
    preferenceSettings p = defaults();
    p.HeadSizeXmax = 120.f;
    p.HeadSizeYmax = 230.f; // beyond the stored depth of 205
    preferenceSettingsForm form(true);
    form.setSettings(&p);

    auto *xmax = child<QDoubleSpinBox>(&form, "dSpinBoxHeadSizeXmax");
    auto *xmin = child<QDoubleSpinBox>(&form, "dSpinBoxHeadSizeXmin");
    auto *x2 = child<QDoubleSpinBox>(&form, "doubleSpinBoxOffset_X2");
    auto *x4 = child<QDoubleSpinBox>(&form, "doubleSpinBoxOffset_X4");
    auto *y3 = child<QDoubleSpinBox>(&form, "doubleSpinBoxOffset_Y3");
    QCOMPARE(xmax->value(), 120.0);
    // Offsets may reach half the platform width to either side: 205 / 2 = 102.5. The head size may
    // use the full width or depth, which is why the stored 230 is shown as 205.
    QCOMPARE(x2->minimum(), -102.5);
    QCOMPARE(x2->maximum(), 102.5);
    QCOMPARE(child<QDoubleSpinBox>(&form, "dSpinBoxHeadSizeYmax")->value(), 205.0);

    // Narrowing the platform moves the limits at once. The head limit drops to 100 and pulls the
    // value 120 down with it; the offset limits drop to 50 either way, and -21.6 still fits, so it
    // stays.
    child<QSpinBox>(&form, "spinBoxMaximumWidth")->setValue(100);
    QCOMPARE(xmax->maximum(), 100.0);
    QCOMPARE(xmin->maximum(), 100.0);
    QCOMPARE(xmax->value(), 100.0);
    QCOMPARE(x2->minimum(), -50.0);
    QCOMPARE(x4->maximum(), 50.0);
    QCOMPARE(x2->value(), -21.6);
    QCOMPARE(y3->maximum(), 102.5); // depth unchanged

    // The limited values are what reach the record, so the depth-side head size is stored as 205
    // and the original 230 is gone.
    form.getPreferencesettings();
    QCOMPARE(p.MachineWidth, 100);
    QCOMPARE(p.HeadSizeXmax, 100.f);
    QCOMPARE(p.HeadSizeYmax, 205.f);
    // The record's offsets start with the second extruder: the box named X2 belongs to index 0.
    QCOMPARE(p.ExtruderOffset_X[0], -21.6f);
}

void tst_PreferenceSettingsForm::language_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    // A code not found in m_sLanguageShortName, compared with case, shows the system entry, and OK
    // then stores "sys" in its place.
    QTest::newRow("system") << "sys" << "System Language" << "sys";
    QTest::newRow("unknown code") << "xx" << "System Language" << "sys";
    QTest::newRow("case matters") << "DE" << "System Language" << "sys";
    QTest::newRow("available") << "de" << "Deutsch" << "de";
}

void tst_PreferenceSettingsForm::language()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    preferenceSettings p = defaults();
    p.Language = stored;
    preferenceSettingsForm form(true);
    form.setSettings(&p);
    QCOMPARE(child<QComboBox>(&form, "comboBoxLang")->currentText(), shown);
    form.accept();
    // Holds for "xx" too, although its record becomes "sys": replacing an unknown code does not
    // count as a language change.
    QVERIFY(!form.isLanguageChanged());
    QCOMPARE(form.getPreferencesettings()->Language, written);
}

// Cancel leaves the record, the printer address and the restart flags as
// they were; OK applies every edit, the colour chosen included.
void tst_PreferenceSettingsForm::endingKeepsOrApplies_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void tst_PreferenceSettingsForm::endingKeepsOrApplies()
{
    QFETCH(bool, ok);
    preferenceSettings p = defaults();
    const preferenceSettings before = p;
    const QColor picked(10, 200, 30);

    // On the heap so that it can be deleted before the record is compared, which brings the
    // dialog's destruction into the Cancel check.
    auto *form = new preferenceSettingsForm(true);
    form->setSettings(&p);
    child<QSpinBox>(form, "spinBoxMaximumWidth")->setValue(150);
    child<QComboBox>(form, "comboBoxLang")->setCurrentIndex(1);
    child<QCheckBox>(form, "checkBoxDotDecimal")->setChecked(true);
    // The answer has to be queued before the click that opens the colour dialog.
    answerColorDialog(picked);
    QTest::mouseClick(child<QPushButton>(form, "pushButtonColor1_5"), Qt::LeftButton);
    child<QTabWidget>(form, "tabWidget")->setCurrentIndex(2);
    // Default fills the field with the default address; the shared address is compared at the end,
    // where it must have changed for OK alone.
    QTest::mouseClick(child<QPushButton>(form, "pushButtonDefaultComm"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(form, "lineEditIP")->text(), QString("192.168.1.1"));

    // Nothing reaches the record while the dialog runs.
    QVERIFY(p == before);

    // Clicking the box's own button, not calling accept or reject, also tests how the buttons are
    // connected.
    QPushButton *button = form->findChild<QDialogButtonBox *>("buttonBox")
                                  ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(form->result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    // The edits were made in both rows, so these flags tell whether an edit was accepted, not
    // merely made.
    QCOMPARE(form->isLanguageChanged(), ok);
    QCOMPARE(form->isDecimalMarkChanged(), ok);
    if (ok) {
        form->getPreferencesettings();
        QCOMPARE(p.MachineWidth, 150);
        QCOMPARE(p.Language, QString("fr"));
        QCOMPARE(p.UsingDotDecimalMark, true);
        QCOMPARE(p.ModelColor[2], picked); // the support colour is the third model colour
        QCOMPARE(p.ModelColor[0], before.ModelColor[0]);
    }
    delete form;
    if (!ok)
        QVERIFY(p == before);
    QCOMPARE(CGlobalSettings::m_sIP, QString(ok ? "192.168.1.1" : "10.1.2.3"));
}

void tst_PreferenceSettingsForm::extruderCount_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("maximum");
    // The maximum is normally 2, but a record that already holds more raises it to its own count,
    // up to 4. So 3 gives a maximum of 3, while 6 is cut to 4 in both value and maximum.
    QTest::newRow("one") << 1 << 1 << 2;
    QTest::newRow("two") << 2 << 2 << 2;
    QTest::newRow("three kept") << 3 << 3 << 3;
    QTest::newRow("four kept") << 4 << 4 << 4;
    QTest::newRow("above four") << 6 << 4 << 4;
}

void tst_PreferenceSettingsForm::extruderCount()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, maximum);
    preferenceSettings p = defaults();
    p.ExtruderCount = stored;
    preferenceSettingsForm form(true);
    form.setSettings(&p);
    auto *count = child<QSpinBox>(&form, "spinBoxExtruderCount");
    QCOMPARE(count->value(), shown);
    QCOMPARE(count->maximum(), maximum);
    // isHidden is used because the form is never shown here: isVisible would be false for all of
    // its widgets. The widgets checked stand for the second, third and fourth extruder, which
    // appear as the count reaches 2, 3 and 4.
    QCOMPARE(child<QWidget>(&form, "doubleSpinBoxOffset_X2")->isHidden(), shown < 2);
    QCOMPARE(child<QWidget>(&form, "label_3_2")->isHidden(), shown < 2);
    QCOMPARE(child<QWidget>(&form, "pushButtonColor1_3")->isHidden(), shown < 3);
    QCOMPARE(child<QWidget>(&form, "label_8")->isHidden(), shown < 4);
    form.accept();
    QCOMPARE(form.getPreferencesettings()->ExtruderCount, shown);

    if (stored == 1) {
        // The form must grow when the second extruder's widgets appear, so its height is taken
        // while they are still hidden.
        const int oneHigh = form.height();
        count->setValue(2);
        QVERIFY(!child<QWidget>(&form, "doubleSpinBoxOffset_Y2")->isHidden());
        QVERIFY(form.height() > oneHigh);
        count->setValue(3);
        QCOMPARE(count->value(), 2); // a user picks at most two
    }
}

// The side list follows the tab, its rows choose the page, and each
// Default button resets only the page on show.
void tst_PreferenceSettingsForm::sideListAndDefaults()
{
    // These values differ from the defaults, so a reset shows, and so does a reset of a page that
    // should have been left alone.
    preferenceSettings p = defaults();
    p.MousePan = 0x84;
    p.MouseZoom = 0x28;
    p.UsingStyle = false;
    p.MachineDepth = 300;
    p.CostKg = 25.f;
    preferenceSettingsForm form(true);
    form.setSettings(&p);
    auto *list = child<QListWidget>(&form, "listWidget");
    auto *tabs = child<QTabWidget>(&form, "tabWidget");
    // Reads the list afresh at each call, since changing the tab replaces its entries.
    auto entries = [list] {
        QStringList e;
        for (int i = 0; i < list->count(); ++i)
            e << list->item(i)->text();
        return e;
    };
    QCOMPARE(entries(), QStringList({ "Base", "Mouse control", "Colours" }));

    QTest::mouseClick(child<QPushButton>(&form, "pushButtonDefaultGUI"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>(&form, "checkBoxUseStyle")->isChecked()); // "Base": nothing

    list->setCurrentRow(1);
    QCOMPARE(child<QStackedWidget>(&form, "stackedWidget_2")->currentIndex(), 1);
    // Now the mouse page is on show, so this click resets the bindings; the codes at the end prove
    // it, and UsingStyle, which belongs to another page, must still be false.
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonDefaultGUI"), Qt::LeftButton);

    tabs->setCurrentIndex(1);
    QCOMPARE(entries(), QStringList({ "Machine", "Printer head size", "Extruder offset",
                                      "Filament" }));
    // A tab change puts the list back on its first row and shows that row's page.
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(child<QStackedWidget>(&form, "stackedWidget_3")->currentIndex(), 0);
    list->setCurrentRow(3);
    QCOMPARE(child<QStackedWidget>(&form, "stackedWidget_3")->currentIndex(), 3);
    QTest::mouseClick(child<QPushButton>(&form, "pushButtonDefaultMacine"), Qt::LeftButton);
    QCOMPARE(child<QDoubleSpinBox>(&form, "doubleSpinBoxCostKg")->value(), 0.0);
    QCOMPARE(child<QSpinBox>(&form, "spinBoxMaximumDepth")->value(), 300); // other page

    tabs->setCurrentIndex(2);
    QCOMPARE(entries(), QStringList({ "WIFI" }));
    // On this tab row and page numbers differ: the single entry, row 0, belongs to page 1 of its
    // stack.
    QCOMPARE(child<QStackedWidget>(&form, "stackedWidget")->currentIndex(), 1);

    form.accept();
    form.getPreferencesettings();
    // Default codes in the two-digit form: 17 is 0x11, left with no modifier; 18 is 0x12, right
    // with none; 24 is 0x18, the wheel with none. Pan came from 0x84 and zoom from 0x28.
    QCOMPARE(p.MousePan, 17);
    QCOMPARE(p.MouseRotate, 18);
    QCOMPARE(p.MouseZoom, 24);
    QCOMPARE(p.MouseObjDrag, 17);
    QCOMPARE(p.MouseObjRot, 17);
    QCOMPARE(p.MouseObjScale, 17);
    QCOMPARE(p.CostKg, 0.f);
    QCOMPARE(p.MachineDepth, 300);
    QCOMPARE(p.UsingStyle, false);
}

void tst_PreferenceSettingsForm::addressField_data()
{
    // A key that would make the text invalid is dropped and typing goes on with the next one. In
    // the second row the 6 is refused because 256 is above 255, leaving 25. In the third the extra
    // dot is refused and the 5 joins the 4 as 45. In the last, the 1 after a leading 0 is refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("address") << "10.0.0.7" << "10.0.0.7";
    QTest::newRow("number above 255") << "10.0.0.256" << "10.0.0.25";
    QTest::newRow("fourth dot") << "1.2.3.4.5" << "1.2.3.45";
    QTest::newRow("leading zero") << "01.2.3.4" << "0.2.3.4";
}

void tst_PreferenceSettingsForm::addressField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    preferenceSettingsForm form(true);
    QLineEdit *ip = child<QLineEdit>(&form, "lineEditIP");
    // The field is filled when the form is built, with no setSettings call, from the address that
    // init put into CGlobalSettings.
    QCOMPARE(ip->text(), QString("10.1.2.3"));
    ip->clear();
    // Typed key by key because setText would bypass the validation under test.
    QTest::keyClicks(ip, typed);
    QCOMPARE(ip->text(), kept);
}

// The built catalogues, as the application finds them beside it and as they
// are embedded, translate the dialog; texts of the form follow a language
// change at once, list entries the dialog added keep the language they got.
void tst_PreferenceSettingsForm::catalogue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("firstPage");
    // VC_BIN_DIR must expand to a string literal, as it is joined to the path by literal
    // concatenation.
    const QString folder = VC_BIN_DIR "/usr/share/vellumcraftdesktop/translations/";
    QTest::newRow("French beside the program")
        << folder + "vellumcraftdesktop_fr.qm" << "Préférences" << "Interface"
        << "Base";
    QTest::newRow("French embedded") << ":/lang/fr" << "Préférences" << "Interface"
                                     << "Base";
    QTest::newRow("German embedded") << ":/lang/de" << "Voreinstellungen" << "Oberfläche"
                                     << "Grundlagen";
}

void tst_PreferenceSettingsForm::catalogue()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, tab);
    QFETCH(QString, firstPage);
    // Paths that begin with ":/" are looked up in the compiled-in resources, which must be
    // registered before the load.
    vcInitResources();
    QTranslator translator;
    QVERIFY2(translator.load(path), qPrintable(path));

    // Built before the translator is installed, to show what a running dialog picks up; the second
    // form is built under the translator and gets its list entries translated.
    preferenceSettingsForm before(true);
    QApplication::installTranslator(&translator);
    // The language change reaches the form as a posted event, and no event loop runs here, so it
    // is delivered by hand before the title is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(before.windowTitle(), title);
    QCOMPARE(child<QTabWidget>(&before, "tabWidget")->tabText(0), tab);
    QCOMPARE(child<QListWidget>(&before, "listWidget")->item(0)->text(), QString("Base"));

    preferenceSettingsForm after(true);
    QCOMPARE(child<QListWidget>(&after, "listWidget")->item(0)->text(), firstPage);
    // Removing the translator triggers another language change, and the open form must go back to
    // its source texts.
    QApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(before.windowTitle(), QString("Preferences"));
}

// Every language reads whole in the open list, in each language of the
// window and with the style the main window gives it.
void tst_PreferenceSettingsForm::languageListWhole_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("English") << QString();
    QTest::newRow("French") << ":/lang/fr";
    QTest::newRow("German") << ":/lang/de";
}

void tst_PreferenceSettingsForm::languageListWhole()
{
    QFETCH(QString, catalogue);
    // Declared before the form, so the language and style are in place while the form is built,
    // and the form is destroyed first.
    const TestSupport::WindowLanguageAndStyle dressed(catalogue);
    QVERIFY(dressed.ready());

    preferenceSettings p = defaults();
    preferenceSettingsForm form(true);
    form.setSettings(&p);
    // The form is shown and exposed first, so that the list opens from a real window.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList cut
        = TestSupport::entriesCutInOpenList(child<QComboBox>(&form, "comboBoxLang"));
    // The list names the entries that do not fit, so a failure tells which languages are cut.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, as that is when the platform plugin is chosen; the
    // tests then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_PreferenceSettingsForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferencesettingsform.moc"
