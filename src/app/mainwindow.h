#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

class CSlicer;
class GLWidget;
class MeshLoader;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QProgressBar;
class QTimer;
class QUndoStack;
class QUndoView;
class Ui_MainWindow;
class glWidgetContainer;
class printableObject;
class profile;
class profileWatcher;
class scene;

// The one top-level window. Owns the scene, the live profile with its change
// hub, the slicing engine driver and the undo stack; its form holds the view
// container in the centre. It wires them together, brings models in and
// writes them out, remembers its layout and the recent files, and on the
// way out saves the window state and the application-wide settings and
// stops every job and the view before the objects they work on go.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Language code whose locale the windows use for numbers; empty keeps
    // each window's own locale.
    static QString m_sLang;

    scene *getScene() const { return m_pScene; }
    profile *getProfile() const { return m_pProfile; }
    profileWatcher *getProfileWatcher() const { return m_pProfileWatcher; }
    CSlicer *getSlicer() const { return m_pSlicer; }
    QUndoStack *getUndoStack() const { return m_pUndoStack; }
    QProgressBar *getProgressBar() const { return m_pProgressBar; }
    QTimer *getProgressBarTimer() const { return m_pProgressBarTimer; }
    glWidgetContainer *getContainer() const;
    GLWidget *getView() const;
    Ui_MainWindow *form() const { return ui; }
    QList<QAction *> recentFileActions() const;
    QList<QAction *> recentProjectActions() const;
    // True from the start of a model load until its end has been handled.
    bool isLoading() const { return m_pMeshLoader != nullptr; }

    // The undo history in a window of its own; closing it does not end the program.
    void createUndoView();

    // The layout file: "mwsettings.dat" in the settings folder's "windows" folder.
    static QString layoutFilePath();
    // Applies the stored geometry and tool-bar state; a missing or damaged
    // file changes nothing (false).
    bool loadLayout();
    bool saveLayout();

    void setCurrentFile(const QString &fileName, bool bProject);
    void setCurrentProject(const QString &fileName);
    void updateRecentFileActions();
    void updateRecentProjectActions();
    static QString strippedName(const QString &fullFileName);

    // Starts reading a model file in a worker; returns at once. Refused,
    // with a status message, while another load runs.
    void loadModelFile(const QString &fileName);

signals:
    void saveSettings(QString name);
    void deletePredefinedSettings(QStringList names);
    void SetLanguage(bool bOk, QString langName);

public slots:
    void onLoadModelFile();
    void onSaveModelFile();
    void onSaveAsModelFile();
    void openRecentFile();
    void loadModelFinished();
    void openFileOnStart();
    void showProgressBar();
    void hideProgressBar(bool bOk);
    void onProgressBarTimer();
    void updateGuiAfterChangePreference();
    void updateFileMenu(bool bEnabled);
    void onSetNewLanguage(QString langName);
    void setProfileName(QString name);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void modifyMainWindowControls();
    void createProfile();
    void connectSlots();
    void createSlicer();
    bool language(const QString &langName);
    // Writes the scene's objects merged into one STL file.
    bool saveModel(const QString &fileName);
    // Enables an action unless its command is not there yet.
    void setCommandEnabled(QAction *action, bool enabled);

    Ui_MainWindow *ui = nullptr;
    profile *m_pProfile = nullptr;
    profileWatcher *m_pProfileWatcher = nullptr;
    scene *m_pScene = nullptr;
    CSlicer *m_pSlicer = nullptr;
    QUndoStack *m_pUndoStack = nullptr;
    QUndoView *m_pUndoView = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QTimer *m_pProgressBarTimer = nullptr;
    MeshLoader *m_pMeshLoader = nullptr;
    // The object the running load fills; it joins the scene only on success.
    printableObject *m_pLoadingObject = nullptr;
    QFuture<bool> m_loadFuture;
    QFutureWatcher<bool> *m_pLoadWatcher = nullptr;
    QAction *m_recentFileActs[5] = {};
    QAction *m_recentProjectActs[5] = {};
    QString m_sProjectFileName;
    // Actions whose commands come with later work: they stay disabled.
    QSet<QAction *> m_unavailable;
};
