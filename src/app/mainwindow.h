#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include "settingsrecords.h"

class CPrinterController;
class CSlicer;
class CVideoPlayerLauncher;
class GLWidget;
class MeshLoader;
class QAction;
class QCloseEvent;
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
// hub, the slicing engine driver, the printer link and the undo stack; its
// form holds the view container in the centre. It wires them together,
// carries out every menu command (models, projects, profiles, G-code,
// printing, connection, camera, help), remembers its layout and the recent
// files, and on the way out saves the window state and the application-wide
// settings and stops every job and the view before the objects they work on go.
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
    CPrinterController *getPrinterController() const { return m_pPrinterController; }
    CVideoPlayerLauncher *getVideoLauncher() const { return m_pVideoLauncher; }
    // "Printer control..." (Connection menu) and "Plug-ins..." (Expert menu).
    QAction *controlPanelAction() const { return m_pControlPanelAction; }
    QAction *pluginsAction() const { return m_pPluginsAction; }
    QUndoStack *getUndoStack() const { return m_pUndoStack; }
    QProgressBar *getProgressBar() const { return m_pProgressBar; }
    QTimer *getProgressBarTimer() const { return m_pProgressBarTimer; }
    glWidgetContainer *getContainer() const;
    GLWidget *getView() const;
    Ui_MainWindow *form() const { return ui; }
    QList<QAction *> recentFileActions() const;
    QList<QAction *> recentProjectActions() const;
    // True from the start of a model or project load until its end has been handled.
    bool isLoading() const { return m_pMeshLoader != nullptr; }
    // Actions kept disabled because their commands do nothing.
    QSet<QAction *> unavailableActions() const { return m_unavailable; }
    // The engine's G-code is the result of a finished, successful run on the
    // scene and profile as they are now.
    bool isGCodeCurrent() const { return m_bGCodeCurrent; }
    QString projectFileName() const { return m_sProjectFileName; }

    // The undo history in a window of its own; closing it does not end the program.
    void createUndoView();

    // The layout file: "mwsettings.dat" in the settings folder's "windows" folder.
    static QString layoutFilePath();
    // Applies the stored geometry and tool-bar state; a missing or damaged
    // file changes nothing (false).
    bool loadLayout();
    bool saveLayout();
    // Fits the window into the available area of its screen, the window
    // manager's title bar included, moving it in where it stands out: the
    // form's size and a rectangle stored on a larger screen can be too large.
    void fitToScreen();

    void setCurrentFile(const QString &fileName, bool bProject);
    void setCurrentProject(const QString &fileName);
    void updateRecentFileActions();
    void updateRecentProjectActions();
    static QString strippedName(const QString &fullFileName);

    // Starts reading a model file in a worker; returns at once. Refused,
    // with a status message, while another load runs.
    void loadModelFile(const QString &fileName);
    // Reads the project, asks about the work on the platform (see
    // mayClearPlatform), then starts loading the project's models one after
    // another; returns at once.
    void loadProjectFile(const QString &fileName);
    // Writes the platform and the profile as a project; a failure is shown.
    bool saveProjectFile(const QString &fileName);
    // When the scene or the profile changed since the last save, asks whether
    // to save (as a project, or the profile alone with no model), discard or
    // cancel; true when the work may go.
    bool askToSaveChanges();
    // True when quitting left a model load behind that did not end within a
    // few seconds (a worker stuck in the kernel): the process must end
    // without waiting for the worker threads.
    static bool loadLeftBehind() { return s_bLoadLeftBehind; }

signals:
    void saveSettings(QString name);
    void deletePredefinedSettings(QStringList names);
    void SetLanguage(bool bOk, QString langName);

public slots:
    void onNewJob();
    void onLoadProjectFile();
    void onSaveProjectFile();
    void onSaveAsProjectFile();
    void onOpenRecentProjectFile();
    void loadProjectFinished();
    void onLoadModelFile();
    void onSaveModelFile();
    void onSaveAsModelFile();
    void openRecentFile();
    void loadModelFinished();
    void openFileOnStart();
    void onPrint();
    void onSaveGCode();
    void onShowSliceEngineLog();
    void onOpenProfile();
    void onSaveProfile();
    void onLoadProfileFromGCode();
    void onResetProfileToDefault();
    void onPreference();
    void onOptions();
    void onSaveCurrentSettings();
    void onDeletePredefenedSettings();
    void onWifi();
    void onCable();
    void onShowVideo();
    void onOpenExpertSettings();
    void onInstallDefaultMarlin();
    void onInstallCustomFirmware();
    void onRunFirstRunWizard();
    void onRunBedLevelingWizard();
    void onOnlineDocumentation();
    void onReportPorblem();
    void onCheckForUpdate();
    void onAboutVellum();
    void showProgressBar();
    void hideProgressBar(bool bOk);
    void onProgressBarTimer();
    void updateGuiAfterChangePreference();
    void updateFileMenu(bool bEnabled);
    void connectionEstablished(bool bWifi, bool bConnect, QString statStr);
    void onSetNewLanguage(QString langName);
    void setProfileName(QString name);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void modifyMainWindowControls();
    void retranslatePanelActions();
    void createProfile();
    void connectSlots();
    void createSlicer();
    bool language(const QString &langName);
    // Writes the scene's objects merged into one STL file.
    bool saveModel(const QString &fileName);
    // Enables an action unless its command does nothing.
    void setCommandEnabled(QAction *action, bool enabled);
    void loadProjectFile_2();
    // "Save project" (as... when askName or when there is no project yet);
    // true when the project was written.
    bool saveProject(bool askName);
    // "Save profile..."; true when the profile was written.
    bool saveProfile();
    // Before the platform is cleared for "New" or a project: unsaved work is
    // asked about as on closing, a saved platform with models gets the plain
    // question; true when the platform may go.
    bool mayClearPlatform();
    void clearJob();
    void finishProjectLoad();
    // The six parts of the live profile that go into files.
    profileLoaderStruct currentProfile() const;
    // Writes the engine's G-code with the live profile embedded to target;
    // false with the reason when anything could not be written.
    bool writeGCodeWithProfile(const QString &target, QString *error);
    // The name of the G-code copy that "Send G-Code..." hands over: named
    // after the models, never the engine's own output file.
    QString gcodeCopyName() const;
    void openConnectionDialog(bool bWifi);
    void onSliceRequested();
    void onSliceFinished(bool bOk);
    // Asks for slicing after a step that did not, once no drag is under way.
    void sliceUnslicedStep();
    void updateGCodeActions();
    bool isPrinterConnected() const;
    void openHelpPage(const QString &address);

    Ui_MainWindow *ui = nullptr;
    profile *m_pProfile = nullptr;
    profileWatcher *m_pProfileWatcher = nullptr;
    scene *m_pScene = nullptr;
    CSlicer *m_pSlicer = nullptr;
    CPrinterController *m_pPrinterController = nullptr;
    CVideoPlayerLauncher *m_pVideoLauncher = nullptr;
    QUndoStack *m_pUndoStack = nullptr;
    QUndoView *m_pUndoView = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QTimer *m_pProgressBarTimer = nullptr;
    QAction *m_pControlPanelAction = nullptr;
    QAction *m_pPluginsAction = nullptr;
    MeshLoader *m_pMeshLoader = nullptr;
    // The object the running load fills; it joins the scene only on success.
    printableObject *m_pLoadingObject = nullptr;
    QFuture<bool> m_loadFuture;
    QFutureWatcher<bool> *m_pLoadWatcher = nullptr;
    QAction *m_recentFileActs[5] = {};
    QAction *m_recentProjectActs[5] = {};
    QString m_sProjectFileName;
    // Models of the project being loaded that were missing or could not be read.
    QStringList m_projectProblems;
    // Actions whose commands do nothing: they stay disabled.
    QSet<QAction *> m_unavailable;
    // The platform holds models (the save commands are on).
    bool m_bModelsOpen = false;
    // See isGCodeCurrent().
    bool m_bGCodeCurrent = false;
    // A request came while the engine ran: that run's G-code is out of date.
    bool m_bSliceRunStale = false;
    // An undo step changed the scene or profile and nothing asked for slicing yet.
    bool m_bStepUnsliced = false;
    QTimer *m_pStepTimer = nullptr;
    // G-code is being produced or loaded into the preview.
    bool m_bProducing = false;
    static bool s_bLoadLeftBehind;
};
