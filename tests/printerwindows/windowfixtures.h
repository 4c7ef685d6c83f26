#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "cglobalsettings.h"

// Helpers of the printer window tests.
namespace WindowFixtures {

// Time-outs for what is not itself under test: a loaded machine running
// sanitized builds is slow, and every wait ends as soon as its condition holds.
constexpr int Slow = 30000;

// Every debug line written while a Capture lives.
class LogCapture
{
public:
    LogCapture() { s_lines.clear(); s_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }
    bool contains(const QString &text) const
    {
        for (const QString &line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        {
            QMutexLocker locker(&s_mutex);
            s_lines << msg;
        }
        if (s_previous)
            s_previous(type, context, msg);
    }
    static inline QStringList s_lines;
    static inline QMutex s_mutex;
    static inline QtMessageHandler s_previous = nullptr;
};

// Runs `action` on the first modal dialog of type T that becomes active
// (polling every 20 ms, up to Slow), then stops looking.
template<typename T>
void onModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("WindowFixtures::onModal"));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < Slow)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            action(dialog);
    });
    timer->start(20);
}

// Stops every onModal still looking: its action belongs to a test that ended
// and would act on the next test's dialog.
inline void cancelModals()
{
    const QList<QTimer *> timers
        = qApp->findChildren<QTimer *>(QStringLiteral("WindowFixtures::onModal"));
    for (QTimer *timer : timers) {
        timer->stop();
        timer->deleteLater();
    }
}

// A click through the X server, as a user's mouse gives it: the click lands
// on whatever is under the pointer when the server delivers it. Tests that
// use it run on a display of their own (OWN_DISPLAY).
inline bool xClick(const QPoint &global)
{
    return QProcess::execute("xdotool",
                             { "mousemove", "--sync", QString::number(global.x()),
                               QString::number(global.y()), "click", "1" })
        == 0;
}

// A key through the X server, to the window that has the focus.
inline bool xKey(const QString &key)
{
    return QProcess::execute("xdotool", { "key", key }) == 0;
}

// Text typed through the X server, key by key.
inline bool xType(const QString &text)
{
    return QProcess::execute("xdotool", { "type", "--delay", "30", text }) == 0;
}

// The connection settings a test starts from: local addressing of the
// simulator, nothing connected.
inline void resetConnectionSettings()
{
    CGlobalSettings::m_sIP = QStringLiteral("127.0.0.1");
    CGlobalSettings::m_sIPR.clear();
    CGlobalSettings::m_bSshConnection = false;
    CGlobalSettings::m_bWifiConnectionAvailable = false;
    CGlobalSettings::m_bSerialConnectionAvailable = false;
    CGlobalSettings::m_sSerialPort = QStringLiteral("auto");
    CGlobalSettings::m_sUID.clear();
    CGlobalSettings::m_sPassword.clear();
}

} // namespace WindowFixtures
