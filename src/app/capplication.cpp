#include "capplication.h"

#include "cglobalsettings.h"
#include "mainwindow.h"
#include "popupformbase.h"
#include "preferenceloader.h"
#include "vcresources.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWindow>

CApplication::CApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    preferenceSettings preferences {};
    preferenceLoader loader;
    loader.loadPreferenceSettings(&preferences);
    CGlobalSettings::vellumPath = QCoreApplication::applicationDirPath();
    language(preferences.Language, preferences.UsingDotDecimalMark);
    installEventFilter(this);
}

bool CApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Before the dialog's own show handling, which centres it by its size.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow())
            CPopupFormBase::growToContents(dialog);
    }
    // The window system hands a key to a window of ours while Qt knows of no
    // active window (it lost track when a dialog closed): that window has the
    // focus, and its shortcuts must see it as the active one.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && !activeWindow()) {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->isVisible() && window->windowType() != Qt::Popup)
            setActiveWindow(window);
    }
    // A window loses the activation before it is hidden; once hidden, see
    // whether anything took the focus after it.
    if (event->type() == QEvent::WindowDeactivate && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->windowType() != Qt::Popup
            && window->windowType() != Qt::ToolTip && !activeWindow()) {
            QPointer<QWidget> closed(window);
            QTimer::singleShot(0, this, [this, closed] { returnFocusFrom(closed); });
        }
    }
    return QApplication::eventFilter(watched, event);
}

// A dialog without a parent (a progress dialog, a question) is a window of
// its own: when it closes, a window manager may leave the focus with no
// window at all, and then no shortcut of the main window works until the
// user clicks into it.
void CApplication::returnFocusFrom(QWidget *closed)
{
    // Still shown: the user went to another window, which keeps the focus.
    if ((closed && closed->isVisible()) || activeWindow())
        return;
    QWidget *next = activeModalWidget();
    if (!next && closed && closed->parentWidget())
        next = closed->parentWidget()->window();
    if (!next || !next->isVisible()) {
        next = nullptr;
        for (QWidget *w : topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                next = w;
                break;
            }
        }
    }
    // A window not yet on the screen is activated as it comes.
    if (next && next->isVisible() && next->windowHandle() && next->windowHandle()->isExposed())
        next->activateWindow();
}

CApplication::~CApplication()
{
    // The members go in reverse order; each removes itself from the application.
}

CApplication *CApplication::theApp()
{
    return qobject_cast<CApplication *>(QCoreApplication::instance());
}

QTranslator *CApplication::getTranslator(int type)
{
    if (type == 1)
        return &m_qtTranslator;
    if (type == 2)
        return &m_qtBaseTranslator;
    return &m_appTranslator;
}

void CApplication::language(const QString &setting, bool dotDecimalMark)
{
    CGlobalSettings::initLanguageList();
    installLanguage(languageCode(setting, QLocale::system().name()), dotDecimalMark,
                    CGlobalSettings::getTranslationPath());
}

QString CApplication::languageCode(const QString &setting, const QString &systemLocaleName)
{
    if (setting != QLatin1String("sys"))
        return setting;
    const int underscore = systemLocaleName.indexOf(QLatin1Char('_'));
    return underscore > 0 ? systemLocaleName.left(underscore) : systemLocaleName;
}

bool CApplication::installLanguage(const QString &code, bool dotDecimalMark,
                                   const QString &folder)
{
    const auto catalogue = [&folder](const QString &language) {
        return QStringLiteral("%1%2_%3.qm").arg(folder, QStringLiteral("vellumcraftdesktop"),
                                                language);
    };
    const QString program = catalogue(code);
    if (!QFile::exists(program)) {
        // The texts stay English; the English catalogue, or its embedded
        // copy, gives them their plural forms ("1 minute", "2 minutes").
        vcInitResources();
        if (m_appTranslator.load(catalogue(QStringLiteral("en")))
            || m_appTranslator.load(QStringLiteral(":/lang/en"))) {
            removeTranslator(&m_appTranslator);
            installTranslator(&m_appTranslator);
        }
        return false;
    }

    const QString qtFolder = folder + QStringLiteral("Qt") + QDir::separator();
    // Qt's catalogues are optional: a missing one leaves an empty translator.
    const QString catalogues[3] = { program, qtFolder + QStringLiteral("qt_%1.qm").arg(code),
                                    qtFolder + QStringLiteral("qtbase_%1.qm").arg(code) };
    QTranslator *translators[3] = { &m_appTranslator, &m_qtTranslator, &m_qtBaseTranslator };
    for (int i = 0; i < 3; ++i) {
        translators[i]->load(catalogues[i]);
        // Installed once, however often a language is applied.
        removeTranslator(translators[i]);
        installTranslator(translators[i]);
    }
    if (!dotDecimalMark) {
        CPopupFormBase::m_sLang = code;
        MainWindow::m_sLang = code;
    }
    return true;
}
