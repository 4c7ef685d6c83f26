#pragma once

#include "cglobalsettings.h"
#include "profile.h"
#include "profilewatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// Widget tests run on the offscreen platform; the platform must be chosen
// before the application object exists.
#define VC_FORMS_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                              \
    {                                                                                             \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                  \
        QApplication app(argc, argv);                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                  \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }

namespace FormsTest {

// Answers every message box that opens while it lives with one button and
// keeps the texts shown, so a test sees what the user was told.
class MessageBoxAnswer : public QObject
{
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            texts << box->text();
            if (QAbstractButton *b = box->button(m_answer))
                b->click();
            else
                box->reject();
        });
        m_timer.start(5);
    }
    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// The live profile, the one undo stack and the change hub, as the main window
// owns them. The settings folder lives in the test's throwaway home.
struct Hub
{
    std::unique_ptr<profile> prof { new profile };
    std::unique_ptr<QUndoStack> stack { new QUndoStack };
    std::unique_ptr<profileWatcher> hub;

    Hub()
    {
        profile &p = *prof;
        hub.reset(new profileWatcher(p.getBaseSettings(), p.getAdvancedSettings(),
                                     p.getExpertSettings(), p.getPreferenceSettings(),
                                     p.getSupportSettings(), p.getStartGCode(), p.getEndGCode(),
                                     stack.get(), nullptr));
    }
    ~Hub()
    {
        hub.reset();
        stack.reset();
    }
};

// Removes the predefined sets and preference files earlier cases left.
inline void clearSettingsFolder()
{
    for (const QString &dir :
         { CGlobalSettings::getProfilePath(), CGlobalSettings::getMachinePath() }) {
        QDir d(dir);
        for (const QString &f : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(f);
    }
}

} // namespace FormsTest
