#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

#include <functional>

// Popup tests run on the offscreen platform, chosen before the application exists.
#define VC_POPUP_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                              \
    {                                                                                             \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                  \
        QApplication app(argc, argv);                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                  \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }

namespace PopupTest {

// Runs dialog.exec() with `during` called once the modal loop runs. A dialog
// that never ends is ended with -1 after the time-out, so a hang fails the
// test instead of blocking it; the time-out is long, as a loaded machine is slow.
inline int execWith(QDialog &dialog, const std::function<void()> &during, int timeoutMs = 60000)
{
    QTimer::singleShot(0, &dialog, during);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog]() { dialog.done(-1); });
    watchdog.start(timeoutMs);
    return dialog.exec();
}

// Saves the widget as <VC_SNAP_DIR>/<name>.png when that variable is set, so
// the popup can be looked at as a user sees it. Returns the grabbed picture.
inline QPixmap snap(QWidget &widget, const QString &name)
{
    const QPixmap picture = widget.grab();
    const QByteArray dir = qgetenv("VC_SNAP_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        picture.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return picture;
}

} // namespace PopupTest
