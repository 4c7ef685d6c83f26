#include "cglobalsettings.h"
#include "mainwindow.h"

#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

// The main window on a screen smaller than the window's designed size (an
// X server of the test's own with a 1366 x 768 screen, see CMakeLists.txt).
class tst_MainWindowScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
};

void tst_MainWindowScreen::initTestCase()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (screen.width() >= 1375 && screen.height() >= 1008)
        QSKIP("needs a screen smaller than 1375 x 1008 (ctest gives it one)");
}

void tst_MainWindowScreen::windowFitsTheScreen_data()
{
    QTest::addColumn<QRect>("stored"); // empty: no layout file, the first start
    QTest::addColumn<bool>("kept");    // a stored rectangle that fits stays as it is
    QTest::newRow("first start") << QRect() << false;
    QTest::newRow("stored on a larger screen") << QRect(40, 60, 1500, 1100) << false;
    QTest::newRow("stored partly beyond the screen") << QRect(900, 400, 800, 600) << false;
    QTest::newRow("stored within the screen") << QRect(100, 120, 800, 500) << true;
}

void tst_MainWindowScreen::windowFitsTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(bool, kept);
    QFile::remove(MainWindow::layoutFilePath());
    if (!stored.isEmpty()) {
        MainWindow earlier;
        earlier.setGeometry(stored);
        QVERIFY(earlier.saveLayout());
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (kept) {
        QCOMPARE(w.geometry(), stored);
        return;
    }
    QTRY_VERIFY2(area.contains(w.frameGeometry()),
                 qPrintable(QString("window at %1,%2 %3x%4")
                                .arg(w.frameGeometry().x()).arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width()).arg(w.frameGeometry().height())));
    // The status bar, where the print's messages appear, is on the screen.
    QStatusBar *bar = w.statusBar();
    QVERIFY(area.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
    // A stored rectangle that did not fit keeps what of it fits.
    if (!stored.isEmpty())
        QCOMPARE(w.width(), std::min(stored.width(), area.width() - 4));
}

int main(int argc, char **argv)
{
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();
    QApplication app(argc, argv);
    tst_MainWindowScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowscreen.moc"
