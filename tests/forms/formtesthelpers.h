#pragma once

#include "cglobalsettings.h"
#include "popupformbase.h"
#include "profile.h"
#include "profilewatcher.h"
#include "savepredefineddialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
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

// Runs an action once on the next modal dialog of type T that opens, as a
// user would answer it.
template<typename T> class ModalHandler : public QObject
{
public:
    explicit ModalHandler(std::function<void(T *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || handled)
                return;
            ++handled;
            m_timer.stop();
            m_act(dialog);
        });
        m_timer.start(5);
    }
    int handled = 0;

private:
    std::function<void(T *)> m_act;
    QTimer m_timer;
};

// Keeps every warning and critical message Qt reports while it lives (and
// still passes them on), so a test can require a quiet construction.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && (type == QtWarningMsg || type == QtCriticalMsg))
            s_current->warnings << text;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    static inline WarningRecorder *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// A popup whose base owns the grid layout carries its generated form on a body
// at row 1, under the title bar at row 0; the popup keeps the form's object
// name and, while hidden, its designed size. formWidget is one of the form's.
inline void checkPopupBody(CPopupFormBase *popup, const QString &formName, const QSize &size,
                           QWidget *formWidget)
{
    QCOMPARE(popup->objectName(), formName);
    QCOMPARE(popup->size(), size);
    auto *grid = qobject_cast<QGridLayout *>(popup->layout());
    QVERIFY(grid);
    auto *body = popup->findChild<QWidget *>(formName + QStringLiteral("Body"),
                                             Qt::FindDirectChildrenOnly);
    QVERIFY(body);
    QVERIFY(body->isAncestorOf(formWidget));
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(body), &row, &column, &rows, &columns);
    QCOMPARE(row, 1);
    QCOMPARE(column, 0);
    row = -1;
    grid->getItemPosition(grid->indexOf(popup->titleBar()), &row, &column, &rows, &columns);
    QCOMPARE(row, 0);
}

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

// A widget of a form by object name; a missing name is a broken form.
template<typename T> T *child(QObject *form, const char *name)
{
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return w;
}

// Answers the next "save settings" dialog after keeping the name it proposed
// and the sets it listed; `answer` then acts on the dialog and its name field.
class SaveDialogAnswer
{
public:
    using Answer = std::function<void(savePredefinedDialog *, QLineEdit *)>;
    explicit SaveDialogAnswer(Answer answer)
        : m_handler([this, answer](savePredefinedDialog *dlg) {
              auto *name = child<QLineEdit>(dlg, "lineEditName");
              proposed = name->text();
              auto *list = child<QListWidget>(dlg, "listWidgetNames");
              for (int i = 0; i < list->count(); ++i)
                  listed << list->item(i)->text();
              answer(dlg, name);
          })
    {
    }
    int handled() const { return m_handler.handled; }

    QString proposed = QStringLiteral("not asked");
    QStringList listed;

private:
    ModalHandler<savePredefinedDialog> m_handler;
};

// Shell thicknesses a nozzle width snaps to, for every form that snaps them.
inline void addShellSnapRows()
{
    QTest::addColumn<double>("nozzle");
    QTest::addColumn<double>("shell");
    QTest::addColumn<double>("snapped");
    QTest::addColumn<double>("step");
    QTest::newRow("0.4, 1.0") << 0.4 << 1.0 << 0.8 << 0.4;
    QTest::newRow("0.4, 0.9") << 0.4 << 0.9 << 0.8 << 0.4;
    QTest::newRow("0.4, 0.1 goes up to one nozzle") << 0.4 << 0.1 << 0.4 << 0.4;
    QTest::newRow("0.5, 1.0 stays") << 0.5 << 1.0 << 1.0 << 0.5;
    QTest::newRow("0.5, 0.3 goes up to one nozzle") << 0.5 << 0.3 << 0.5 << 0.5;
    QTest::newRow("0.5, 0.7 nearer below") << 0.5 << 0.7 << 0.5 << 0.5;
    QTest::newRow("0.5, 0.8 nearer above") << 0.5 << 0.8 << 1.0 << 0.5;
    QTest::newRow("nozzle 0 ignored") << 0.0 << 1.0 << 1.0 << 0.1;
}

// Field-by-field pictures of the records, so a comparison names the field
// that differs.
inline QString fieldText(double v) { return QString::number(v, 'g', 17); }
inline QString fieldText(int v) { return QString::number(v); }
inline QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
#define VC_FIELD(r, f) QStringLiteral(#f "=") + fieldText(r.f)
inline QStringList dump(const baseSettings &r)
{
    QStringList l { VC_FIELD(r, LayerHeight), VC_FIELD(r, ShellThickness),
                    VC_FIELD(r, BottomTopThickness), VC_FIELD(r, FillDensity),
                    VC_FIELD(r, PrintSpeed), VC_FIELD(r, supportType),
                    VC_FIELD(r, platformAdhesionType), VC_FIELD(r, enableRetraction),
                    VC_FIELD(r, PrintBedTemperature), VC_FIELD(r, supportDualExtrusionType),
                    VC_FIELD(r, predefinedSettings), VC_FIELD(r, numExtrusion),
                    VC_FIELD(r, AutoLevel), VC_FIELD(r, LayerSurfaceType) };
    for (int i = 0; i < 4; ++i)
        l << QStringLiteral("PrintingTemperature[%1]=%2").arg(i).arg(fieldText(r.PrintingTemperature[i]));
    return l;
}
inline QStringList dump(const advancedSettings &r)
{
    return { VC_FIELD(r, NozzleSize),         VC_FIELD(r, RetractionSpeed),
             VC_FIELD(r, RetractionDistance), VC_FIELD(r, RetractionDualAmount),
             VC_FIELD(r, InitialLayerThickness), VC_FIELD(r, CutOffObjectBottom),
             VC_FIELD(r, DualExtrusionOverlap), VC_FIELD(r, TravelSpeed),
             VC_FIELD(r, BottomLayerSpeed),   VC_FIELD(r, InfillSpeed),
             VC_FIELD(r, SolidareaSpeed),     VC_FIELD(r, Inset0Speed),
             VC_FIELD(r, InsetxSpeed),        VC_FIELD(r, MinimalLayerTime),
             VC_FIELD(r, EnableCoolingFan) };
}
inline QStringList dump(const expertSettings &r)
{
    QStringList l {
        VC_FIELD(r, LineCount),          VC_FIELD(r, StartDistance),
        VC_FIELD(r, FanOnLayerNumber),   VC_FIELD(r, FanSpeedMin),
        VC_FIELD(r, FanSpeedMax),        VC_FIELD(r, MinimumSpeed),
        VC_FIELD(r, CoolHeadLift),       VC_FIELD(r, SolidInfillTop),
        VC_FIELD(r, SolidInfillBottom),  VC_FIELD(r, InfillOverlap),
        VC_FIELD(r, MaterialAmount),     VC_FIELD(r, BrimLineAmount),
        VC_FIELD(r, ExtraMargin),        VC_FIELD(r, LineSpacing),
        VC_FIELD(r, BaseThickness),      VC_FIELD(r, BaseLineWidth),
        VC_FIELD(r, InterfaceThickness), VC_FIELD(r, InterfaceLineWidth),
        VC_FIELD(r, CombineTypeA),       VC_FIELD(r, CombineTypeB),
        VC_FIELD(r, KeepOpenFaces),      VC_FIELD(r, ExtensiveStitching),
        VC_FIELD(r, FilamentFlow),       VC_FIELD(r, MinLength),
        VC_FIELD(r, SupportXYDistance),  VC_FIELD(r, SupportZDistance),
        VC_FIELD(r, RetractioMinTravel), VC_FIELD(r, RetractionCombing),
        VC_FIELD(r, RetractionMinExtrusion), VC_FIELD(r, SpiralizeOuterContour),
        VC_FIELD(r, OnlyFollowMeshSurface), VC_FIELD(r, Airgap),
        VC_FIELD(r, FirstLayerAirgap),   VC_FIELD(r, SurfaceLayers),
        VC_FIELD(r, SurfaceLayerThickness), VC_FIELD(r, SurfaceLayerLineWidth),
        VC_FIELD(r, WipeTowerVolume),    VC_FIELD(r, RetractionHop),
        VC_FIELD(r, FanFullHeight),      VC_FIELD(r, SupportAngle),
        VC_FIELD(r, SupportType)
    };
    for (int i = 0; i < 4; ++i)
        l << QStringLiteral("FilamentDiameter[%1]=%2").arg(i).arg(fieldText(r.FilamentDiameter[i]));
    return l;
}
#undef VC_FIELD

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
