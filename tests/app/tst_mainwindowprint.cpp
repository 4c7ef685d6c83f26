#include "cglobalsettings.h"
#include "csettingsform2.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "preferencesettingsform.h"
#include "scene.h"
#include "ui_mainwindow.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using namespace WindowDriver;

// What the window tells about the print: the models it leaves out, the
// filament of each extruder, the profile values in force; against the engine
// program of the build, in the throwaway HOME of run-test.sh.

namespace {

QAction *containerAction(MainWindow &w, const QString &text)
{
    for (QAction *a : w.getContainer()->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Moves the model as the translation popup does, one undoable step.
void moveTo(MainWindow &w, printableObject *obj, double x)
{
    w.getContainer()->selectObject(obj);
    w.getView()->translateModel(x, 'x');
}

// "Preferences...": the machine's maximum height typed in, OK pressed.
bool setMachineHeight(MainWindow &w, int height)
{
    auto set = onModal<preferenceSettingsForm>([height](preferenceSettingsForm *dialog) {
        dialog->findChild<QSpinBox *>("spinBoxMaximumHeight")->setValue(height);
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    w.form()->actionPreferences->trigger();
    return *set && w.getProfile()->getPreferenceSettings()->MachineHeight == height;
}

// "Save G-Code..." to a file; the highest Z the moves in it reach.
double savedMaximumZ(MainWindow &w, const QString &name)
{
    auto chosen = answerFileDialog(home(name));
    w.form()->actionSaveGCode->trigger();
    QFile saved(home(name));
    if (!*chosen || !saved.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression move("^G[01] [^;]*Z(-?[0-9.]+)", QRegularExpression::MultilineOption);
    double top = -1;
    auto it = move.globalMatch(QString::fromUtf8(saved.readAll()));
    while (it.hasNext())
        top = std::max(top, it.next().captured(1).toDouble());
    return top;
}

} // namespace

class tst_MainWindowPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void modelsOffThePlatformAreNamed();
    void modelTallerThanTheMachineIsLeftOut();
    void dualExtrusionFiguresKeptApart();
    void openedProfileShownInTheSettingsPopup();
};

void tst_MainWindowPrint::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(VC_BIN_DIR "/Vellumslice")));
    QVERIFY(writeCube(home("cube.stl"), 20.0f));
    QVERIFY(writeCube(home("tower.stl"), 12.0f));
}

void tst_MainWindowPrint::init()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft",
                "vellumcraftdesktop");
    s.clear();
    s.sync();
    CGlobalSettings().loadGlobalSettings();
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QFile::remove(MainWindow::layoutFilePath());
    QFile::remove(CGlobalSettings::getMachinePath() + "/curPreference");
}

// A model partly off the platform is named with the reason; with nothing
// left to print the window says so and offers no G-code to save or send.
void tst_MainWindowPrint::modelsOffThePlatformAreNamed()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Ui_MainWindow *ui = w.form();
    w.connectionEstablished(true, true, "Connected");
    QLabel *info = w.getContainer()->getInfoLabel();
    QVERIFY(load(w, home("cube.stl")));
    QVERIFY(load(w, home("tower.stl")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QVERIFY2(info->text().startsWith("Printing time: "), qPrintable(info->text()));
    QVERIFY(!info->text().contains("Not printed"));

    const double edge = w.getProfile()->getPreferenceSettings()->MachineWidth / 2.0;
    moveTo(w, w.getScene()->getObjectByInd(1), edge);
    QVERIFY(!w.isGCodeCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QVERIFY2(info->text().startsWith("Printing time: "), qPrintable(info->text()));
    QVERIFY2(info->text().endsWith("\nNot printed, partly off the platform: tower.stl"),
             qPrintable(info->text()));
    QVERIFY(ui->actionSaveGCode->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(ui->actionPrint->isEnabled(), Slow);

    QSignalSpy done(w.getSlicer(), &CSlicer::SliceDone);
    moveTo(w, w.getScene()->getObjectByInd(0), -edge);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), Slow);
    QCOMPARE(done.last().first().toBool(), false);
    QCOMPARE(info->text(), QString("Nothing to print: no model lies wholly on the platform "
                                   "(cube.stl, tower.stl partly off it)."));
    QVERIFY(!ui->actionSaveGCode->isEnabled());
    QVERIFY(!ui->actionPrint->isEnabled());
    // Nothing comes back once the progress bar has gone.
    QTest::qWait(300);
    QVERIFY(!ui->actionSaveGCode->isEnabled());
    QVERIFY(!ui->actionPrint->isEnabled());
    QVERIFY(!QFile::exists(w.getSlicer()->getGCodePath()));
}

// The machine's height set in the Preferences: a model taller than it is left
// out as one off the platform is, whether it came before the change or after,
// and the G-code the engine writes never climbs above it.
void tst_MainWindowPrint::modelTallerThanTheMachineIsLeftOut()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Ui_MainWindow *ui = w.form();
    w.connectionEstablished(true, true, "Connected");
    QLabel *info = w.getContainer()->getInfoLabel();
    const QString named("\nNot printed, taller than the machine's height of 15 mm: cube.stl");

    QVERIFY(setMachineHeight(w, 15));
    QVERIFY(load(w, home("cube.stl")));
    QVERIFY(load(w, home("tower.stl")));
    printableObject *cube = w.getScene()->getObjectByInd(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QVERIFY2(info->text().startsWith("Printing time: ") && info->text().endsWith(named),
             qPrintable(info->text()));
    QVERIFY(!w.getView()->isPrintable(cube));
    QVERIFY(w.getView()->isPrintable(w.getScene()->getObjectByInd(1)));
    const double low = savedMaximumZ(w, "low.gcode");
    QVERIFY2(low > 0 && low <= 15.0, qPrintable(QString::number(low)));

    // Higher: the cube is printed whole.
    QVERIFY(setMachineHeight(w, 25));
    QVERIFY(!w.isGCodeCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QVERIFY2(!info->text().contains("Not printed"), qPrintable(info->text()));
    QVERIFY(w.getView()->isPrintable(cube));
    const double whole = savedMaximumZ(w, "whole.gcode");
    QVERIFY2(whole >= 19.9, qPrintable(QString::number(whole)));

    // Lower again with the cube already there: grey and left out again.
    QVERIFY(setMachineHeight(w, 15));
    QVERIFY(!w.isGCodeCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QVERIFY2(info->text().endsWith(named), qPrintable(info->text()));
    QVERIFY(!w.getView()->isPrintable(cube));
    const double again = savedMaximumZ(w, "again.gcode");
    QVERIFY2(again > 0 && again <= 15.0, qPrintable(QString::number(again)));

    // Nothing else left: nothing to print, nothing to save or send.
    QSignalSpy done(w.getSlicer(), &CSlicer::SliceDone);
    w.getContainer()->selectObject(w.getScene()->getObjectByInd(1));
    w.getView()->deleteModel();
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), Slow);
    QCOMPARE(done.last().first().toBool(), false);
    QCOMPARE(info->text(), "Nothing to print: no model fits the machine." + named);
    QVERIFY(!ui->actionSaveGCode->isEnabled());
    QVERIFY(!ui->actionPrint->isEnabled());
}

// Two models merged for two extruders: the label and the saved G-code's
// header give each extruder's length and weight on their own.
void tst_MainWindowPrint::dualExtrusionFiguresKeptApart()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    preferenceSettings prefs;
    profileWatcher::copyPreferenceStruct(&prefs, w.getProfile()->getPreferenceSettings());
    prefs.ExtruderCount = 2;
    w.getProfileWatcher()->setPreferenceSettings(&prefs);
    w.updateGuiAfterChangePreference();
    QVERIFY(load(w, home("cube.stl")));
    QVERIFY(load(w, home("tower.stl")));
    // The merge as the view makes it, less the two clicks that pick the models.
    printableObject *target = w.getScene()->getObjectByInd(0);
    printableObject *second = w.getScene()->getObjectByInd(1);
    w.getScene()->merge(target, second);
    w.getContainer()->selectObject(second);
    w.getView()->deleteModel();
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(w.getScene()->getObjectByInd(0)->getMeshCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);

    const QString figures = "extruder 1: \\d+\\.\\d\\d meters \\d+\\.\\d\\d grams, "
                            "extruder 2: \\d+\\.\\d\\d meters \\d+\\.\\d\\d grams";
    const QString label = w.getContainer()->getInfoLabel()->text();
    QVERIFY2(QRegularExpression("Filament Info: " + figures + "$").match(label).hasMatch(),
             qPrintable(label));

    auto chosen = answerFileDialog(home("dual.gcode"));
    w.form()->actionSaveGCode->trigger();
    QVERIFY(*chosen);
    QFile saved(home("dual.gcode"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    const QRegularExpression header("^;Filament used: (.*)$",
                                    QRegularExpression::MultilineOption);
    const QString used = header.match(text).captured(1).trimmed();
    QVERIFY2(QRegularExpression("^" + figures + "$").match(used).hasMatch(), qPrintable(used));
}

// "Open profile..." of a profile of 0.2 mm layers, 50 % infill and 205 °C:
// the settings popup shows those, on both of its pages.
void tst_MainWindowPrint::openedProfileShownInTheSettingsPopup()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    profileWatcher *hub = w.getProfileWatcher();
    hub->setLayerHeight(0.2);
    hub->setFillDensity(50);
    hub->setPrintingTemperature(0, 205);
    QVERIFY(QDir().mkpath(home("profiles")));
    auto saved = answerFileDialog(home("profiles/fine"));
    w.form()->actionSaveProfile->trigger();
    QVERIFY(*saved);
    auto reset = answerMessageBox(QMessageBox::Yes);
    w.form()->actionResetProfileToDefaut->trigger();
    QVERIFY(*reset);
    QVERIFY(qAbs(w.getProfile()->getLayerHeight() - 0.2f) > 0.01f);

    auto opened = answerFileDialog(home("profiles/fine.qmpro"));
    w.form()->actionOpenProfile->trigger();
    QVERIFY(*opened);
    QCOMPARE(w.getProfile()->getLayerHeight(), 0.2f);

    QString layerChoice;
    double layerBox = 0, temperature = 0;
    int infill = -1;
    bool fiftyChecked = false;
    auto shown = onModal<CSettingsForm2>([&](CSettingsForm2 *popup) {
        layerChoice = popup->findChild<QComboBox *>("comboBoxLayerThickness")->currentText();
        layerBox = popup->findChild<QDoubleSpinBox *>("doubleSpinBoxLayerThickness")->value();
        temperature = popup->findChild<QDoubleSpinBox *>("doubleSpinBoxTemperature")->value();
        infill = popup->findChild<QSpinBox *>("spinBoxInfil")->value();
        fiftyChecked = popup->findChild<QAbstractButton *>("toolButton50")->isChecked();
        popup->reject();
    });
    QAction *settings = containerAction(w, "Settings");
    QVERIFY(settings);
    settings->trigger();
    QVERIFY(*shown);
    QCOMPARE(layerChoice, QString("0.2"));
    QCOMPARE(layerBox, 0.2);
    QCOMPARE(infill, 50);
    QVERIFY(fiftyChecked);
    QCOMPARE(temperature, 205.0);
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowPrint>(argc, argv, "none.stl");
}

#include "tst_mainwindowprint.moc"
