/*
 * Tests the plugin panel against the global settings: which folders it lists, what adding a folder
 * changes, what its Add and Help buttons do, and how it is titled. The last path and the manual's
 * URL are static in CGlobalSettings and outlive a single test, so the tests that depend on them
 * set them before they build a panel. Clicks are real: a queued timer answers the modal box, and a
 * catcher stands in for the desktop's URL opener.
 */
#include "cglobalsettings.h"
#include "pluginsform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Records the addresses the desktop's URL opener is asked for.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by name through the meta-object, so it must stay a slot with one
    // QUrl argument and match the string given to setUrlHandler.
    void open(const QUrl &url) { urls << url; }
};

class tst_PluginsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderList_data();
    void folderList();
    void addingFolders();
    void addWarns();
    void helpOpensManual();
    void titles();

private:
    CGlobalSettings *m_global = nullptr;
};

void tst_PluginsForm::initTestCase()
{
    // Owned by the test object, which main destroys before the application.
    m_global = new CGlobalSettings(this);
}

// The fixed folder first, then the remembered one when it is another.
void tst_PluginsForm::folderList_data()
{
    QTest::addColumn<QString>("stored"); // "-" for nothing stored
    QTest::addColumn<QStringList>("expected");
    const QString fixed = CGlobalSettings::getPluginsPath();
    QTest::newRow("nothing stored") << "-" << QStringList { fixed };
    QTest::newRow("the fixed folder") << fixed << QStringList { fixed };
    QTest::newRow("another folder") << "/opt/vc-plugins" << QStringList { fixed, "/opt/vc-plugins" };
}

void tst_PluginsForm::folderList()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    {
        // Leaving the block destroys the store, which writes the change out before
        // loadGlobalSettings runs.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft",
                        "vellumcraftdesktop");
        if (stored == "-")
            store.remove("lastPluginsDir");
        else
            store.setValue("lastPluginsDir", stored);
    }
    m_global->loadGlobalSettings();
    CPluginsForm panel;
    QCOMPARE(panel.pluginsPaths(), expected);
}

void tst_PluginsForm::addingFolders()
{
    const QString fixed = CGlobalSettings::getPluginsPath();
    // With the last path equal to the fixed folder, the panel starts with a single entry.
    CGlobalSettings::setLastPath(CGlobalSettings::PluginsFile, fixed);
    CPluginsForm panel;

    QVERIFY(!panel.addPluginsFolder(QString())); // the chooser was cancelled
    QVERIFY(!panel.addPluginsFolder(fixed));
    QCOMPARE(panel.pluginsPaths(), QStringList { fixed });

    QVERIFY(panel.addPluginsFolder("/srv/more-plugins"));
    QCOMPARE(panel.pluginsPaths(), QStringList({ fixed, "/srv/more-plugins" }));
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::PluginsFile),
             QString("/srv/more-plugins"));

    // A different last path makes a write by the refused call visible; otherwise it would already
    // hold the folder being added.
    CGlobalSettings::setLastPath(CGlobalSettings::PluginsFile, "/elsewhere");
    QVERIFY(!panel.addPluginsFolder("/srv/more-plugins"));
    QCOMPARE(panel.pluginsPaths().size(), 2);
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::PluginsFile), QString("/elsewhere"));
}

void tst_PluginsForm::addWarns()
{
    CPluginsForm panel;
    QString title;
    QString text;
    // Queued before the click, because the click does not return until the box closes: the timer
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QTest::mouseClick(panel.findChild<QPushButton *>("pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(title, QString("Warning: no plugin selected"));
    QCOMPARE(text, QString("You need to select a plugin before you can add anything."));
}

void tst_PluginsForm::helpOpensManual()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    CGlobalSettings::m_sOnlineManualPluginsUrl = "https://help.example.org/plugins";
    CPluginsForm panel;
    QTest::mouseClick(panel.findChild<QPushButton *>("pushButtonHelp"), Qt::LeftButton);
    // Done before the compare, since a failing QCOMPARE returns at once and would skip it.
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.urls, QList<QUrl> { QUrl("https://help.example.org/plugins") });
}

void tst_PluginsForm::titles()
{
    CPluginsForm panel;
    QCOMPARE(panel.titleBar()->titleText(), QString("Plugins"));
    QCOMPARE(panel.windowTitle(), QString("Plugins"));
    QCOMPARE(panel.findChild<QPushButton *>("pushButtonOpenPluginsLocation")->text(),
             QString("Open Plugins Location"));
    QVERIFY(panel.isHidden()); // built hidden; the container decides when to show it
}

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin when it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_PluginsForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pluginsform.moc"
