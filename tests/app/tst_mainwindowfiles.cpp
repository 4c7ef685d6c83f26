/*
 * Puts a real MainWindow through closing, New, opening, dropping and saving, and checks the
 * questions it asks, the files it writes and the state it keeps. A test sets up its window first
 * and creates an Answers object just before the step under test, because the dialogs block the
 * test while they are open and the timer in Answers has to reply from inside their event loops.
 * Afterwards the test reads what Answers noted. The tests share model files made once in
 * initTestCase, while init clears the settings before each run. Tests that load a model abort the
 * slicer before their window is destroyed.
 */
#include "cglobalsettings.h"
#include "cprojectfile.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "ui_mainwindow.h"
#include "windowdriver.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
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
    // The order of `buttons` is an order of preference. With { Discard, Yes }, a box that has both
    // gets Discard, and a box with only Yes gets Yes. Create the object after the setup, since
    // boxes shown during the setup would be answered and counted too.
    Answers(QList<QMessageBox::StandardButton> buttons, QString fileName = QString())
        : m_buttons(buttons), m_fileName(fileName)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        // The timer keeps firing inside the event loop of a modal dialog, where the test function
        // itself is stuck until the dialog closes.
        m_timer.start(20);
    }
    QStringList boxes; // "title|text" of each message box
    // The buttons of the latest box only; each further box overwrites them.
    QMessageBox::StandardButtons lastButtons;
    // Counts the ticks on which a file dialog was answered. A dialog that stays open after Return
    // is counted again on the next tick, so a count of 1 also shows that it took the name at the
    // first try.
    int fileDialogs = 0;

private:
    // Handles at most one dialog per tick. When a click on Save leads to a file dialog, that
    // dialog opens once the box has returned, and a later tick deals with it.
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + "|" + box->text();
            lastButtons = box->standardButtons();
            for (QMessageBox::StandardButton b : m_buttons) {
                // button() gives null for a button the box lacks, and the next choice is tried:
                // with { Yes, Ok }, a box that has only Ok gets Ok.
                if (QAbstractButton *button = box->button(b)) {
                    button->click();
                    return;
                }
            }
            // None of the wanted buttons is there. The box is dismissed so that the test does not
            // hang, and its entry in `boxes` still lets the test notice it.
            box->reject();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // This is the object name of the name field in Qt's own file dialog, so the lookup
            // depends on the dialog not being the platform's native one. A field that is missing
            // or not visible yet is left for the next tick, uncounted.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name || !name->isVisible())
                return;
            ++fileDialogs;
            if (m_fileName.isEmpty()) {
                dialog->reject();
                return;
            }
            name->setText(m_fileName);
            // Return in the name field accepts the dialog the way typing does, so the dialog's own
            // checks on the name are run as well.
            QTest::keyClick(name, Qt::Key_Return);
        }
    }
    QList<QMessageBox::StandardButton> m_buttons;
    QString m_fileName;
    // Being a member, the timer stops when the Answers object goes out of scope.
    QTimer m_timer;
};

// Matched with contains(), because an entry in `boxes` also carries the title. Closing, New and
// opening a project must all show this same sentence.
const QString kUnsaved
    = QStringLiteral("The platform or the profile has changes that are not saved.");

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each data row. A slot ending in _data fills the table for the slot of the same name.
// writeOtherProject() is no slot, so it runs only where a test calls it.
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
    void newAndOpenAskAboutUnsavedWork_data();
    void newAndOpenAskAboutUnsavedWork();
    void openedProjectUndoesNothingFromBefore_data();
    void openedProjectUndoesNothingFromBefore();

    void dropsAreCopies_data();
    void dropsAreCopies();
    void savedNamesKeepTheirExtension_data();
    void savedNamesKeepTheirExtension();
    void gcodeIntoAMissingFolderSaysWhy();

    void modelPathThatIsNoFileIsRefused_data();
    void modelPathThatIsNoFileIsRefused();

    void profilePathThatIsNoFileIsRefused_data();
    void profilePathThatIsNoFileIsRefused();
    void fileThatIsNoProjectChangesNothing_data();
    void fileThatIsNoProjectChangesNothing();
    void projectWrittenOnWindowsOpens();

private:
    // other.vcpro: the small cube, stored under other/.
    void writeOtherProject();
};

void tst_MainWindowFiles::writeOtherProject()
{
    // Built on first need and then reused by the later rows and tests, which open the project
    // without writing to it.
    if (QFile::exists(home("other.vcpro")))
        return;
    // A window of its own, so the test's window starts with nothing of this project on its
    // platform or its undo stack.
    MainWindow other;
    QVERIFY(load(other, home("small.stl")));
    QVERIFY(other.saveProjectFile(home("other.vcpro")));
    other.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::initTestCase()
{
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(writeCube(home("cube.stl"), 20.0f));
    QVERIFY(writeCube(home("small.stl"), 8.0f));
}

void tst_MainWindowFiles::init()
{
    // Recent files and other settings left by one test would leak into the next. The clearing is
    // synced to storage before loadGlobalSettings() reads the settings again.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft", "vellumcraftdesktop");
    s.clear();
    s.sync();
    CGlobalSettings().loadGlobalSettings();
    // Set after the load, so that the path of this build wins over whatever the load put there.
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
}

void tst_MainWindowFiles::cleanup()
{
    // A failed check returns from the test at once and can leave a dialog open, which would block
    // the next test. Closing one modal window can uncover another below it, hence the loop.
    while (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

void tst_MainWindowFiles::closingAsksAboutUnsavedWork_data()
{
    QTest::addColumn<bool>("quit"); // Files > Quit, else the window's close button
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // typed into the save dialog; empty cancels it
    QTest::addColumn<bool>("closes");
    // The buttons are stored as int and cast back to StandardButton in the test.
    QTest::newRow("close, cancel") << false << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("quit, cancel") << true << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("close, discard") << false << int(QMessageBox::Discard) << QString() << true;
    // The name is typed without an ending, while the test looks for kept.vcpro, so the save has to
    // add the ending itself.
    QTest::newRow("close, save") << false << int(QMessageBox::Save) << home("kept") << true;
    // Backing out of the save dialog must count as backing out of closing, or the work would be
    // gone unsaved.
    QTest::newRow("close, save, dialog cancelled")
        << false << int(QMessageBox::Save) << QString() << false;
}

void tst_MainWindowFiles::closingAsksAboutUnsavedWork()
{
    QFETCH(bool, quit);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    // A file left from before would pass the check below without any save.
    QFile::remove(home("kept.vcpro"));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(load(w, home("cube.stl")));
    // Taken after the load, which itself adds to the undo stack. Asking and answering must leave
    // this count as it is.
    const int steps = w.getUndoStack()->count();

    Answers answers({ QMessageBox::StandardButton(answer) }, saveAs);
    if (quit)
        w.form()->actionQuitter->trigger();
    else
        w.close();
    // close() and trigger() return once the dialogs are answered, so the results can be checked at
    // once. Exactly one box also means that a cancelled save dialog does not bring the question up
    // again.
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(kUnsaved), qPrintable(answers.boxes.first()));
    QCOMPARE(answers.lastButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(!w.isVisible(), closes);
    // Nothing of the work is lost while the window stays.
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(w.getUndoStack()->count(), steps);
    QCOMPARE(answers.fileDialogs, answer == QMessageBox::Save ? 1 : 0);
    if (!saveAs.isEmpty()) {
        // Reading the file back with the project reader shows that it is a usable project holding
        // the one model, not just a file of the right name.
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
    // Picks a height that surely differs from the current one: 0.2 becomes 0.1, and 0.1 becomes
    // 0.25. Setting an equal value might change nothing and leave no reason to ask.
    const float edited = w.getProfile()->getLayerHeight() < 0.15f ? 0.25f : 0.1f;
    w.getProfileWatcher()->setLayerHeight(edited);
    // The edit goes through the profile watcher and has to reach the undo stack. Without that the
    // test would be closing a window with no changes.
    QVERIFY(!w.getUndoStack()->isClean());

    Answers answers({ QMessageBox::Save }, home("mine"));
    w.close();
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY(answers.boxes.first().contains(kUnsaved));
    QVERIFY(!w.isVisible());
    // The typed name was "mine", so the ending shows that the profile was saved and not a project.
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
        // Cancel makes a wrong question show twice: the box is noted, and the window stays open.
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
        // Created after the save, so that only boxes from closing are counted.
        Answers answers({ QMessageBox::Cancel });
        w.close();
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
        QVERIFY(!w.isVisible());
        w.getSlicer()->abortSlicer();
    }
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Uses the project saved by the block above, so the order of the two matters. The call can
    // return before the models are in, hence the wait on isLoading().
    w.loadProjectFile(home("closing.vcpro"));
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    Answers answers({ QMessageBox::Cancel });
    w.close();
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
    QVERIFY(!w.isVisible());
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::newAndOpenAskAboutUnsavedWork_data()
{
    QTest::addColumn<bool>("open"); // Open project, else New
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // typed into the save dialog; empty cancels it
    QTest::addColumn<bool>("goesOn");
    // Four answers for each of the two commands make eight rows, named for example "open project,
    // save".
    for (bool open : { false, true }) {
        const QByteArray name = open ? "open project, " : "new, ";
        QTest::newRow(name + "cancel") << open << int(QMessageBox::Cancel) << QString() << false;
        QTest::newRow(name + "discard") << open << int(QMessageBox::Discard) << QString() << true;
        QTest::newRow(name + "save") << open << int(QMessageBox::Save) << home("before") << true;
        QTest::newRow(name + "save, dialog cancelled")
            << open << int(QMessageBox::Save) << QString() << false;
    }
}

// The question closing the window asks, where the work would be lost.
void tst_MainWindowFiles::newAndOpenAskAboutUnsavedWork()
{
    QFETCH(bool, open);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, goesOn);
    writeOtherProject();
    // A folder of the typed name would take the file dialog into it.
    QFile::remove(home("before.vcpro"));
    // Saving before.vcpro stores its model under before/, as other.vcpro does under other/, so the
    // second of the two save rows would find that folder there.
    QDir(home("before")).removeRecursively();
    MainWindow w;
    QVERIFY(load(w, home("cube.stl")));
    const int steps = w.getUndoStack()->count();

    Answers answers({ QMessageBox::StandardButton(answer) }, saveAs);
    // Calling loadProjectFile() directly skips the dialog for choosing a project. A file dialog
    // counted below can then only be the one for saving.
    if (open)
        w.loadProjectFile(home("other.vcpro"));
    else
        w.form()->actionNew->trigger();
    // Where the answer stopped the command, nothing is loading and the wait ends at once.
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(kUnsaved), qPrintable(answers.boxes.first()));
    QCOMPARE(answers.lastButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(answers.fileDialogs, answer == QMessageBox::Save ? 1 : 0);
    // before.vcpro must exist exactly in the rows where a name was typed. Cancel, Discard and a
    // cancelled dialog write nothing.
    QCOMPARE(QFile::exists(home("before.vcpro")), !saveAs.isEmpty());
    if (!goesOn) {
        QCOMPARE(w.getScene()->getObjectCount(), 1);
        // The path is compared as well as the count, because other.vcpro also holds one model and
        // a count of 1 could not tell the two apart.
        QCOMPARE(w.getScene()->getObjectByInd(0)->getFileName(), home("cube.stl"));
        QCOMPARE(w.getUndoStack()->count(), steps);
    } else if (open) {
        QCOMPARE(w.getScene()->getObjectCount(), 1);
        QCOMPARE(w.projectFileName(), home("other.vcpro"));
        // One object means the cube was replaced and not joined. The path lies under other/, so
        // the project's stored copy was loaded and not the small.stl it was made from.
        QCOMPARE(w.getScene()->getObjectByInd(0)->getFileName(), home("other/small.stl"));
    } else {
        QCOMPARE(w.getScene()->getObjectCount(), 0);
        QCOMPARE(w.getUndoStack()->count(), 0);
    }
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::openedProjectUndoesNothingFromBefore_data()
{
    QTest::addColumn<bool>("emptied"); // the model deleted before the project opens
    QTest::newRow("a model on the platform") << false;
    QTest::newRow("platform emptied by hand") << true;
}

// An opened project is a new job: undoing all of it never brings back what
// was on the platform before, also when that was deleted already.
void tst_MainWindowFiles::openedProjectUndoesNothingFromBefore()
{
    QFETCH(bool, emptied);
    writeOtherProject();
    MainWindow w;
    QVERIFY(load(w, home("cube.stl")));
    // Deleting the model leaves an empty platform but a longer undo stack. The question must still
    // come, and undoing the deletion must not be possible once the project is open.
    if (emptied) {
        w.getView()->selectObject(w.getScene()->getObjectByInd(0));
        w.getView()->deleteModel();
        QCOMPARE(w.getScene()->getObjectCount(), 0);
    }
    QUndoStack *stack = w.getUndoStack();
    QVERIFY(!stack->isClean());

    Answers answers({ QMessageBox::Discard, QMessageBox::Yes });
    w.loadProjectFile(home("other.vcpro"));
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    // Step by step: the last undo of the old job would take the cube away again.
    while (stack->canUndo()) {
        stack->undo();
        // Looks after each single undo, since a cube that came back for one step would be gone
        // again at the end. On failure redoText() names the step just undone, as that is the one
        // redo would repeat.
        for (int i = 0; i < w.getScene()->getObjectCount(); ++i)
            QVERIFY2(w.getScene()->getObjectByInd(i)->getFileName() != home("cube.stl"),
                     qPrintable(stack->redoText()));
    }
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::dropsAreCopies_data()
{
    QTest::addColumn<int>("offered"); // Qt::DropActions of the source
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("accepted");
    const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("Move proposed") << all << int(Qt::MoveAction) << true;
    QTest::newRow("Link proposed") << all << int(Qt::LinkAction) << true;
    QTest::newRow("Copy proposed") << all << int(Qt::CopyAction) << true;
    // The source does not allow a copy, and a copy is all the window may take, so the drop is
    // refused.
    QTest::newRow("only Move offered") << int(Qt::MoveAction) << int(Qt::MoveAction) << false;
}

// A dropped file is read, never taken away from where it lies.
void tst_MainWindowFiles::dropsAreCopies()
{
    QFETCH(int, offered);
    QFETCH(int, proposed);
    QFETCH(bool, accepted);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The events keep a pointer to this data, so it has to outlive all three.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(home("cube.stl")) });
    const auto actions = Qt::DropActions(offered);
    const auto action = Qt::DropAction(proposed);

    QDragEnterEvent enter(QPoint(50, 50), actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(action);
    // Starts out refused, so an accepted event shows that the window itself agreed.
    enter.setAccepted(false);
    QApplication::sendEvent(&w, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Shift commonly asks for a move, and the action must still come out as a copy.
    QDragMoveEvent move(QPoint(60, 60), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(action);
    // The move starts with the answer the enter event got, as in a real drag. The window has to
    // keep that answer or give the same one again.
    move.setAccepted(accepted);
    QApplication::sendEvent(&w, &move);
    QCOMPARE(move.isAccepted(), accepted);
    // Sent in the refused row too, to check that the drop handler declines by itself and does not
    // rely on the earlier refusal.
    QDropEvent drop(QPoint(60, 60), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(action);
    QApplication::sendEvent(&w, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) {
        // The three events have different types, so the list names their common base class to hold
        // them all.
        for (const QDropEvent *e : std::initializer_list<const QDropEvent *> { &enter, &move, &drop })
            QCOMPARE(e->dropAction(), Qt::CopyAction);
    }
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    QCOMPARE(w.getScene()->getObjectCount(), accepted ? 1 : 0);
    QVERIFY(QFile::exists(home("cube.stl")));
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::savedNamesKeepTheirExtension_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // `command` is the object name of the action. An ending that is there in any mix of case is
    // kept as typed, and one that is missing is added in lower case.
    QTest::newRow("model, upper case") << "actionSaveModelAs"
                                       << "CAPS.STL"
                                       << "CAPS.STL";
    QTest::newRow("model, mixed case") << "actionSaveModelAs"
                                       << "Mixed.Stl"
                                       << "Mixed.Stl";
    QTest::newRow("model, none") << "actionSaveModelAs"
                                 << "plain"
                                 << "plain.stl";
    QTest::newRow("profile, upper case") << "actionSaveProfile"
                                         << "MINE.QMPRO"
                                         << "MINE.QMPRO";
    QTest::newRow("G-code, upper case") << "actionSaveGCode"
                                        << "OUT.GCODE"
                                        << "OUT.GCODE";
    // Only the last part of the path counts. The folder's name contains ".gcode" but "out" has no
    // ending, so the file becomes out.gcode.
    QTest::newRow("G-code, folder named like it") << "actionSaveGCode"
                                                  << "x.gcode.d/out"
                                                  << "x.gcode.d/out.gcode";
}

void tst_MainWindowFiles::savedNamesKeepTheirExtension()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // Starts each row with an empty folder, because the listing below must show this row's file
    // alone.
    QDir(home("saved")).removeRecursively();
    QVERIFY(QDir().mkpath(home("saved/x.gcode.d")));
    MainWindow w;
    QVERIFY(load(w, home("cube.stl")));
    QAction *action = w.findChild<QAction *>(command);
    // An action can stay disabled for a while after the load, as saving G-code does until there is
    // G-code to save.
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), Slow);
    Answers answers({ QMessageBox::Ok }, home("saved/" + typed));
    action->trigger();
    QCOMPARE(answers.fileDialogs, 1);
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
    QVERIFY(QFileInfo(home("saved/" + written)).isFile());
    const QStringList files = QDir(QFileInfo(home("saved/" + written)).absolutePath())
                                  .entryList(QDir::Files);
    // Exactly one file under the expected name rules out a doubled ending such as CAPS.STL.stl.
    // QDir::Files leaves the subfolder x.gcode.d out of the list.
    QCOMPARE(files, QStringList(QFileInfo(written).fileName()));
    w.getSlicer()->abortSlicer();
}

void tst_MainWindowFiles::gcodeIntoAMissingFolderSaysWhy()
{
    MainWindow w;
    QVERIFY(load(w, home("cube.stl")));
    QTRY_VERIFY_WITH_TIMEOUT(w.form()->actionSaveGCode->isEnabled(), Slow);
    // No test creates this folder, so the save has to fail and must not create it either.
    const QString target = home("nowhere/out.gcode");
    Answers answers({ QMessageBox::Ok }, target);
    w.form()->actionSaveGCode->trigger();
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains("The folder " + QDir::toNativeSeparators(home("nowhere"))
                                            + " does not exist."),
             qPrintable(answers.boxes.first()));
    QVERIFY(!QFile::exists(target));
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
    // The path ends in .stl for both kinds, so its name looks like a model and only the file's
    // type gives it away.
    const QString path = home(kind + "/x.stl");
    QVERIFY(QDir().mkpath(home(kind)));
    // mkfifo() fails when the path is taken, so a pipe left from an earlier run is accepted as
    // well.
    if (kind == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 || QFile::exists(path));
    else
        QVERIFY(QDir().mkpath(path));

    MainWindow w;
    Answers answers({ QMessageBox::Ok });
    w.loadModelFile(path);
    // Opening a pipe for reading blocks until something opens it for writing, which nobody does
    // here. A loader that opened it would stay busy until this wait runs out.
    QVERIFY2(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow), "the load never ends");
    // The message may appear a little after loading has ended, so it is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(answers.boxes.size(), 1, Slow);
    QVERIFY2(answers.boxes.first().contains(QDir::toNativeSeparators(path) + " " + says),
             qPrintable(answers.boxes.first()));
    QCOMPARE(w.getScene()->getObjectCount(), 0);
    // overrideCursor() is null when none is set: a refused load must also take its busy cursor
    // away.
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
    // trigger() returns only if the pipe is refused before it is opened for reading; a blocking
    // open would hang right here.
    w.findChild<QAction *>(command)->trigger();
    QCOMPARE(answers.fileDialogs, 1);
    QCOMPARE(answers.boxes.size(), 1);
    QVERIFY2(answers.boxes.first().contains(QDir::toNativeSeparators(path)
                                            + " is a named pipe (FIFO), not a regular file"),
             qPrintable(answers.boxes.first()));
    // An unchanged count shows that no profile change was put on the undo stack.
    QCOMPARE(w.getUndoStack()->count(), steps);
    QFile::remove(path);
}

void tst_MainWindowFiles::fileThatIsNoProjectChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QByteArray noise(2048, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(6);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << "file" << noise;
    // The last line ends like a profile's name, so the text comes close to a project but still has
    // no model in it.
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
    // Makes the project the current one and enters it in the recent list, so that the checks below
    // have something a failed open could disturb.
    w.setCurrentFile(home("current.vcpro"), true);
    // The list, the step count, the two models and the project name are all compared after the
    // refusal: the file must be rejected before anything is replaced.
    const QStringList recent = CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile);
    const int steps = w.getUndoStack()->count();

    // Whatever is asked is agreed to, as a hurried user would.
    Answers answers({ QMessageBox::Yes, QMessageBox::Ok });
    w.loadProjectFile(bogus);
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    // One box only: the refusal must come without a question about the current work before it.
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
        // Borrows a real profile: the project just saved names its profile file, and a copy of
        // that goes beside the two models.
        QVERIFY(QFile::copy(source.profileFile(), home("win/job/job.qmpro")));
        w.getSlicer()->abortSlicer();
    }
    // One absolute path per line, the models first and the profile last. A reader that split at LF
    // alone would look for "a.stl" with a CR at its end and not find it.
    const QByteArray text = home("win/job/a.stl").toUtf8() + "\r\n" + home("win/job/b.stl").toUtf8()
        + "\r\n" + home("win/job/job.qmpro").toUtf8() + "\r\n";
    QVERIFY(TestSupport::writeFile(home("win/job.vcpro"), text));

    MainWindow w;
    Answers answers({ QMessageBox::Ok });
    w.loadProjectFile(home("win/job.vcpro"));
    QVERIFY(QTest::qWaitFor([&] { return !w.isLoading(); }, Slow));
    // A missing model or profile would have brought up a message, so no box means that all three
    // paths were understood.
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join('\n')));
    QCOMPARE(w.getScene()->getObjectCount(), 2);
    QCOMPARE(w.projectFileName(), home("win/job.vcpro"));
    // The project just opened stands first in the recent list. value(0) gives an empty string for
    // an empty list, so the test fails there instead of crashing.
    QCOMPARE(CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile).value(0),
             home("win/job.vcpro"));
    w.getSlicer()->abortSlicer();
}

// Takes the place of QTEST_MAIN: the helper receives the test class as a template argument, and
// its result is the exit code.
int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowFiles>(argc, argv, "start.vcpro");
}

#include "tst_mainwindowfiles.moc"
