/*
 * Keeps factor and mm fields in agreement, with the factor leading: showSize() derives a size as
 * factor times model size. User edits reach onValueChanged(), which turns them into a factor, and
 * applyFactor() limits it, updates the fields and emits SetValue once. Field values written from
 * code go in under a QSignalBlocker, so one field's update does not come back as another's entry;
 * m_bReport tells whether a change counts as the user's.
 */
#include "scalemodelform.h"

#include "ui_scaleModelForm.h"

#include <QEvent>
#include <QSignalBlocker>

#include <algorithm>

scaleModelForm::scaleModelForm(int x, int y, double width, double depth, double height,
                               QWidget *parent)
    : modelTransform(x, y, width, depth, height, parent), ui(std::make_unique<Ui_ScaleModelForm>())
{
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    placeForm(m_pBody);
    CPopupFormBase::setWindowTitle(tr("Scale"));

    for (QDoubleSpinBox *b : { ui->doubleSpinBoxXmm, ui->doubleSpinBoxYmm, ui->doubleSpinBoxZmm,
                               ui->doubleSpinBoxX, ui->doubleSpinBoxY, ui->doubleSpinBoxZ })
        connect(b, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &scaleModelForm::onValueChanged);
    connect(ui->pushButtonReset, &QPushButton::clicked, this, &scaleModelForm::onResetScale);
    connect(ui->pushButtonToMax, &QPushButton::clicked, this, &scaleModelForm::onToMax);
    connect(ui->checkBoxUniformScale, &QCheckBox::clicked, this, &scaleModelForm::onUniformScale);
    // The fields' own range starts at 0: no factor of 0 even before a model is chosen.
    setRange();
}

scaleModelForm::~scaleModelForm() = default;

// Any axis other than 0 and 1 gives the z field, so callers must rule out a negative index first.
QDoubleSpinBox *scaleModelForm::factorBox(int axis) const
{
    return axis == 0 ? ui->doubleSpinBoxX : axis == 1 ? ui->doubleSpinBoxY : ui->doubleSpinBoxZ;
}

QDoubleSpinBox *scaleModelForm::mmBox(int axis) const
{
    return axis == 0 ? ui->doubleSpinBoxXmm : axis == 1 ? ui->doubleSpinBoxYmm : ui->doubleSpinBoxZmm;
}

void scaleModelForm::setRange()
{
    for (int a = 0; a < 3; ++a)
        setRange(1.0, 2.0 * m_dPlatformSize[a], axisChar(a));
}

void scaleModelForm::setRange(double min, double max, char axis)
{
    const int a = axisIndex(axis);
    if (a < 0)
        return;
    QuietFill quiet(this);
    // For a 50 mm model, 1 to 400 mm gives factors 0.02 to 8. For a 500 mm model, 1 / 500 = 0.002
    // is raised to 0.01, and the mm minimum becomes 5.
    const double size = m_dModelSize[a];
    // A large model would get a minimum factor that rounds to 0 in the field.
    const double fMin = std::max(min / size, MinFactor);
    const double fMax = std::max(max / size, fMin);
    {
        // A new range may clamp the current value. Blocked, that sends nothing, and showSize()
        // below brings the mm field in line.
        QSignalBlocker block(factorBox(a));
        factorBox(a)->setRange(fMin, fMax);
    }
    {
        QSignalBlocker block(mmBox(a));
        mmBox(a)->setRange(std::max(min, factorBox(a)->minimum() * size), max);
    }
    showSize(a);
}

void scaleModelForm::showSize(int axis)
{
    QDoubleSpinBox *mm = mmBox(axis);
    const double v = factorBox(axis)->value() * m_dModelSize[axis];
    if (mm->value() == v)
        return;
    QSignalBlocker block(mm);
    mm->setValue(v);
}

void scaleModelForm::setScale(double x, double y, double z)
{
    const double v[3] = { x, y, z };
    m_bReport = false;
    // Each field shows its own factor, "Uniform scale" or not: nothing cascades.
    for (int a = 0; a < 3; ++a) {
        QDoubleSpinBox *f = factorBox(a);
        if (f->value() != v[a]) { // also true when either is not a number
            QSignalBlocker block(f);
            f->setValue(v[a]);
        }
        // Another model at the same factor has other sizes.
        showSize(a);
    }
    m_bReport = true;
}

void scaleModelForm::onValueChanged(double val)
{
    for (int a = 0; a < 3; ++a) {
        if (sender() == mmBox(a)) {
            // An entry of 75 mm on a 50 mm model is factor 1.5.
            applyFactor(a, val / m_dModelSize[a], mmBox(a));
            return;
        }
        if (sender() == factorBox(a)) {
            applyFactor(a, val, factorBox(a));
            return;
        }
    }
}

void scaleModelForm::applyFactor(int axis, double f, QDoubleSpinBox *typedInto)
{
    // Only a user entry spreads to the other axes.
    const bool uniform = m_bReport && ui->checkBoxUniformScale->isChecked();
    const int first = uniform ? 0 : axis;
    const int last = uniform ? 2 : axis;
    // Limit to what every changed field can show, so the fields show what the model gets.
    double lo = factorBox(first)->minimum(), hi = factorBox(first)->maximum();
    for (int a = first + 1; a <= last; ++a) {
        lo = std::max(lo, factorBox(a)->minimum());
        hi = std::min(hi, factorBox(a)->maximum());
    }
    // A uniform entry of 10 with maxima 8, 6 and 12 gives 6. If the ranges do not overlap, the
    // larger minimum wins.
    const double value = std::max(lo, std::min(f, hi));
    const bool limited = value != f;

    for (int a = first; a <= last; ++a) {
        QDoubleSpinBox *factor = factorBox(a);
        if ((factor != typedInto || limited) && factor->value() != value) {
            QSignalBlocker block(factor);
            factor->setValue(value);
        }
        QDoubleSpinBox *mm = mmBox(a);
        const double size = value * m_dModelSize[a];
        if ((mm != typedInto || limited) && mm->value() != size) {
            QSignalBlocker block(mm);
            mm->setValue(size);
        }
    }
    // Sent last, when the fields already agree, and as the limited value rather than the typed
    // one.
    if (m_bReport)
        emit SetValue(value, uniform ? 'a' : axisChar(axis));
}

void scaleModelForm::onResetScale()
{
    // The blocked fields send no SetValue, so listeners get one Reset instead of three factors.
    m_bReport = false;
    for (int a = 0; a < 3; ++a) {
        QSignalBlocker block(factorBox(a));
        factorBox(a)->setValue(1.0);
        showSize(a);
    }
    m_bReport = true;
    emit Reset();
}

void scaleModelForm::onToMax()
{
    emit ToMax();
}

void scaleModelForm::onUniformScale()
{
    if (!ui->checkBoxUniformScale->isChecked())
        return;
    // Checking the box spreads the x factor to y and z; factors that are already equal send
    // nothing. With null as the typed field, applyFactor() may rewrite every field.
    const double x = factorBox(0)->value();
    if (factorBox(1)->value() == x && factorBox(2)->value() == x)
        return;
    applyFactor(0, x, nullptr);
}

void scaleModelForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(m_pBody);
        // retranslateUi() covers only the form's own texts, so the title is set again here.
        CPopupFormBase::setWindowTitle(tr("Scale"));
    }
    modelTransform::changeEvent(event);
}
