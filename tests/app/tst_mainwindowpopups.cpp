#include "cglobalsettings.h"
#include "csettingsform2.h"
#include "cslicer.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "filefixtures.h"
#include "printableobject.h"
#include "scene.h"
#include "windowdriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

// Popups and dialogs of the main window driven through the X server (one of
// the test's own, see CMakeLists.txt) with xdotool, as a user drives them.
using TestSupport::operator+;

namespace {

constexpr int kReact = 20000;

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool click(QWidget *w, QPoint local)
{
    const QPoint g = w->mapToGlobal(local);
    return xdotool({ "mousemove", QString::number(g.x()), QString::number(g.y()), "click", "1" });
}

bool clickCentre(QWidget *w)
{
    return click(w, w->rect().center());
}

QWidget *buttonOf(QToolBar *bar, const QString &text)
{
    for (QAction *a : bar->actions())
        if (a->text() == text)
            return bar->widgetForAction(a);
    return nullptr;
}

// Where the X server has a window: its top-left corner on the screen.
QPoint serverPosition(QWidget *window)
{
    QProcess p;
    p.start("xdotool", { "getwindowgeometry", "--shell", QString::number(window->winId()) });
    p.waitForFinished();
    int x = -1, y = -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    return { x, y };
}

} // namespace

class tst_MainWindowPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shortcutsAfterAPopupCloses_data();
    void shortcutsAfterAPopupCloses();
    void settingsListsOpenUnderTheirBox_data();
    void settingsListsOpenUnderTheirBox();
};

void tst_MainWindowPopups::initTestCase()
{
    QVERIFY2(xdotool({ QStringLiteral("getmouselocation") }), "xdotool is missing");
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    // Two cubes apart: one model that splits into two parts.
    QVERIFY(TestSupport::writeFile(QDir::homePath() + "/two.stl",
                                   TestSupport::binaryStl(TestSupport::cube(10.0f)
                                                          + TestSupport::cube(10.0f, 30.0f))));
}

void tst_MainWindowPopups::shortcutsAfterAPopupCloses_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Split, its progress dialog") << "Split";
    QTest::newRow("Settings, its popup") << "Settings";
}

// The user works on, keys included, without first clicking into the window.
void tst_MainWindowPopups::shortcutsAfterAPopupCloses()
{
    QFETCH(QString, tool);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(WindowDriver::load(w, QDir::homePath() + "/two.stl"));
    glWidgetContainer *c = w.getContainer();
    GLWidget *view = w.getView();
    view->selectObject(w.getScene()->getObjectByInd(0));
    // A click into the window makes it the active one, as a user's would.
    QVERIFY(click(view, QPoint(5, 5)));
    QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kReact);
    QUndoStack *stack = w.getUndoStack();

    if (tool == "Split") {
        QVERIFY(clickCentre(buttonOf(c->getToolBar(glWidgetContainer::toolsBar), tool)));
        QTRY_COMPARE_WITH_TIMEOUT(w.getScene()->getObjectCount(), 2, kReact);
        QVERIFY(stack->undoText().startsWith("split object"));
    } else {
        auto done = WindowDriver::onModal<CSettingsForm2>([](CSettingsForm2 *popup) {
            clickCentre(popup->findChild<QWidget *>("toolButtonClose"));
        });
        QVERIFY(clickCentre(buttonOf(c->getToolBar(glWidgetContainer::settingsBar), tool)));
        QTRY_VERIFY_WITH_TIMEOUT(*done, kReact);
        QTRY_VERIFY_WITH_TIMEOUT(!c->getSettingsForm2()->isVisible(), kReact);
    }
    const int index = stack->index();
    QVERIFY(index > 0);
    // The focus is back in the window, as a user would find it a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kReact);

    QVERIFY(xdotool({ "key", "ctrl+z" }));
    QTRY_COMPARE_WITH_TIMEOUT(stack->index(), index - 1, kReact);
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowPopups::settingsListsOpenUnderTheirBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Layer thickness") << "comboBoxLayerThickness";
    QTest::newRow("Table surface") << "comboBoxTableSurface";
    QTest::newRow("Filament type") << "comboBoxFilamentType";
}

// The first time the popup opens in a new window, and again after that.
void tst_MainWindowPopups::settingsListsOpenUnderTheirBox()
{
    QFETCH(QString, box);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    glWidgetContainer *c = w.getContainer();
    CSettingsForm2 *popup = c->getSettingsForm2();
    QWidget *settings = buttonOf(c->getToolBar(glWidgetContainer::settingsBar), "Settings");
    QVERIFY(settings);
    for (int round = 0; round < 2; ++round) {
        QRect boxAt, listAt;
        auto done = WindowDriver::onModal<CSettingsForm2>([&](CSettingsForm2 *popup) {
            auto *combo = popup->findChild<QComboBox *>(box);
            clickCentre(combo);
            QWidget *list = combo->view()->window();
            if (QTest::qWaitFor([list] { return list->isVisible(); }, kReact)) {
                // Where the X server shows them, which is what the user sees.
                boxAt = QRect(serverPosition(popup) + combo->mapTo(popup, QPoint(0, 0)),
                              combo->size());
                listAt = QRect(serverPosition(list), list->size());
                xdotool({ "key", "Escape" });
                QTest::qWaitFor([list] { return !list->isVisible(); }, kReact);
            }
            xdotool({ "key", "Escape" });
        });
        QVERIFY(clickCentre(settings));
        QTRY_VERIFY_WITH_TIMEOUT(*done, kReact);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kReact);
        // Below the box, or over it with the chosen entry on the box (as some
        // styles open it): in its column, touching its row.
        const QString where = QString("round %1: box at %2,%3 %4x%5, list at %6,%7 %8x%9")
                                  .arg(round).arg(boxAt.x()).arg(boxAt.y()).arg(boxAt.width())
                                  .arg(boxAt.height()).arg(listAt.x()).arg(listAt.y())
                                  .arg(listAt.width()).arg(listAt.height());
        QVERIFY2(!listAt.isEmpty(), qPrintable(where));
        QVERIFY2(std::abs(listAt.left() - boxAt.left()) <= 2, qPrintable(where));
        QVERIFY2(listAt.top() <= boxAt.bottom() + 3 && listAt.bottom() >= boxAt.top(),
                 qPrintable(where));
    }
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowPopups>(argc, argv, "two.stl");
}

#include "tst_mainwindowpopups.moc"
