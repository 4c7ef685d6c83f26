/*
 * Brings models and projects from disk into the scene and writes them back, on request from menus,
 * recent lists, drops or the command line. A load begins on the main thread with a new object and
 * a MeshLoader, hands the reading to a QtConcurrent worker, and resumes in a slot when the
 * QFutureWatcher reports the end. m_pMeshLoader doubles as the busy flag: both load entry points
 * turn back while it is set, so each way out of a load must delete and null it. A project repeats
 * this cycle for each model in the loader's queue. Saving stays on the main thread, and the undo
 * stack's clean state decides whether the user is asked before work is dropped.
 */
#include "mainwindow.h"

#include "ui_mainwindow.h"
#include "cglobalsettings.h"
#include "cprojectfile.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow_p.h"
#include "meshloader.h"
#include "printableobject.h"
#include "scene.h"
#include "supportform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QUndoStack>
#include <QUrl>
#include <QtConcurrent>

using namespace MainWindowPrivate;

namespace {

// Text after the first "." of the path, in lower case (the whole path
// when it has none): "part.rev.STL" gives "rev.stl".
QString modelExtension(const QString &path)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}

} // namespace

// ---- recent files ----------------------------------------------------------------

QString MainWindow::strippedName(const QString &fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

void MainWindow::setCurrentFile(const QString &fileName, bool bProject)
{
    CGlobalSettings::setRecentFile(
        bProject ? CGlobalSettings::ProjectFile : CGlobalSettings::ModelFile, fileName);
    // The recent list lives in the settings that all main windows share, so each open window
    // rebuilds its menu. The cast gives null for dialogs and other top-level widgets, which are
    // skipped.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(w)) {
            if (bProject)
                window->updateRecentProjectActions();
            else
                window->updateRecentFileActions();
        }
    }
}

void MainWindow::setCurrentProject(const QString &fileName)
{
    setCurrentFile(fileName, true);
}

void MainWindow::updateRecentFileActions()
{
    const QStringList files = CGlobalSettings::getRecentFileDir(CGlobalSettings::ModelFile);
    // At most five entries are shown. With three files, actions 0 to 2 are filled and made visible
    // and actions 3 and 4 are hidden, so entries from a longer list do not linger.
    const int n = std::min(int(files.size()), 5);
    qDebug() << "update recent file" << files;
    for (int i = 0; i < n; ++i) {
        // The "&" makes the digit the menu shortcut. The text holds only the bare file name; the
        // full path travels in the action's data, where openRecentFile reads it.
        m_recentFileActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
        m_recentFileActs[i]->setData(files[i]);
        m_recentFileActs[i]->setVisible(true);
    }
    for (int i = n; i < 5; ++i)
        m_recentFileActs[i]->setVisible(false);
    ui->menuRecentModels->setEnabled(n != 0);
}

void MainWindow::updateRecentProjectActions()
{
    const QStringList files = CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile);
    const int n = std::min(int(files.size()), 5);
    qDebug() << "update recent project" << files;
    for (int i = 0; i < n; ++i) {
        m_recentProjectActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
        // onOpenRecentProjectFile loads from this data, so it must be the full path and not the
        // shortened menu text.
        m_recentProjectActs[i]->setData(files[i]);
        m_recentProjectActs[i]->setVisible(true);
    }
    for (int i = n; i < 5; ++i)
        m_recentProjectActs[i]->setVisible(false);
    ui->menuRecent_projects->setEnabled(n != 0);
}

// ---- model files ---------------------------------------------------------------

void MainWindow::onLoadModelFile()
{
    // A temporary loader supplies the filter text. It is not stored in m_pMeshLoader, so asking
    // for it does not count as a load in progress.
    const QString filter = MeshLoader().loadFilterString();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open a file"), CGlobalSettings::getDialogFolder(CGlobalSettings::ModelFile),
        filter);
    if (!path.isEmpty())
        loadModelFile(path);
}

void MainWindow::openRecentFile()
{
    // sender() is null unless a signal invoked this slot, so a direct call does nothing.
    if (auto *action = qobject_cast<QAction *>(sender()))
        loadModelFile(action->data().toString());
}

// Starts the load and returns before the file is read; loadModelFinished does the rest. The wait
// cursor pushed here is popped there, or below when no object could be created, because override
// cursors stack and each needs its own restore.
void MainWindow::loadModelFile(const QString &fileName)
{
    // One load at a time: a second one would leave the first one's object
    // and loader behind with its worker.
    if (m_pMeshLoader) {
        statusBar()->showMessage(tr("A model is still loading; try again when it is done."), 2000);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker fills this object while it is still pending. It goes to appendNewObject after a
    // successful read and to deleteNewObject after a failed one.
    printableObject *obj = m_pScene->createNewObject(fileName);
    if (!obj) {
        qDebug() << "Error create printable object";
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        return;
    }
    m_pLoadingObject = obj;
    // From here on further loads are refused, so this is set only once the object exists; the
    // early return above leaves the window free for another try.
    m_pMeshLoader = new MeshLoader();
    const QString extension = modelExtension(fileName);
    m_pProgressBar->show();
    m_pProgressBar->setValue(0);
    connect(m_pMeshLoader, &MeshLoader::progress, m_pProgressBar, &QProgressBar::setValue);

    // The old watcher is deleted here and not in its own finished slot, where it would still be
    // emitting the signal. A new one also drops any connection to loadProjectFinished left by an
    // earlier project load.
    delete m_pLoadWatcher;
    m_pLoadWatcher = new QFutureWatcher<bool>();
    // Connected before setFuture, so that even a very quick load cannot finish unnoticed.
    connect(m_pLoadWatcher, &QFutureWatcher<bool>::finished, this, &MainWindow::loadModelFinished);
    // The worker gets its own copies of the pointers and strings and does not touch the window's
    // members, which belong to the main thread.
    MeshLoader *loader = m_pMeshLoader;
    m_loadFuture = QtConcurrent::run([loader, obj, fileName, extension] {
        return loader->loadMeshes(obj, fileName, extension);
    });
    m_pLoadWatcher->setFuture(m_loadFuture);
}

void MainWindow::loadModelFinished()
{
    if (!m_pMeshLoader)
        return;
    printableObject *obj = m_pLoadingObject;
    // The future has finished by now, so result() returns at once instead of blocking the window.
    const bool ok = m_loadFuture.result();
    if (!ok) {
        qDebug() << "Error loading mesh";
        // Name and reason are copied out first, because the loader is deleted before the message
        // is built.
        const QString file = m_pMeshLoader->getFileName();
        const QString reason = m_pMeshLoader->errorString();
        m_pScene->deleteNewObject(obj);
        m_pLoadingObject = nullptr;
        // Cursor, progress bar and loader are all put back before the warning opens: the message
        // box runs its own event loop, in which the wait cursor would stay and new loads would be
        // refused.
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
        // A refused file must not look like a load that did nothing.
        QMessageBox::warning(this, tr("Warning"),
                             tr("The model %1 could not be read.").arg(native(file))
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        return;
    }
    glWidgetContainer *c = ui->widget;
    // The container is told before the object joins the scene and again afterwards with the object
    // itself, so the append has to stay between the two calls.
    c->prepareAddingObject();
    m_pScene->appendNewObject(obj, false);
    m_pLoadingObject = nullptr;
    c->changeObjectCount(changeLoadFile, 0, obj);
    GLWidget *view = getView();
    view->updateAllObject();
    view->updateGL();

    const QString path = obj->getFileName();
    CGlobalSettings::setLastPath(CGlobalSettings::ModelFile, QFileInfo(path).absolutePath());
    setCurrentFile(path, false);

    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(tr("Model loaded"), 2000);
    m_pProgressBar->hide();
    updateFileMenu(true);
    delete m_pMeshLoader;
    m_pMeshLoader = nullptr;
}

// Merges the scene into a temporary object and writes that as STL. The object is given back on
// success and failure alike, so the platform's own objects are not replaced by the merged one.
// Returns true only when the file was written.
bool MainWindow::saveModel(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printableObject *obj = m_pScene->createNewObject(fileName);
    // Without an object the merge is skipped, and a failed merge skips the writing. In both cases
    // reason stays empty and the warning shows only its first sentence.
    bool ok = obj && m_pScene->merge(obj, false);
    QString reason;
    if (ok) {
        MeshLoader writer;
        ok = writer.saveMeshes(obj, fileName, QStringLiteral("stl"), true);
        reason = writer.errorString();
    }
    if (!ok)
        qDebug() << "Error saving mesh";
    m_pScene->deleteNewObject(obj);
    QApplication::restoreOverrideCursor();
    // The user must not take a failed save for a saved model.
    if (!ok)
        QMessageBox::warning(this, tr("Warning"),
                             tr("The model could not be saved to %1.").arg(native(fileName))
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
    return ok;
}

void MainWindow::onSaveModelFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    bool single = false;
    const QString name = m_pScene->getFileName(&single, false);
    // Writing straight over the source needs one single file name for the platform. Otherwise
    // there is no obvious target and the user is asked for one.
    if (!single || name.isEmpty()) {
        onSaveAsModelFile();
        return;
    }
    if (saveModel(name)) {
        statusBar()->showMessage(tr("Model: %1 saved").arg(QFileInfo(name).baseName()), 2000);
    }
}

void MainWindow::onSaveAsModelFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    QString name = QFileDialog::getSaveFileName(
        this, tr("Save model file"), CGlobalSettings::getDialogFolder(CGlobalSettings::ModelFile),
        MeshLoader().saveFilterString());
    if (name.isEmpty())
        return;
    // The data is STL whatever name was typed, so "part" becomes "part.stl" and "part.obj" becomes
    // "part.obj.stl".
    name = withExtension(name, QStringLiteral(".stl"));
    if (!saveModel(name))
        return;
    // Reached only after a successful save, so a failed or cancelled one changes neither the
    // remembered folder nor the recent list.
    CGlobalSettings::setLastPath(CGlobalSettings::ModelFile, QFileInfo(name).absolutePath());
    statusBar()->showMessage(tr("Model: %1 saved").arg(QFileInfo(name).baseName()), 2000);
    setCurrentFile(name, false);
}

void MainWindow::openFileOnStart()
{
    const QStringList args = QCoreApplication::arguments();
    int i = 0;
    for (; i < args.size(); ++i) {
        qDebug() << "The " << i << "th argument is" << args[i];
        if (args[i] == QLatin1String("-o"))
            break;
    }
    // Covers both a missing "-o", where i equals the argument count, and a "-o" with nothing after
    // it. For "app -o a.stl" i is 1 and the path is argument 2; for "app -o" the test is 2 >= 2
    // and nothing is opened.
    if (i + 1 >= args.size())
        return;
    const QString path = args[i + 1];
    qDebug() << "Try to open the file:" << path;
    const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
    if (type == CGlobalSettings::ModelFile)
        loadModelFile(path);
    else if (type == CGlobalSettings::ProjectFile)
        loadProjectFile(path);
}

namespace {

// A dropped file is read, never taken away: the drop is a copy whatever the
// source proposes, so a file manager that honours Move keeps the user's file.
// A source that offers no copy is refused.
bool acceptAsCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    // The action is set explicitly before accepting; acceptProposedAction would take over whatever
    // the source suggested, Move included.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Only a drag of exactly one URL is accepted on entry.
    if (!data->hasUrls() || data->urls().size() != 1)
        return;
    const QString path = data->urls().first().toLocalFile();
    qDebug() << "Dropped file:" << path;
    // toLocalFile gives an empty string for a URL that is not a local file, such as a web link.
    if (path.isEmpty())
        return;
    const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
    if (type == CGlobalSettings::ModelFile || type == CGlobalSettings::ProjectFile)
        acceptAsCopy(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move proposes the action anew (Shift asks for Move).
    if (event->isAccepted())
        acceptAsCopy(event);
}

// Loads one file per drop, and a project wins over models: with one model and one project dropped
// together, the project is loaded and the model is ignored.
void MainWindow::dropEvent(QDropEvent *event)
{
    if (!acceptAsCopy(event))
        return;
    QStringList models, projects;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        qDebug() << "Dropped file:" << path;
        if (path.isEmpty())
            continue;
        const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
        if (type == CGlobalSettings::ProjectFile)
            projects << path;
        else if (type == CGlobalSettings::ModelFile)
            models << path;
    }
    if (!projects.isEmpty())
        loadProjectFile(projects.first());
    else if (!models.isEmpty())
        loadModelFile(models.first());
}

// ---- projects ----------------------------------------------------------------------

void MainWindow::onNewJob()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    if (mayClearPlatform())
        clearJob();
}

// Returns true when the caller may go on to clear. Unsaved changes bring the save question, a
// clean but filled platform a plain confirmation that defaults to No, and a clean empty one no
// question at all. The user therefore answers at most one of the two.
bool MainWindow::mayClearPlatform()
{
    // Work that would be lost is asked about as closing the window does.
    if (!m_pUndoStack->isClean())
        return askToSaveChanges();
    if (m_pScene->getObjectCount() == 0)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        nullptr, tr("Attention"),
        tr("This operation will clear the platform.\nDo you want to continue?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void MainWindow::clearJob()
{
    // Without a project name the next Save asks for one instead of writing the new job over the
    // old project.
    m_sProjectFileName.clear();
    if (m_pScene->getObjectCount() != 0)
        getView()->clearPlatform();
    // Nothing of the old platform can be undone.
    m_pUndoStack->clear();
}

void MainWindow::onLoadProjectFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Vellumcraft Desktop project file"),
        CGlobalSettings::getDialogFolder(CGlobalSettings::ProjectFile), tr("*.vcpro"));
    if (!path.isEmpty())
        loadProjectFile(path);
}

void MainWindow::onOpenRecentProjectFile()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        loadProjectFile(action->data().toString());
}

// The busy check, the reading of the file and the user's consent all come before clearJob, and
// each can return with the current job intact. After clearJob there is no way back, so new checks
// that may refuse the file belong above it.
void MainWindow::loadProjectFile(const QString &fileName)
{
    if (m_pMeshLoader) {
        statusBar()->showMessage(tr("A model is still loading; try again when it is done."), 2000);
        return;
    }
    // A file that is no project changes nothing: it is read before the
    // platform is cleared.
    CProjectFile project(fileName);
    if (!project.read()) {
        QMessageBox::warning(nullptr, tr("Warning"), project.errorString());
        return;
    }
    if (!mayClearPlatform())
        return;
    // Also from an empty platform: nothing done before the project can be
    // undone into it.
    clearJob();
    // The profile first, so the models are sliced with it.
    const QString profileFile = project.profileFile();
    // The tests run left to right: no profile named, a path refused with its own message, then the
    // actual loading. If any of them fails, the models are still loaded, with the profile that is
    // in force.
    if (!profileFile.isEmpty() && !refusedAsNoFile(profileFile)
        && m_pProfileWatcher->LoadPredefinedSettings(profileFile)) {
        statusBar()->showMessage(tr("Profile: %1 loaded").arg(baseName(profileFile)), 2000);
        CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(profileFile));
    }
    // Set after clearJob, which empties this member.
    m_sProjectFileName = fileName;
    // Problems are collected during the load and shown together at the end, so no message box
    // interrupts the chain of models.
    m_projectProblems.clear();
    const QString missing = project.missingText();
    if (!missing.isEmpty())
        m_projectProblems << missing;

    m_pMeshLoader = new MeshLoader(project.modelFiles());
    connect(m_pMeshLoader, &MeshLoader::progress, m_pProgressBar, &QProgressBar::setValue);
    delete m_pLoadWatcher;
    m_pLoadWatcher = new QFutureWatcher<bool>();
    connect(m_pLoadWatcher, &QFutureWatcher<bool>::finished, this,
            &MainWindow::loadProjectFinished);
    m_pProgressBar->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no models no worker runs and no finished signal would come, so the closing step is
    // called directly.
    if (m_pMeshLoader->isQueueEmpty())
        finishProjectLoad();
    else
        loadProjectFile_2();
}

// Starts the worker for one model of the queue. Both callers make sure that the queue is not empty
// first.
void MainWindow::loadProjectFile_2()
{
    const QString name = m_pMeshLoader->getNextFileName();
    printableObject *obj = m_pScene->createNewObject(name);
    // This ends the whole project load, even with models left in the queue. The project name is
    // dropped too, so a later Save asks for a name and does not write a partly loaded platform
    // over the project.
    if (!obj) {
        qDebug() << "Error create printable object";
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
        m_sProjectFileName.clear();
        return;
    }
    m_pLoadingObject = obj;
    m_pProgressBar->setValue(0);
    MeshLoader *loader = m_pMeshLoader;
    m_loadFuture = QtConcurrent::run([loader, obj] { return loader->loadMeshes(obj); });
    // The same watcher follows each model of the project in turn.
    m_pLoadWatcher->setFuture(m_loadFuture);
}

void MainWindow::loadProjectFinished()
{
    if (!m_pMeshLoader || !m_pLoadingObject)
        return;
    printableObject *obj = m_pLoadingObject;
    // Cleared before the next step, because loadProjectFile_2 stores the next object in the same
    // member.
    m_pLoadingObject = nullptr;
    // Read before the queue moves on, while the loader still refers to the model that has just
    // finished.
    const QString file = m_pMeshLoader->getFileName();
    if (!m_loadFuture.result()) {
        qDebug() << "Error loading mesh" << file;
        m_pScene->deleteNewObject(obj);
        // The other models still come: the user is told which one did not.
        const QString reason = m_pMeshLoader->errorString();
        m_projectProblems << tr("The model %1 could not be read.").arg(native(file))
                + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    } else {
        glWidgetContainer *c = ui->widget;
        c->prepareAddingObject();
        m_pScene->appendNewObject(obj, true);
        c->changeObjectCount(changeLoadFile, 0, obj);
        GLWidget *view = getView();
        view->updateAllObject();
        view->updateGL();
        statusBar()->showMessage(tr("Model: %1 loaded").arg(baseName(file)), 2000);
    }
    // Continues the chain. With three models, this slot runs three times: the first two calls
    // start the next worker and the third finds the queue empty and closes the load.
    if (!m_pMeshLoader->isQueueEmpty())
        loadProjectFile_2();
    else
        finishProjectLoad();
}

void MainWindow::finishProjectLoad()
{
    QApplication::restoreOverrideCursor();
    CGlobalSettings::setLastPath(CGlobalSettings::ProjectFile, folderOf(m_sProjectFileName));
    setCurrentFile(m_sProjectFileName, true);
    statusBar()->showMessage(tr("Project: %1 loaded.").arg(baseName(m_sProjectFileName)), 2000);
    m_pProgressBar->hide();
    // The count can still be zero here, when the project names no models or none could be read.
    updateFileMenu(m_pScene->getObjectCount() != 0);
    delete m_pMeshLoader;
    m_pMeshLoader = nullptr;
    m_pScene->pushFree(true);
    // What is on the platform now is what the project holds.
    m_pUndoStack->setClean();
    if (!m_projectProblems.isEmpty()) {
        const QString text = m_projectProblems.join(QStringLiteral("\n\n"));
        // Emptied before the box opens: its event loop lets the user start another project, which
        // fills the same list.
        m_projectProblems.clear();
        QMessageBox::warning(nullptr, tr("Warning"), text);
    }
}

void MainWindow::onSaveProjectFile()
{
    saveProject(false);
}

void MainWindow::onSaveAsProjectFile()
{
    saveProject(true);
}

// Returns true only when the project was written. An empty platform, a cancelled file dialog and a
// failed write all give false, which askToSaveChanges passes on as "do not go on".
bool MainWindow::saveProject(bool askName)
{
    if (m_pScene->getObjectCount() == 0)
        return false;
    QString path = m_sProjectFileName;
    if (askName || path.isEmpty()) {
        const QString name = QFileDialog::getSaveFileName(
            this, tr("Save Vellumcraft Desktop project file"),
            CGlobalSettings::getDialogFolder(CGlobalSettings::ProjectFile), tr("*.vcpro"));
        if (name.isEmpty())
            return false;
        path = CProjectFile::fileNameFor(name);
    }
    // saveProjectFile takes over the new name only after a successful write, so a failed Save As
    // leaves the project tied to its former file.
    if (!saveProjectFile(path))
        return false;
    CGlobalSettings::setLastPath(CGlobalSettings::ProjectFile, folderOf(path));
    setCurrentFile(path, true);
    return true;
}

// True means that the caller may drop the current state: nothing was changed, the user chose
// Discard, or the save succeeded.
bool MainWindow::askToSaveChanges()
{
    if (m_pUndoStack->isClean())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Attention"),
        tr("The platform or the profile has changes that are not saved.\n"
           "Do you want to save them?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard)
        return true;
    // Cancel, or closing the box with Escape, ends up here and stops the caller.
    if (answer != QMessageBox::Save)
        return false;
    // With models the project holds the work; without, the profile alone.
    return m_pScene->getObjectCount() != 0 ? saveProject(false) : saveProfile();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A cancelled question or a failed save keeps the window open, so the work is still there.
    if (askToSaveChanges())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::saveProjectFile(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CProjectFile project(fileName);
    const bool ok = project.save(m_pScene, currentProfile());
    // Restored before the result is looked at, so the warning does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(nullptr, tr("Warning"), project.errorString());
        return false;
    }
    m_sProjectFileName = fileName;
    // Marks the present state as saved; askToSaveChanges stays silent until the undo stack moves
    // away from this point.
    m_pUndoStack->setClean();
    statusBar()->showMessage(tr("Project: %1 saved.").arg(project.baseName()), 2000);
    return true;
}
