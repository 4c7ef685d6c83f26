/*
 * Drives the rotate, scale and translate popups through their real widgets and compares two
 * results: what the fields show and which signals leave the form. A Sent recorder attached to a
 * form turns its signals into strings in order of emission, so whatever happened before it was
 * attached does not count. Entries made in a field must send, while values, sizes and ranges set
 * through the form's own setters must change the fields silently. Scale prepares a scale popup by
 * a fixed sequence: reporting off, model size, range, then factors. Slots ending in _data supply
 * the rows for the test of the same name.
 */
#include "popuptesthelpers.h"
#include "rotatemodelform.h"
#include "scalemodelform.h"
#include "translatemodelform.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// Searches the whole child tree by object name. A missing widget aborts the run through qFatal, so
// callers use the result without a null check. The form keeps ownership.
template<typename T> T *child(QObject *form, const char *name)
{
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return w;
}

// What a popup sent, in order, as "Signal(value,axis)".
struct Sent
{
    // Grows in order of emission. Tests clear it between steps when only the next action should
    // count.
    QStringList names;
    // V is deduced from the signal, so one template serves whole and fractional values. arg()
    // writes numbers with a dot and without trailing zeros whatever the language: 2.0 becomes "2"
    // and 1.5 stays "1.5". The connection has no context object and lasts as long as the form, so
    // the recorder must stay at its address while signals can arrive.
    template<typename Form, typename V> void value(Form *f, void (Form::*sig)(V, char))
    {
        QObject::connect(f, sig, [this](V v, char axis) {
            names << QStringLiteral("SetValue(%1,%2)").arg(v).arg(QLatin1Char(axis));
        });
    }
    // These two signals belong to the common base class, so one function covers the three popups.
    // ToMax of the scale popup is not recorded; its test counts it separately.
    void base(modelTransform *f)
    {
        QObject::connect(f, &modelTransform::Reset, [this]() { names << "Reset"; });
        QObject::connect(f, &modelTransform::CloseForm, [this]() { names << "CloseForm"; });
    }
    // The overloads exist because SetValue is named through the concrete form class. A
    // modelTransform pointer is not enough to build a recorder.
    explicit Sent(rotateModelForm *f)
    {
        value(f, &rotateModelForm::SetValue);
        base(f);
    }
    explicit Sent(scaleModelForm *f)
    {
        value(f, &scaleModelForm::SetValue);
        base(f);
    }
    explicit Sent(translateModelForm *f)
    {
        value(f, &translateModelForm::SetValue);
        base(f);
    }
};

// Replaces the field's text as a user does: select all, type, Return.
void type(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    // With everything selected, the first key replaces the old text; otherwise the digits would be
    // inserted into it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A scale popup with its fields looked up and one model loaded. The pointers refer to children of
// form and are valid only as long as this object.
struct Scale
{
    scaleModelForm form { 0, 0, 205, 205, 200, nullptr };
    // Index 0, 1, 2 stands for X, Y, Z, here and in mm.
    QDoubleSpinBox *factor[3];
    QDoubleSpinBox *mm[3];
    QCheckBox *uniform;

    // The container's sequence when a model is selected.
    Scale(double x, double y, double z, double sx = 1, double sy = 1, double sz = 1)
    {
        const char *f[3] = { "doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ" };
        const char *m[3] = { "doubleSpinBoxXmm", "doubleSpinBoxYmm", "doubleSpinBoxZmm" };
        for (int a = 0; a < 3; ++a) {
            factor[a] = child<QDoubleSpinBox>(&form, f[a]);
            mm[a] = child<QDoubleSpinBox>(&form, m[a]);
        }
        uniform = child<QCheckBox>(&form, "checkBoxUniformScale");
        // Size and range changes can clamp a field, which must not look like user input. Nothing
        // here turns reporting on again: scaleShowsWhatWasSet checks that it is on once setScale
        // has run.
        form.setReporting(false);
        form.setModelIndex(0);
        form.setModelSize(0, x, y, z);
        // The limits are worked out from the model size, so the size must be in place first. The
        // factors follow last, because a spin box clamps a value to the range in force at that
        // moment.
        form.setRange();
        form.setScale(sx, sy, sz);
    }
    // Joins three factors and three sizes in mm, as in "1.000 1.000 1.000 10.0 20.0 40.0". It
    // takes the text rather than the value, so the number of decimals is compared too.
    QString shown() const
    {
        QStringList l;
        for (int a = 0; a < 3; ++a)
            l << factor[a]->text();
        for (int a = 0; a < 3; ++a)
            l << mm[a]->text();
        return l.join(' ');
    }
};

} // namespace

class tst_ModelTransform : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The language is static and
    // would otherwise carry over, for instance from the German row into the tests after it.
    void init() { CPopupFormBase::m_sLang.clear(); }

    // A size of 0 is stored as 1, for the model as well as the platform. Factors are sizes in mm
    // divided by the model size, so a 0 would leave them undefined.
    void sizesAreNeverZero()
    {
        rotateModelForm form(0, 0, 205, 205, 200, nullptr);
        form.setModelSize(3, 20, 0, 10);
        QCOMPARE(form.getModelIndex(), 3);
        QCOMPARE(form.modelSize(0), 20.0);
        QCOMPARE(form.modelSize(1), 1.0);
        QCOMPARE(form.modelSize(2), 10.0);
        form.setPlatformSize(0, 0, 0);
        QCOMPARE(form.platformSize(0), 1.0);
        QCOMPARE(form.platformSize(1), 1.0);
        QCOMPARE(form.platformSize(2), 1.0);
    }

    // What the rotate popup sends for user entries; the container merges a
    // run of entries on one axis into one undo step.
    void rotateUserEntries_data()
    {
        QTest::addColumn<QString>("box");
        // "type:30" types and presses Return, which sends the value once more
        // (the container merges it with the entry before); "up" is the arrow
        // key, "value:30" a spin of the field.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("shown");
        // Each key that makes a valid number sends at once: "3", then "30", then Return repeats
        // 30. The second entry replaces the text, so it starts at 4 and not at 304.
        QTest::newRow("X typed 30 then 45")
            << "spinBoxRotateX" << QStringList { "type:30", "type:45" }
            << QStringList { "SetValue(3,x)", "SetValue(30,x)", "SetValue(30,x)", "SetValue(4,x)",
                             "SetValue(45,x)", "SetValue(45,x)" }
            << 45;
        // setValue jumps straight to the number, so there is one signal per entry and no partial
        // value.
        QTest::newRow("X spun to 30 then 45") << "spinBoxRotateX" << QStringList { "value:30", "value:45" }
                                              << QStringList { "SetValue(30,x)", "SetValue(45,x)" } << 45;
        QTest::newRow("Y typed 30") << "spinBoxRotateY" << QStringList { "type:30" }
                                    << QStringList { "SetValue(3,y)", "SetValue(30,y)", "SetValue(30,y)" } << 30;
        // The field starts at 0 and steps by 5.
        QTest::newRow("Z two steps up") << "spinBoxRotateZ" << QStringList { "up", "up" }
                                        << QStringList { "SetValue(5,z)", "SetValue(10,z)" } << 10;
        // A lone minus is not yet a number and sends nothing. "-2" and "-20" are taken, the last 0
        // would give -200, below the minimum of -180, and is refused, so Return repeats -20.
        QTest::newRow("typed -200: the field takes no third digit")
            << "spinBoxRotateX" << QStringList { "type:-200" }
            << QStringList { "SetValue(-2,x)", "SetValue(-20,x)", "SetValue(-20,x)" } << -20;
        // The field already holds 0, and a spin box signals only a change.
        QTest::newRow("same value again sends nothing") << "spinBoxRotateY" << QStringList { "value:0" }
                                                        << QStringList {} << 0;
    }
    void rotateUserEntries()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, sent);
        QFETCH(int, shown);
        rotateModelForm form(0, 0, 205, 205, 200, nullptr);
        // The typed rows need a window that is on screen and can take keyboard focus.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Sent s(&form);
        auto *b = child<QSpinBox>(&form, qPrintable(box));
        for (const QString &in : inputs) {
            // The offsets 5 and 6 skip the prefixes "type:" and "value:". An input that is neither
            // "type:" nor "up" ends in the last branch and is read as a value.
            if (in.startsWith("type:"))
                type(b, in.mid(5));
            else if (in == "up") {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Up);
            } else
                b->setValue(in.mid(6).toInt());
        }
        QCOMPARE(s.names, sent);
        QCOMPARE(b->value(), shown);
        // The axis is the last letter of the box name: "spinBoxRotateX" gives 'X' here and 'x' in
        // the next check, since getRotation must accept both cases.
        QCOMPARE(form.getRotation(box.right(1).at(0).toLatin1()), shown);
        QCOMPARE(form.getRotation(box.right(1).toLower().at(0).toLatin1()), shown);
    }

    // setRotation is the program's way in: it must show the angle and keep quiet, also when the
    // same angle is set twice.
    void rotateShowsWithoutSending()
    {
        rotateModelForm form(0, 0, 205, 205, 200, nullptr);
        auto *x = child<QSpinBox>(&form, "spinBoxRotateX");
        QCOMPARE(x->minimum(), -180);
        QCOMPARE(x->maximum(), 180);
        QCOMPARE(x->singleStep(), 5);
        Sent s(&form);
        form.setRotation(45, 'x');
        form.setRotation(45, 'x');
        form.setRotation(-90, 'Z');
        // An unknown axis must leave the three angles alone, and reading it back gives 0.
        form.setRotation(30, 'q');
        QCOMPARE(form.getRotation('X'), 45);
        QCOMPARE(form.getRotation('z'), -90);
        QCOMPARE(form.getRotation('y'), 0);
        QCOMPARE(form.getRotation('q'), 0);
        QCOMPARE(s.names, QStringList());
        QVERIFY(form.isReporting());
        // Reporting is on again for the user.
        x->setValue(50);
        QCOMPARE(s.names, QStringList { "SetValue(50,x)" });

        s.names.clear();
        QTest::mouseClick(child<QPushButton>(&form, "pushButtonReset"), Qt::LeftButton);
        // Reset brings the fields to 0 as well, but those changes must not add a SetValue of their
        // own.
        QCOMPARE(s.names, QStringList { "Reset" });
        QCOMPARE(form.getRotation('x'), 0);
        QCOMPARE(form.getRotation('z'), 0);
        // This form is never shown, so isVisible() would be false for every child. isHidden() is
        // true only for a widget that was hidden explicitly.
        QVERIFY(child<QPushButton>(&form, "pushButtonLayFlat")->isHidden());
    }

    // Escape asks the container to close the popup; it stays until hidden.
    // Return ends typing and never presses Reset.
    void escapeAndReturn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("rotate") << 0;
        QTest::newRow("scale") << 1;
        QTest::newRow("translate") << 2;
    }
    void escapeAndReturn()
    {
        QFETCH(int, kind);
        // The forms have no parent, so this pointer owns them. Each branch keeps the concrete type
        // in f because the setup calls and the Sent constructor need it.
        std::unique_ptr<modelTransform> form;
        std::unique_ptr<Sent> s;
        QAbstractSpinBox *box;
        if (kind == 0) {
            auto *f = new rotateModelForm(0, 0, 205, 205, 200, nullptr);
            form.reset(f);
            s.reset(new Sent(f));
            box = child<QSpinBox>(f, "spinBoxRotateX");
        } else if (kind == 1) {
            auto *f = new scaleModelForm(0, 0, 205, 205, 200, nullptr);
            // The size gives the mm field its range, 1 to 410 for a 10 mm model, so that the typed
            // 5 is accepted.
            f->setModelSize(0, 10, 10, 10);
            f->setRange();
            form.reset(f);
            s.reset(new Sent(f));
            box = child<QDoubleSpinBox>(f, "doubleSpinBoxXmm");
        } else {
            auto *f = new translateModelForm(0, 0, 205, 205, 200, nullptr);
            form.reset(f);
            s.reset(new Sent(f));
            box = child<QDoubleSpinBox>(f, "doubleSpinBoxXmm");
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        type(box, "5");
        QVERIFY(!s->names.contains("Reset"));
        // Only the part before the dot is compared, because the fields differ in decimals: "5",
        // "5.0" and "5.00" all give "5".
        QCOMPARE(box->text().section('.', 0, 0), QStringLiteral("5"));
        // Drops what the typing sent, so that the list below holds the effect of Escape alone.
        s->names.clear();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(s->names, QStringList { "CloseForm" });
        QVERIFY(form->isVisible());
    }

    // Model 10 x 20 x 40 mm on the 205 x 205 x 200 mm platform.
    void scaleRanges_data()
    {
        QTest::addColumn<QList<double>>("model");
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("mmMin");
        QTest::addColumn<double>("mmMax");
        QTest::addColumn<double>("factorMin");
        QTest::addColumn<double>("factorMax");
        const QList<double> m { 10, 20, 40 };
        // A size runs from 1 mm to twice the platform side, 410 for X and Y and 400 for Z. The
        // factor limits are those sizes divided by the model: 1/10 = 0.1 and 410/10 = 41 for X,
        // 1/40 = 0.025 and 400/40 = 10 for Z.
        QTest::newRow("X") << m << 0 << 1.0 << 410.0 << 0.1 << 41.0;
        QTest::newRow("Y") << m << 1 << 1.0 << 410.0 << 0.05 << 20.5;
        QTest::newRow("Z") << m << 2 << 1.0 << 400.0 << 0.025 << 10.0;
        // 1 mm of a 1000 mm model would be a factor that rounds to 0.
        QTest::newRow("X of a 1000 mm model") << QList<double> { 1000, 20, 40 } << 0 << 10.0 << 410.0
                                              << 0.01 << 0.41;
        // 1/5000 would be 0.0002, so the factor stops at 0.01 and the size minimum rises with it
        // to 5000 * 0.01 = 50 mm. The upper end is still 400/5000 = 0.08.
        QTest::newRow("Z of a 5000 mm model") << QList<double> { 10, 20, 5000 } << 2 << 50.0 << 400.0
                                              << 0.01 << 0.08;
    }
    void scaleRanges()
    {
        QFETCH(QList<double>, model);
        QFETCH(int, axis);
        QFETCH(double, mmMin);
        QFETCH(double, mmMax);
        QFETCH(double, factorMin);
        QFETCH(double, factorMax);
        Scale s(model[0], model[1], model[2]);
        QCOMPARE(s.mm[axis]->minimum(), mmMin);
        QCOMPARE(s.mm[axis]->maximum(), mmMax);
        QCOMPARE(s.factor[axis]->minimum(), factorMin);
        QCOMPARE(s.factor[axis]->maximum(), factorMax);
        QVERIFY(s.factor[axis]->minimum() >= scaleModelForm::MinFactor);
    }

    // User entries and what they set in the other fields.
    void scaleCascades_data()
    {
        QTest::addColumn<bool>("uniform");
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("sent");
        // With uniform scale on, one entry moves the three factors but sends a single signal, with
        // axis 'a' in place of a letter per axis.
        QTest::newRow("uniform, X factor 1.5") << true << "doubleSpinBoxX" << 1.5
                                               << "1.500 1.500 1.500 15.0 30.0 60.0"
                                               << QStringList { "SetValue(1.5,a)" };
        // A size is turned into a factor first, 80/40 = 2, and that factor then applies to the
        // other axes.
        QTest::newRow("uniform, Z size 80 mm") << true << "doubleSpinBoxZmm" << 80.0
                                               << "2.000 2.000 2.000 20.0 40.0 80.0"
                                               << QStringList { "SetValue(2,a)" };
        // 80/20 = 4 reaches Y alone, and the signal carries the factor, not the size in mm.
        QTest::newRow("single, Y size 80 mm") << false << "doubleSpinBoxYmm" << 80.0
                                              << "1.000 4.000 1.000 10.0 80.0 40.0"
                                              << QStringList { "SetValue(4,y)" };
        QTest::newRow("single, X factor 2") << false << "doubleSpinBoxX" << 2.0
                                            << "2.000 1.000 1.000 20.0 20.0 40.0"
                                            << QStringList { "SetValue(2,x)" };
        // 1/40 = 0.025 needs the third decimal of the factor field; with two it would be rounded.
        QTest::newRow("single, Z size 1 mm") << false << "doubleSpinBoxZmm" << 1.0
                                             << "1.000 1.000 0.025 10.0 20.0 1.0"
                                             << QStringList { "SetValue(0.025,z)" };
        // Z cannot go past 10 (400 mm): all three stop there, and so does the model.
        QTest::newRow("uniform, X factor 15 held at Z's limit")
            << true << "doubleSpinBoxX" << 15.0 << "10.000 10.000 10.000 100.0 200.0 400.0"
            << QStringList { "SetValue(10,a)" };
        // The X size cannot go below 1 mm, so 0.5 becomes 1 and the factor 1/10 = 0.1. Y and Z
        // follow with 2 and 4 mm.
        QTest::newRow("uniform, X size 0.5 mm held at X's minimum")
            << true << "doubleSpinBoxXmm" << 0.5 << "0.100 0.100 0.100 1.0 2.0 4.0"
            << QStringList { "SetValue(0.1,a)" };
    }
    void scaleCascades()
    {
        QFETCH(bool, uniform);
        QFETCH(QString, box);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QStringList, sent);
        Scale s(10, 20, 40);
        QVERIFY(s.uniform->isChecked()); // checked at start
        if (!uniform)
            s.uniform->click();
        // Switching uniform scale off must not change a field by itself.
        QCOMPARE(s.shown(), QStringLiteral("1.000 1.000 1.000 10.0 20.0 40.0"));
        // Attached after the click, so only the entry below is recorded.
        Sent sent_(&s.form);
        child<QDoubleSpinBox>(&s.form, qPrintable(box))->setValue(value);
        QCOMPARE(s.shown(), shown);
        QCOMPARE(sent_.names, sent);
    }

    // Typing a factor sends what the field takes; a 0 is never taken, the
    // field falls back to its value and Return sends that.
    void scaleTypedFactorNeverZero_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent");
        // The "1" typed first equals the current factor and is no change, so only 1.5 is sent.
        QTest::newRow("factor 1.5") << "doubleSpinBoxX" << "1.5" << QStringList { "SetValue(1.5,a)" };
        QTest::newRow("factor 0") << "doubleSpinBoxX" << "0" << QStringList { "SetValue(1,a)" };
        QTest::newRow("factor 0.0") << "doubleSpinBoxX" << "0.0" << QStringList { "SetValue(1,a)" };
        QTest::newRow("factor 0.001") << "doubleSpinBoxZ" << "0.001" << QStringList { "SetValue(1,a)" };
        // The Y size falls back to 20 mm, and 20/20 gives the factor 1 that Return sends.
        QTest::newRow("size 0 mm") << "doubleSpinBoxYmm" << "0" << QStringList { "SetValue(1,a)" };
    }
    void scaleTypedFactorNeverZero()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, sent);
        Scale s(10, 20, 40);
        s.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.form));
        Sent sent_(&s.form);
        type(child<QDoubleSpinBox>(&s.form, qPrintable(box)), text);
        QStringList changes = sent_.names;
        // Keeps the first of each string, wherever the repeats stand, so this test does not check
        // how often a value was sent.
        changes.removeDuplicates(); // Return repeats the last value
        QCOMPARE(changes, sent);
        // 0.025 is the Z minimum of this model and the lowest of the three, the others being 0.1
        // and 0.05, so it is a bound for each axis.
        for (int a = 0; a < 3; ++a)
            QVERIFY(s.factor[a]->value() >= 0.025);
    }

    // A fresh popup, before any model, offers no factor of 0 either.
    void scaleBeforeAnyModel()
    {
        scaleModelForm form(0, 0, 205, 205, 200, nullptr);
        for (const char *name : { "doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ" }) {
            auto *b = child<QDoubleSpinBox>(&form, name);
            QVERIFY(b->minimum() >= scaleModelForm::MinFactor);
            // A spin box rounds its limits to its decimals. With a single one, a minimum of 0.01
            // would become 0.
            QVERIFY(b->decimals() >= 2);
        }
    }

    // Values from the program show as given, uniform or not, and send nothing.
    void scaleShowsWhatWasSet()
    {
        Scale s(10, 20, 40);
        QVERIFY(s.uniform->isChecked());
        Sent sent(&s.form);
        // Uniform scale is checked, yet unequal factors must stay unequal: linking the axes is for
        // entries in the fields. The sizes become 10 * 1, 20 * 2 and 40 * 3.
        s.form.setScale(1, 2, 3);
        QCOMPARE(s.shown(), QStringLiteral("1.000 2.000 3.000 10.0 40.0 120.0"));
        QCOMPARE(sent.names, QStringList());
        QVERIFY(s.form.isReporting());

        // Another model at the same factors shows its own sizes.
        s.form.setReporting(false);
        s.form.setModelSize(1, 20, 40, 10);
        s.form.setRange();
        // The factors are the ones already shown, so the factor fields do not change. The sizes
        // must still be recomputed for the new model: 20 * 1, 40 * 2 and 10 * 3.
        s.form.setScale(1, 2, 3);
        QCOMPARE(s.shown(), QStringLiteral("1.000 2.000 3.000 20.0 80.0 30.0"));
        QCOMPARE(sent.names, QStringList());
        QVERIFY(s.form.isReporting());
    }

    // Ranges narrowed by the program clamp fields without sending anything.
    void scaleRangeChangesSendNothing()
    {
        // The starting sizes are 300, 200 and 200 mm, all within the limits of the 205 x 205 x 200
        // platform.
        Scale s(10, 20, 40, 30, 10, 5);
        Sent sent(&s.form);
        // No setRange call follows, so this setter must update the ranges itself. Each axis is
        // clamped on its own, 100/10 = 10, 100/20 = 5 and 100/40 = 2.5, although uniform scale is
        // checked.
        s.form.setPlatformSize(50, 50, 50); // sizes up to 100 mm
        QCOMPARE(s.factor[0]->maximum(), 10.0);
        QCOMPARE(s.shown(), QStringLiteral("10.000 5.000 2.500 100.0 100.0 100.0"));
        QCOMPARE(sent.names, QStringList());
        QVERIFY(s.form.isReporting());
    }

    void scaleResetAndToMax()
    {
        Scale s(10, 20, 40, 2, 2, 2);
        Sent sent(&s.form);
        int toMax = 0;
        connect(&s.form, &scaleModelForm::ToMax, this, [&]() { ++toMax; });
        QTest::mouseClick(child<QPushButton>(&s.form, "pushButtonReset"), Qt::LeftButton);
        QCOMPARE(s.shown(), QStringLiteral("1.000 1.000 1.000 10.0 20.0 40.0"));
        // Going from 2 back to 1 changes all the fields, but only Reset may be sent.
        QCOMPARE(sent.names, QStringList { "Reset" });
        QTest::mouseClick(child<QPushButton>(&s.form, "pushButtonToMax"), Qt::LeftButton);
        QCOMPARE(toMax, 1);
    }

    // Checking "Uniform scale" gives Y and Z the X factor, sent once.
    void scaleUniformCheckBox()
    {
        Scale s(10, 20, 40);
        // Attached before the first click, so the list also proves that unchecking sends nothing.
        Sent sent(&s.form);
        s.uniform->click();
        QVERIFY(!s.uniform->isChecked());
        // Makes Y differ from X, so that checking the box again has something to level.
        s.factor[1]->setValue(2);
        s.uniform->click();
        QCOMPARE(s.shown(), QStringLiteral("1.000 1.000 1.000 10.0 20.0 40.0"));
        QCOMPARE(sent.names, (QStringList { "SetValue(2,y)", "SetValue(1,a)" }));
        // Already equal: nothing to send.
        s.uniform->click();
        s.uniform->click();
        QCOMPARE(sent.names.size(), 2);
    }

    void translate()
    {
        translateModelForm form(0, 0, 205, 205, 200, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *x = child<QDoubleSpinBox>(&form, "doubleSpinBoxXmm");
        auto *y = child<QDoubleSpinBox>(&form, "doubleSpinBoxYmm");
        auto *z = child<QDoubleSpinBox>(&form, "doubleSpinBoxZmm");
        // Positions are measured from the platform centre, so the range is half a side each way:
        // 205/2 = 102.5 and, for Z, 200/2 = 100.
        QCOMPARE(x->minimum(), -102.5);
        QCOMPARE(x->maximum(), 102.5);
        QCOMPARE(y->maximum(), 102.5);
        QCOMPARE(z->minimum(), -100.0);
        QCOMPARE(x->decimals(), 2);
        // The form is on screen here, so isVisible() does tell a hidden child from a shown one.
        // The Z field exists and has a range but is not offered.
        QVERIFY(!z->isVisible());
        QVERIFY(!child<QLabel>(&form, "label_6")->isVisible());
        QVERIFY(!child<QPushButton>(&form, "pushButtonLayFlat")->isVisible());
        QCOMPARE(child<QPushButton>(&form, "pushButtonReset")->text(), QStringLiteral("Center"));

        Sent sent(&form);
        x->setValue(12.5);
        y->setValue(-40);
        QCOMPARE(sent.names, (QStringList { "SetValue(12.5,x)", "SetValue(-40,y)" }));

        sent.names.clear();
        form.setTranslation(30, -20, 0);
        // The second call repeats the same position, which must be silent too.
        form.setTranslation(30, -20, 0);
        QCOMPARE(x->value(), 30.0);
        QCOMPARE(y->value(), -20.0);
        QCOMPARE(sent.names, QStringList());

        // The ranges follow the real platform, and a clamp is no user input.
        form.setPlatformSize(300, 30, 150);
        // Half of 300 is 150, so X keeps its 30. Half of 30 is 15, so Y moves from -20 to -15.
        QCOMPARE(x->maximum(), 150.0);
        QCOMPARE(y->minimum(), -15.0);
        QCOMPARE(y->value(), -15.0);
        QCOMPARE(sent.names, QStringList());

        QTest::mouseClick(child<QPushButton>(&form, "pushButtonReset"), Qt::LeftButton);
        QCOMPARE(x->value(), 0.0);
        QCOMPARE(y->value(), 0.0);
        QCOMPARE(sent.names, QStringList { "Reset" });
    }

    // The popup language's decimal mark reaches the fields, whose form says English.
    void decimalMarkFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("position");
        QTest::newRow("default") << "" << "1.500" << "12.50";
        QTest::newRow("German") << "de" << "1,500" << "12,50";
    }
    void decimalMarkFollowsTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, factor);
        QFETCH(QString, position);
        // Set before either form is built; init() clears it ahead of the next row.
        CPopupFormBase::m_sLang = lang;
        Scale s(10, 20, 40, 1.5, 1.5, 1.5);
        QCOMPARE(s.factor[0]->text(), factor);
        translateModelForm t(0, 0, 205, 205, 200, nullptr);
        t.setTranslation(12.5, 0, 0);
        // The position field has two decimals and the factor field three, so 12.5 reads "12,50"
        // and 1.5 reads "1,500" in German.
        QCOMPARE(child<QDoubleSpinBox>(&t, "doubleSpinBoxXmm")->text(), position);
    }

    void lookAsAUserSeesIt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("rotate") << 0 << "Rotation";
        QTest::newRow("scale") << 1 << "Scale";
        QTest::newRow("translate") << 2 << "Translation";
    }
    void lookAsAUserSeesIt()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        std::unique_ptr<modelTransform> form;
        if (kind == 0) {
            auto *f = new rotateModelForm(0, 0, 205, 205, 200, nullptr);
            f->setRotation(30, 'x');
            form.reset(f);
        } else if (kind == 1) {
            auto *f = new scaleModelForm(0, 0, 205, 205, 200, nullptr);
            f->setModelSize(0, 10, 20, 40);
            f->setRange();
            // The factors come after size and range here as well, so that 1.5 is judged by this
            // model's limits.
            f->setScale(1.5, 1.5, 1.5);
            form.reset(f);
        } else {
            auto *f = new translateModelForm(0, 0, 205, 205, 200, nullptr);
            f->setTranslation(12.5, -40, 0);
            form.reset(f);
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The search has no name and takes the first label found in the title bar, so the title
        // has to be that label.
        QCOMPARE(form->titleBar()->findChild<QLabel *>()->text(), title);
        QVERIFY(!form->windowIcon().isNull());
        // Every visible field and button lies below the title band and inside the popup.
        for (QWidget *w : form->findChildren<QWidget *>()) {
            // Hidden widgets are skipped, since their position means nothing to the user.
            if (!w->isVisible()
                || !(w->inherits("QAbstractSpinBox") || w->inherits("QAbstractButton")))
                continue;
            // A field can sit inside a nested container, so its corner is mapped to the form
            // before the comparison.
            const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            // A top edge at 33 passes and one at 32 fails. The object name is printed so that a
            // failure tells which widget is misplaced.
            QVERIFY2(r.top() >= 33 && form->rect().contains(r), qPrintable(w->objectName()));
        }
        QCOMPARE(PopupTest::snap(*form, title.toLower()).size(), form->size());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code would be missing when linking.
VC_POPUP_TEST_MAIN(tst_ModelTransform)
#include "tst_modeltransform.moc"
