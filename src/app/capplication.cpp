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
    return QApplication::eventFilter(watched, event);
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
