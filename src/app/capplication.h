#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

// The application object: reads the machine preferences, points the engine
// folder at the program's own folder and installs the translations of the
// chosen language once, before any window exists. Every dialog opens at
// least at the size its layout asks for, so nothing in it opens cut off or
// behind scroll bars, whatever size it was designed or remembered at. When
// the active window closes and nothing else of the program takes the focus,
// the window it was opened over gets it back, so its shortcuts keep working.
class CApplication : public QApplication
{
    Q_OBJECT
public:
    CApplication(int &argc, char **argv);
    ~CApplication() override;

    // Looks for the catalogues of the language setting ("sys" or a code) in
    // the translation folder and installs them; see installLanguage.
    void language(const QString &setting, bool dotDecimalMark);

    // The language code of a setting: "sys" means the system locale's name
    // cut at its first "_" (a name without one, or starting with it, whole);
    // anything else is the code itself.
    static QString languageCode(const QString &setting, const QString &systemLocaleName);

    // When `folder` holds the program's catalogue for `code`, installs it and
    // Qt's two catalogues (an absent one stays an empty translator) and, unless
    // the dot-decimal mark is wanted, makes `code` the windows' number
    // language. Returns whether the program's catalogue was there.
    bool installLanguage(const QString &code, bool dotDecimalMark, const QString &folder);

    static CApplication *theApp();
    // 1 Qt's translator, 2 Qt base's, anything else the program's own.
    QTranslator *getTranslator(int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void returnFocusFrom(QWidget *closed);

    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;
    QTranslator m_qtBaseTranslator;
};
