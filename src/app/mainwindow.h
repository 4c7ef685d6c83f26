#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

class CSlicer;
class GLWidget;
class QEvent;
class QProgressBar;
class QTimer;
class QUndoStack;
class QUndoView;
class profile;
class profileWatcher;
class scene;

// The one top-level window. Owns the scene, the live profile with its change
// hub, the slicing engine driver and the undo stack, shows the 3D view in its
// centre, wires them together and, on the way out, saves the window state and
// the application-wide settings and stops every job and the view before the
// objects they work on go.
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
    GLWidget *getView() const { return m_pView; }

    // The undo history in a window of its own; closing it does not end the program.
    void createUndoView();

signals:
    void saveSettings(QString name);
    void deletePredefinedSettings(QStringList names);
    void SetLanguage(bool bOk, QString langName);

public slots:
    void showProgressBar();
    void hideProgressBar(bool bOk);
    void onProgressBarTimer();
    void updateGuiAfterChangePreference();
    void onSetNewLanguage(QString langName);
    void setProfileName(QString name);

protected:
    void changeEvent(QEvent *event) override;

private:
    void modifyMainWindowControls();
    void createProfile();
    void createSlicer();
    bool language(const QString &langName);
    void retranslate();

    profile *m_pProfile = nullptr;
    profileWatcher *m_pProfileWatcher = nullptr;
    scene *m_pScene = nullptr;
    CSlicer *m_pSlicer = nullptr;
    QUndoStack *m_pUndoStack = nullptr;
    QUndoView *m_pUndoView = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QTimer *m_pProgressBarTimer = nullptr;
    // The central widget until the view container takes the view in.
    GLWidget *m_pView = nullptr;
};
