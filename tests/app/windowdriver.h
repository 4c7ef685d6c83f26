#pragma once

#include "capplication.h"
#include "cglobalsettings.h"
#include "filefixtures.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "scene.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

// Drives the modal dialogs that the main window's commands open, as a user
// would: a timer started before the command finds the dialog once it is the
// active modal widget and acts on it.
namespace WindowDriver {

// A file in the test's throwaway HOME.
inline QString home(const QString &name)
{
    return QDir::homePath() + QLatin1Char('/') + name;
}

// A cube of `size` mm as a binary STL.
inline bool writeCube(const QString &path, float size)
{
    return TestSupport::writeFile(path, TestSupport::binaryStl(TestSupport::cube(size)));
}

// Bounds for what is not itself under test; each wait ends as soon as its
// condition holds (sanitized builds on a loaded machine are slow).
constexpr int Slow = 60000;

// Loads a model as "Load model file..." does and waits for it.
inline bool load(MainWindow &w, const QString &path)
{
    const int before = w.getScene()->getObjectCount();
    w.loadModelFile(path);
    if (!QTest::qWaitFor([&] { return !w.isLoading(); }, Slow))
        return false;
    return w.getScene()->getObjectCount() == before + 1;
}

// The messages a status bar showed, in order, caught as they were shown: each
// goes after 2000 ms, sooner than a loaded machine may come to read it.
class StatusMessages
{
public:
    explicit StatusMessages(QStatusBar *bar) : m_spy(bar, &QStatusBar::messageChanged) { }
    // Every message shown since the start or the last clear(), its clearing aside.
    QStringList shown() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : m_spy)
            if (!args.first().toString().isEmpty())
                texts << args.first().toString();
        return texts;
    }
    QString last() const
    {
        const QStringList texts = shown();
        return texts.isEmpty() ? QString() : texts.last();
    }
    void clear() { m_spy.clear(); }

private:
    QSignalSpy m_spy;
};

// Runs `act` on the first active modal widget of type T (looked for every
// 20 ms for up to Slow ms). The returned flag tells whether it ran.
template<typename T> std::shared_ptr<bool> onModal(std::function<void(T *)> act)
{
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, done] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < Slow)
            return;
        // A file dialog takes keys only once its name field is shown.
        if (QFileDialog *files = qobject_cast<QFileDialog *>(static_cast<QObject *>(dialog))) {
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if ((!name || !name->isVisible()) && clock->elapsed() < Slow)
                return;
        }
        timer->stop();
        timer->deleteLater();
        if (dialog) {
            *done = true;
            act(dialog);
        }
    });
    timer->start(20);
    return done;
}

// Types `path` into the next file dialog and presses Return.
inline std::shared_ptr<bool> answerFileDialog(const QString &path)
{
    return onModal<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Presses `button` in the next message box; its text goes to *text.
inline std::shared_ptr<bool> answerMessageBox(QMessageBox::StandardButton button,
                                              QString *text = nullptr)
{
    return onModal<QMessageBox>([button, text](QMessageBox *box) {
        if (text)
            *text = box->text();
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

// Clicks the push button of that object name in the next modal dialog of type T.
template<typename T> std::shared_ptr<bool> clickInModal(const QString &buttonName)
{
    return onModal<T>([buttonName](T *dialog) {
        if (auto *b = dialog->template findChild<QAbstractButton *>(buttonName))
            b->click();
        else
            dialog->close();
    });
}

// The main of a test that drives the whole window: default settings, then
// the application started with "-o <HOME>/<startFile>" as a user names the
// start-up file on the command line, file dialogs without the platform's own
// (so keys reach them).
template<typename Test> int runWithStartFile(int argc, char **argv, const QString &startFile)
{
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();
    QVector<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args << QByteArray(argv[i]);
    args << QByteArray("-o") << QFile::encodeName(QDir::homePath() + QLatin1Char('/') + startFile);
    QVector<char *> appArgv;
    for (QByteArray &a : args)
        appArgv << a.data();
    int appArgc = appArgv.size();
    CApplication app(appArgc, appArgv.data());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

} // namespace WindowDriver
