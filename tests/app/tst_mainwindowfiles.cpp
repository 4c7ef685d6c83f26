#include "cglobalsettings.h"
#include "cprojectfile.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "ui_mainwindow.h"
#include "windowdriver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>
#include <QUndoStack>
#include <QtTest>

#include <sys/stat.h>

using namespace WindowDriver;

// The main window with files that are not what they seem and with work that
// is not saved yet: closing asks, a model path that is no regular file and a
// file that is no project are refused with a message that says so, and a
// project written on Windows opens. In the throwaway HOME of run-test.sh.

namespace {

// Answers every message box and file dialog that opens while it lives, as a
// user would: the first of `buttons` that the box has, and `fileName` typed
// into a file dialog (Cancel when it is empty). Notes what it saw.
class Answers : public QObject
{
public:
    Answers(QList<QMessageBox::StandardButton> buttons, QString fileName = QString())
        : m_buttons(buttons), m_fileName(fileName)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(20);
    }
    QStringList boxes; // "title|text" of each message box
    QMessageBox::StandardButtons lastButtons;
    int fileDialogs = 0;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + "|" + box->text();
            lastButtons = box->standardButtons();
            for (QMessageBox::StandardButton b : m_buttons) {
                if (QAbstractButton *button = box->button(b)) {
                    button->click();
                    return;
                }
            }
            box->reject();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name || !name->isVisible())
                return;
            ++fileDialogs;
            if (m_fileName.isEmpty()) {
                dialog->reject();
                return;
            }
            name->setText(m_fileName);
            QTest::keyClick(name, Qt::Key_Return);
        }
    }
    QList<QMessageBox::StandardButton> m_buttons;
    QString m_fileName;
    QTimer m_timer;
};

const QString kUnsaved
    = QStringLiteral("The platform or the profile has changes that are not saved.");

} // namespace

class tst_MainWindowFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closingAsksAboutUnsavedWork_data();
    void closingAsksAboutUnsavedWork();
    void closingWithOnlyTheProfileChanged();
    void savedOrOpenedWorkCloses();

    void modelPathThatIsNoFileIsRefused_data();
    void modelPathThatIsNoFileIsRefused();

    void profilePathThatIsNoFileIsRefused_data();
    void profilePathThatIsNoFileIsRefused();
    void fileThatIsNoProjectChangesNothing_data();
    void fileThatIsNoProjectChangesNothing();
    void projectWrittenOnWindowsOpens();
};

void tst_MainWindowFiles::initTestCase()
{
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(writeCube(home("cube.stl"), 20.0f));
    QVERIFY(writeCube(home("small.stl"), 8.0f));
}

void tst_MainWindowFiles::init()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft", "vellumcraftdesktop");
    s.clear();
    s.sync();
    CGlobalSettings().loadGlobalSettings();
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
}

void tst_MainWindowFiles::cleanup()
{
    while (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

void tst_MainWindowFiles::closingAsksAboutUnsavedWork_data()
{
    QTest::addColumn<bool>("quit"); // Files > Quit, else the window's close button
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // typed into the save dialog; empty cancels it
    QTest::addColumn<bool>("closes");
    QTest::newRow("close, cancel") << false << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("quit, cancel") << true << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("close, discard") << false << int(QMessageBox::Discard) << QString() << true;
    QTest::newRow("close, save") << false << int(QMessageBox::Save) << home("kept") << true;
    QTest::newRow("close, save, dialog cancelled")
        << false << int(QMessageBox::Save) << QString() << false;
}

void tst_MainWindowFiles::closingAsksAboutUnsavedWork()
{
    QFETCH(bool, quit);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFile::remove(home("kept.vcpro"));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(load(w, home("cube.stl")));
    const int steps = w.getUndoStack()->count();

    Answers answers({ QMessageBox::StandardButton(answer) }, saveAs);
    if (quit)
        w.form()->actionQuitter->trigger();
    else
        w.close();
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(kUnsaved), qPrintable(answers.boxes.first()));
    QCOMPARE(answers.lastButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(!w.isVisible(), closes);
    // Nothing of the work is lost while the window stays.
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(w.getUndoStack()->count(), steps);
    QCOMPARE(answers.fileDialogs, answer == QMessageBox::Save ? 1 : 0);
    if (!saveAs.isEmpty()) {
        CProjectFile kept(home("kept.vcpro"));
        QVERIFY2(kept.read(), qPrintable(kept.errorString()));
        QCOMPARE(kept.modelFiles().size(), 1);
        QCOMPARE(w.projectFileName(), home("kept.vcpro"));
    }
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::closingWithOnlyTheProfileChanged()
{
    // No model on the platform: "Save" saves the profile.
    QFile::remove(home("mine.qmpro"));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const float edited = w.getProfile()->getLayerHeight() < 0.15f ? 0.25f : 0.1f;
    w.getProfileWatcher()->setLayerHeight(edited);
    QVERIFY(!w.getUndoStack()->isClean());

    Answers answers({ QMessageBox::Save }, home("mine"));
    w.close();
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY(answers.boxes.first().contains(kUnsaved));
    QVERIFY(!w.isVisible());
    QVERIFY(QFileInfo(home("mine.qmpro")).isFile());
}

void tst_MainWindowFiles::savedOrOpenedWorkCloses()
{
    // Right after a save, after opening a project and on a fresh window,
    // closing asks nothing.
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Answers answers({ QMessageBox::Cancel });
        w.close();
        QVERIFY(answers.boxes.isEmpty());
        QVERIFY(!w.isVisible());
    }
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(load(w, home("cube.stl")));
        QVERIFY(w.saveProjectFile(home("closing.vcpro")));
        Answers answers({ QMessageBox::Cancel });
        w.close();
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
        QVERIFY(!w.isVisible());
        w.getSlicer()->abortSlicer();
    }
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadProjectFile(home("closing.vcpro"));
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    Answers answers({ QMessageBox::Cancel });
    w.close();
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
    QVERIFY(!w.isVisible());
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::modelPathThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("named pipe") << "pipe"
                                << "is a named pipe (FIFO), not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is a folder, not a file";
}

void tst_MainWindowFiles::modelPathThatIsNoFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    const QString path = home(kind + "/x.stl");
    QVERIFY(QDir().mkpath(home(kind)));
    if (kind == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 || QFile::exists(path));
    else
        QVERIFY(QDir().mkpath(path));

    MainWindow w;
    Answers answers({ QMessageBox::Ok });
    w.loadModelFile(path);
    QVERIFY2(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow), "the load never ends");
    QTRY_COMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(QDir::toNativeSeparators(path) + " " + says),
             qPrintable(answers.boxes.first()));
    QCOMPARE(w.getScene()->getObjectCount(), 0);
    QVERIFY(!QApplication::overrideCursor());
    // The next load is not held up.
    QVERIFY(load(w, home("cube.stl")));
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::profilePathThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("Open profile") << "actionOpenProfile"
                                  << "x.qmpro";
    QTest::newRow("Load profile from G-Code") << "actionLoadProfileFromGCode"
                                              << "x.gcode";
}

// Profiles are read on the main thread: a pipe named like one would freeze
// the window for good.
void tst_MainWindowFiles::profilePathThatIsNoFileIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    const QString path = home("pipes/" + name);
    QVERIFY(QDir().mkpath(home("pipes")));
    QFile::remove(path);
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    MainWindow w;
    const int steps = w.getUndoStack()->count();
    Answers answers({ QMessageBox::Ok }, path);
    w.findChild<QAction *>(command)->trigger();
    QCOMPARE(answers.fileDialogs, 1);
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(QDir::toNativeSeparators(path)
                                            + " is a named pipe (FIFO), not a regular file"),
             qPrintable(answers.boxes.first()));
    QCOMPARE(w.getUndoStack()->count(), steps);
    QFile::remove(path);
}

void tst_MainWindowFiles::fileThatIsNoProjectChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QByteArray noise(2048, '\0');
    QRandomGenerator random(6);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << "file" << noise;
    QTest::newRow("text that names no model")
        << "file" << QByteArray("A list of things\nto do\nlater.qmpro\n");
    QTest::newRow("named pipe") << "pipe" << QByteArray();
}

void tst_MainWindowFiles::fileThatIsNoProjectChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    const QString bogus = home("bogus.vcpro");
    QFile::remove(bogus);
    if (kind == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(bogus).constData(), 0600) == 0);
    else
        QVERIFY(TestSupport::writeFile(bogus, content));

    // A platform that belongs to a project, which is in the recent list.
    MainWindow w;
    QVERIFY(load(w, home("cube.stl")));
    QVERIFY(load(w, home("small.stl")));
    QVERIFY(w.saveProjectFile(home("current.vcpro")));
    w.setCurrentFile(home("current.vcpro"), true);
    const QStringList recent = CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile);
    const int steps = w.getUndoStack()->count();

    // Whatever is asked is agreed to, as a hurried user would.
    Answers answers({ QMessageBox::Yes, QMessageBox::Ok });
    w.loadProjectFile(bogus);
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(QDir::toNativeSeparators(bogus)
                                            + " is not a Vellumcraft Desktop project file."),
             qPrintable(answers.boxes.first()));
    QCOMPARE(w.getScene()->getObjectCount(), 2);
    QCOMPARE(w.projectFileName(), home("current.vcpro"));
    QCOMPARE(CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile), recent);
    QCOMPARE(w.getUndoStack()->count(), steps);
    QVERIFY(!QApplication::overrideCursor());
    QFile::remove(bogus);
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::projectWrittenOnWindowsOpens()
{
    // The project's lines end in CR LF; its models and profile are there.
    QVERIFY(QDir().mkpath(home("win/job")));
    QVERIFY(writeCube(home("win/job/a.stl"), 10.0f));
    QVERIFY(writeCube(home("win/job/b.stl"), 14.0f));
    {
        MainWindow w;
        QVERIFY(w.getProfileWatcher());
        QVERIFY(load(w, home("win/job/a.stl")));
        QVERIFY(w.saveProjectFile(home("win/source.vcpro")));
        CProjectFile source(home("win/source.vcpro"));
        QVERIFY(source.read());
        QVERIFY(QFile::copy(source.profileFile(), home("win/job/job.qmpro")));
        w.getSlicer()->abortSlicer();
    }
    const QByteArray text = home("win/job/a.stl").toUtf8() + "\r\n" + home("win/job/b.stl").toUtf8()
        + "\r\n" + home("win/job/job.qmpro").toUtf8() + "\r\n";
    QVERIFY(TestSupport::writeFile(home("win/job.vcpro"), text));

    MainWindow w;
    Answers answers({ QMessageBox::Ok });
    w.loadProjectFile(home("win/job.vcpro"));
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
    QCOMPARE(w.getScene()->getObjectCount(), 2);
    QCOMPARE(w.projectFileName(), home("win/job.vcpro"));
    QCOMPARE(CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile).value(0),
             home("win/job.vcpro"));
    w.getSlicer()->abortSlicer();
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowFiles>(argc, argv, "start.vcpro");
}

#include "tst_mainwindowfiles.moc"
