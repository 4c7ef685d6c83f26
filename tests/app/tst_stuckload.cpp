#include "filefixtures.h"
#include "meshfixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <xcb/xcb.h>

// The built application as a user starts it ("-o" and a model file) on the
// test's X server, closed as a window manager closes a window: a model path
// that is a named pipe is refused, and a load stuck in the kernel does not
// keep the program from ending.

namespace {

// Bounds for what is not itself under test: starting a sanitized build with
// software OpenGL on a loaded machine is slow.
constexpr int Slow = 90000;

const QString kMainTitle = QStringLiteral("Vellumcraft Desktop");

// The top-level windows of another process on the X server, and the close
// request a window manager sends for them.
class XWindows
{
public:
    XWindows()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
    }
    ~XWindows() { xcb_disconnect(m_c); }
    bool ok() const { return m_root != 0; }

    // The shown window of process `pid` titled `title`; 0 when there is none.
    xcb_window_t find(qint64 pid, const QString &title)
    {
        xcb_query_tree_reply_t *tree
            = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return 0;
        xcb_window_t found = 0;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (shown && property(w, m_pid, XCB_ATOM_CARDINAL).size() == 4
                && *reinterpret_cast<const quint32 *>(
                       property(w, m_pid, XCB_ATOM_CARDINAL).constData())
                    == quint32(pid)
                && QString::fromUtf8(property(w, m_name, m_utf8)) == title)
                found = w;
        }
        free(tree);
        return found;
    }

    // What a window manager does when the user clicks the window's close button.
    void close(xcb_window_t w)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        free(reply);
        return a;
    }
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = 0, m_name = 0, m_utf8 = 0, m_protocols = 0, m_delete = 0;
};

// The built application, ended by kill if a test leaves it running.
class App
{
public:
    explicit App(const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        m_process.setProcessEnvironment(env);
    }
    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    void start(const QString &modelFile)
    {
        m_process.start(QStringLiteral(VC_BIN_DIR "/vellumcraftdesktop"), { "-o", modelFile });
    }
    QProcess &process() { return m_process; }
    // Its diagnostics so far.
    QString log()
    {
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_log;
    }

private:
    QProcess m_process;
    QString m_log;
};

// Waits for `condition` while the application runs, for up to `ms`.
bool waitFor(App &app, const std::function<bool()> &condition, int ms = Slow)
{
    QDeadlineTimer bound(ms);
    while (!condition()) {
        if (bound.hasExpired() || app.process().state() == QProcess::NotRunning)
            return condition();
        app.process().waitForReadyRead(50);
    }
    return true;
}

} // namespace

class tst_StuckLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedPipeIsRefused();
    void quitDoesNotWaitForAStuckLoad();

private:
    QTemporaryDir m_dir;
};

void tst_StuckLoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(XWindows().ok(), "no X server");
    QVERIFY(QFileInfo(VC_BIN_DIR "/vellumcraftdesktop").isExecutable());
}

void tst_StuckLoad::namedPipeIsRefused()
{
    const QString pipe = m_dir.filePath("x.stl");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    App app;
    app.start(pipe);
    XWindows x;
    // The refusal says what the file is, and the user reads it in a message box.
    QVERIFY2(waitFor(app, [&] { return app.log().contains(pipe + " is a named pipe (FIFO)"); }),
             qPrintable(app.log().right(2000)));
    xcb_window_t box = 0;
    QVERIFY(waitFor(app, [&] { return (box = x.find(app.process().processId(), "Warning")); }));
    x.close(box);
    QVERIFY(waitFor(app, [&] { return !x.find(app.process().processId(), "Warning"); }));

    // Nothing is left loading: the window closes and the program ends.
    xcb_window_t window = x.find(app.process().processId(), kMainTitle);
    QVERIFY(window);
    x.close(window);
    QVERIFY2(app.process().waitForFinished(Slow), "the program did not end");
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

void tst_StuckLoad::quitDoesNotWaitForAStuckLoad()
{
    // A regular model file whose open never returns, as on a stalled network
    // mount: the preloaded library makes the worker's open of it block in
    // the kernel.
    const QString model = m_dir.filePath("stalled.stl");
    QVERIFY(TestSupport::writeFile(model, TestSupport::binaryStl(TestSupport::cube(10.0f))));
    QProcessEnvironment env;
    env.insert("LD_PRELOAD", VC_STALL_LIBRARY);
    env.insert("VC_STALL_PATH", model);
    // The sanitizer's runtime comes after the preloaded library.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS",
               (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
    App app(env);
    app.start(model);
    XWindows x;
    QVERIFY2(waitFor(app, [&] { return QFile::exists(model + ".stalled"); }),
             qPrintable(app.log().right(2000)));
    xcb_window_t window = 0;
    QVERIFY(waitFor(app, [&] { return (window = x.find(app.process().processId(), kMainTitle)); }));

    // The user closes the window while the worker cannot come back.
    x.close(window);
    QVERIFY2(app.process().waitForFinished(30000), "the program waits for the stuck load");
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_StuckLoad)
#include "tst_stuckload.moc"
