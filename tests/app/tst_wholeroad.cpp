#include "capplication.h"
#include "cglobalsettings.h"
#include "connectionform.h"
#include "controlform.h"
#include "cprintercontroller.h"
#include "crpccontroller.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "printersimulator.h"
#include "profile.h"
#include "profileloader.h"
#include "profilewatcher.h"
#include "scene.h"
#include "sendfileform.h"
#include "sendfilemainform.h"
#include "settingsrecords.h"
#include "ui_mainwindow.h"
#include "windowdriver.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace WindowDriver;
using TestSupport::PrinterSimulator;

// The whole road in the real window, as one user's session: the model from
// the command line, its slice, a profile edit in the settings popup, the
// layer view, the G-code with its profile, a project saved and reopened, the
// printer simulator reached over the network, the upload and the print, and
// the printer control panel. The engine program of the build, the printer
// simulator and a throwaway HOME (run-test.sh) are real; only the dialogs
// are answered by the test.

namespace {

const char Password[] = "Road-Pw-16";

QAction *containerAction(glWidgetContainer *c, const QString &text)
{
    for (QAction *a : c->findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

double embeddedLayerHeight(const QString &gcode)
{
    const QString extracted = home("extracted.qmpro");
    if (!profileLoader().getProfileFromGCode(gcode, extracted))
        return -1;
    const QString text = QString::fromUtf8(TestSupport::readFile(extracted));
    const QRegularExpressionMatch m
        = QRegularExpression("\\$LayerHeight:\\s*([0-9.]+)").match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -2;
}

} // namespace

class tst_WholeRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theWholeRoad();
};

void tst_WholeRoad::initTestCase()
{
    QVERIFY(
        TestSupport::writeFile(home("cube.stl"), TestSupport::binaryStl(TestSupport::cube(20.0f))));
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(QFile::exists(CGlobalSettings::vellumPath + "/Vellumslice"));
}

void tst_WholeRoad::theWholeRoad()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Ui_MainWindow *ui = w.form();
    glWidgetContainer *c = w.getContainer();
    QSignalSpy sliced(w.getSlicer(), &CSlicer::SliceDone);
    QSignalSpy layerCount(w.getSlicer(), &CSlicer::SetLayerCount);

    // 1. "-o cube.stl": the model comes, the engine slices it, the window
    // shows print time and filament and offers the G-code.
    QTimer::singleShot(100, &w, &MainWindow::openFileOnStart);
    QTRY_COMPARE_WITH_TIMEOUT(w.getScene()->getObjectCount(), 1, Slow);
    QVERIFY(!ui->actionSaveGCode->isEnabled()); // asked for, not sliced yet
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QCOMPARE(sliced.last().first().toBool(), true);
    QVERIFY(ui->actionSaveGCode->isEnabled());
    QVERIFY(!ui->actionPrint->isEnabled()); // no printer yet
    const QString info = c->getInfoLabel()->text();
    QVERIFY2(QRegularExpression("Printing time: .*\\d+ minutes?").match(info).hasMatch(),
             qPrintable(info));
    QVERIFY2(QRegularExpression("Filament Info: [0-9.]+ meters [0-9.]+ grams").match(info).hasMatch(),
             qPrintable(info));
    const int thinLayers = layerCount.last().first().toInt();
    QVERIFY(thinLayers > 50);

    // 2. The layer height in the settings popup: one undo step, a new slice
    // with fewer layers.
    const int steps = w.getUndoStack()->count();
    const double before = w.getProfile()->getLayerHeight();
    const double thicker = before < 0.15 ? 0.2 : 0.1;
    QAction *settings = containerAction(c, "Settings");
    QVERIFY(settings);
    auto edited = onModal<QDialog>([thicker](QDialog *popup) {
        auto *height = popup->findChild<QDoubleSpinBox *>("doubleSpinBoxLayerThickness");
        auto *generate = popup->findChild<QPushButton *>("pushButtonPrint");
        if (!height || !generate) {
            popup->reject();
            return;
        }
        height->setValue(thicker);
        generate->click();
    });
    sliced.clear();
    settings->trigger();
    QVERIFY(*edited);
    QCOMPARE(w.getUndoStack()->count(), steps + 1);
    QCOMPARE(w.getProfile()->getLayerHeight(), float(thicker));
    QVERIFY(!w.isGCodeCurrent());
    QVERIFY(!ui->actionSaveGCode->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);
    QCOMPARE(sliced.last().first().toBool(), true);
    const int layers = layerCount.last().first().toInt();
    QVERIFY2(layers < thinLayers * 3 / 4, qPrintable(QString("%1 %2").arg(layers).arg(thinLayers)));

    // 3. The layer view: the slider runs over the engine's layers.
    QSignalSpy rendered(c, &glWidgetContainer::StopRenderingLayer);
    for (QAction *a : c->getModeMenu()->actions()) {
        if (a->text() == "Layers")
            a->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rendered.isEmpty(), Slow);
    QCOMPARE(rendered.first().first().toBool(), true);
    QSlider *slider = c->getLayerSlider();
    QVERIFY(slider->isVisible());
    QCOMPARE(slider->maximum(), layers);
    QVERIFY(slider->value() > 0);

    // 4. "Save G-Code...": the file carries the profile it was sliced with;
    // "Load profile from G-Code..." takes that profile back.
    const QString gcodeOut = home("road-print");
    StatusMessages messages(w.statusBar());
    auto saved = answerFileDialog(gcodeOut);
    ui->actionSaveGCode->trigger();
    QVERIFY(*saved);
    QVERIFY(QFile::exists(gcodeOut + ".gcode"));
    QCOMPARE(messages.last(), QString("G-Code saved"));
    QCOMPARE(embeddedLayerHeight(gcodeOut + ".gcode"), thicker);
    w.getProfileWatcher()->setLayerHeight(before);
    QCOMPARE(w.getProfile()->getLayerHeight(), float(before));
    auto opened = answerFileDialog(gcodeOut + ".gcode");
    messages.clear();
    ui->actionLoadProfileFromGCode->trigger();
    QVERIFY(*opened);
    QCOMPARE(messages.last(), QString("Profile loaded"));
    QCOMPARE(w.getProfile()->getLayerHeight(), float(thicker));
    QVERIFY(!QFile::exists(CGlobalSettings::getTempPath() + "/temp.qmpro"));

    // 5. A project: saved, the platform cleared with "New", opened again.
    auto projectSaved = answerFileDialog(home("road"));
    messages.clear();
    ui->actionSaveProjectAs->trigger();
    QVERIFY(*projectSaved);
    QCOMPARE(messages.last(), QString("Project: road saved."));
    QVERIFY(QFile::exists(home("road.vcpro")));
    QVERIFY(QFile::exists(home("road/cube.stl")));
    QVERIFY(QFile::exists(home("road/cube.sup")));
    QVERIFY(QFile::exists(home("road/road.qmpro")));
    auto cleared = answerMessageBox(QMessageBox::Yes);
    ui->actionNew->trigger();
    QVERIFY(*cleared);
    QCOMPARE(w.getScene()->getObjectCount(), 0);
    QCOMPARE(w.getUndoStack()->count(), 0);
    QVERIFY(!ui->actionSaveGCode->isEnabled());
    w.getProfileWatcher()->setLayerHeight(before);
    // The changed profile is not saved: opening a project asks first.
    auto reopened = answerFileDialog(home("road.vcpro"));
    QString asked;
    auto discarded = answerMessageBox(QMessageBox::Discard, &asked);
    messages.clear();
    ui->actionOpenProject->trigger();
    QVERIFY(*reopened);
    QVERIFY(*discarded);
    QVERIFY2(asked.startsWith("The platform or the profile has changes that are not saved."),
             qPrintable(asked));
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), Slow);
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(QFileInfo(w.getScene()->getObjectByInd(0)->getFileName()).fileName(),
             QString("cube.stl"));
    QCOMPARE(w.getProfile()->getLayerHeight(), float(thicker)); // the project's profile
    // Said when the load ended; slicing may have spoken since.
    QVERIFY2(messages.shown().contains("Project: road loaded."),
             qPrintable(messages.shown().join(" | ")));
    QCOMPARE(w.projectFileName(), home("road.vcpro"));
    QCOMPARE(w.recentProjectActions().first()->data().toString(), home("road.vcpro"));
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), Slow);

    // 6. The printer simulator over the network, through "Wifi...".
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path(), "--password", Password }),
             qPrintable(sim.errorString()));
    CGlobalSettings::m_bSshConnection = false;
    CGlobalSettings::m_sIP = "127.0.0.1";
    CGlobalSettings::m_iRemoteControlPort = sim.rpcPort();
    CGlobalSettings::m_iSendFilePort = sim.transferPort();
    w.getPrinterController()->setRpcTimeouts(Slow, Slow, Slow);
    QString connectStatus;
    auto connected = onModal<CConnectionForm>([&connectStatus](CConnectionForm *dialog) {
        dialog->findChild<QLineEdit *>("lineEditUID")->setText("user");
        dialog->findChild<QLineEdit *>("lineEditPassword")->setText(Password);
        dialog->findChild<QLineEdit *>("lineEditIP")->setText("127.0.0.1");
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonConnectWifi"),
                          Qt::LeftButton);
        auto *status = dialog->findChild<QLabel *>("labelStatus");
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text() == "Connected" || status->text().startsWith("Disconnected"), Slow);
        connectStatus = status->text();
        dialog->accept();
    });
    ui->actionWifi->trigger();
    QVERIFY(*connected);
    QCOMPARE(connectStatus, QString("Connected"));
    QVERIFY(ui->actionVideo->isEnabled());
    QVERIFY(ui->actionInstallCustomFirmware->isEnabled());
    QVERIFY(!ui->actionCable->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(ui->actionPrint->isEnabled(), Slow);

    // 7. "Send G-Code...": the copy with the profile goes up through the
    // upload dialog; Print starts the printer.
    QSignalSpy printing(w.getPrinterController(), &CPrinterController::StartPrintingResult);
    QString uploadStatus, offered;
    auto uploaded = onModal<CSendFileForm>([&uploadStatus](CSendFileForm *dialog) {
        auto *label = dialog->findChild<QLabel *>("labelStatus");
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonSend"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(label->text() == "Done." || label->text() == "Canceled.", Slow);
        uploadStatus = label->text();
        auto *print = dialog->findChild<QPushButton *>("pushButtonPrint");
        if (print && print->isVisible())
            QTest::mouseClick(print, Qt::LeftButton);
        else
            dialog->close();
    });
    auto sent = onModal<CSendFileMainForm>([&offered](CSendFileMainForm *dialog) {
        offered = dialog->findChild<QLineEdit *>("lineEditOpenFile")->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonSend"), Qt::LeftButton);
    });
    messages.clear();
    ui->actionPrint->trigger(); // returns once the printer has started
    QVERIFY(*sent);
    QVERIFY(*uploaded);
    QCOMPARE(uploadStatus, QString("Done."));
    QCOMPARE(offered, CGlobalSettings::getTempPath() + "/cube.gcode");
    QVERIFY(!QFile::exists(offered)); // the copy goes with the dialog
    QCOMPARE(printing.count(), 1);
    QCOMPARE(printing.first().first().toBool(), true);
    QCOMPARE(messages.last(), QString("Printing started."));
    const QString stored = QDir(storage.path()).filePath("cube.gcode");
    QVERIFY(QFile::exists(stored));
    QCOMPARE(embeddedLayerHeight(stored), thicker);
    // The engine's own output is still there, without a profile.
    QVERIFY(QFile::exists(w.getSlicer()->getGCodePath()));
    QVERIFY(!TestSupport::readFile(w.getSlicer()->getGCodePath())
                 .contains(profileLoader::gcodeProfileMarker));
    // The simulator says it prints.
    CRpcController *rpc = w.getPrinterController()->getRpcController();
    QVERIFY(rpc);
    QSignalSpy progress(rpc, &CRpcController::ResponseGetPrintingProgress);
    rpc->requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QCOMPARE(progress.first().first().toBool(), true);

    // 8. The printer control panel shows the printer's temperature, read
    // through the remote-control requests the window wired to it.
    CControlForm *panel = c->getControlForm();
    auto *temperature = panel->findChild<QLineEdit *>("lineEditTemperature_1");
    QVERIFY(temperature);
    w.controlPanelAction()->trigger();
    QVERIFY(panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!temperature->text().isEmpty(), Slow);
    bool number = false;
    const double celsius = temperature->text().toDouble(&number);
    QVERIFY2(number && celsius > 0, qPrintable(temperature->text()));
    w.controlPanelAction()->trigger();
    QVERIFY(!panel->isVisible());
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_WholeRoad>(argc, argv, "cube.stl");
}

#include "tst_wholeroad.moc"
