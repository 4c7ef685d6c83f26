/*
 * Lets the user type a model position and shows positions handed in by the program. Both ways go
 * through the same spin boxes, so m_bReport is lowered while the program writes and onValueChanged
 * sends SetValue only when it is up. Axes are handled by number, 0 to 2 for x, y and z, and box()
 * maps the number to its field.
 */
#include "translatemodelform.h"

#include "ui_translateModelForm.h"

#include <QEvent>

translateModelForm::translateModelForm(int x, int y, double width, double depth, double height,
                                       QWidget *parent)
    : modelTransform(x, y, width, depth, height, parent),
      ui(std::make_unique<Ui_TranslateModelForm>())
{
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    CPopupFormBase::setWindowTitle(tr("Translation"));
    ui->pushButtonLayFlat->hide();

    for (QDoubleSpinBox *b : { ui->doubleSpinBoxXmm, ui->doubleSpinBoxYmm, ui->doubleSpinBoxZmm })
        connect(b, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &translateModelForm::onValueChanged);
    connect(ui->pushButtonReset, &QPushButton::clicked, this,
            &translateModelForm::onResetTranslation);
    connect(ui->pushButtonLayFlat, &QPushButton::clicked, this, &translateModelForm::onLayFlat);
    // The z box gets its range as well, although it is hidden below: setTranslation and the reset
    // still write to it.
    setRange();
    // The model stands on the platform: no height to type.
    ui->doubleSpinBoxZmm->hide();
    ui->label_6->hide();
    placeForm(m_pBody);
}

translateModelForm::~translateModelForm() = default;

// Null for a number other than 0 to 2. The loops over the three axes rely on it being non-null for
// those.
QDoubleSpinBox *translateModelForm::box(int axis) const
{
    switch (axis) {
    case 0:
        return ui->doubleSpinBoxXmm;
    case 1:
        return ui->doubleSpinBoxYmm;
    case 2:
        return ui->doubleSpinBoxZmm;
    default:
        return nullptr;
    }
}

void translateModelForm::setRange()
{
    // With a platform 205 mm wide, x runs from -102.5 to 102.5.
    for (int a = 0; a < 3; ++a)
        setRange(-m_dPlatformSize[a] / 2.0, m_dPlatformSize[a] / 2.0, axisChar(a));
}

void translateModelForm::setRange(double min, double max, char axis)
{
    QDoubleSpinBox *b = box(axisIndex(axis));
    // An axis without a box changes nothing.
    if (!b)
        return;
    // A narrower range moves the shown value; that is no user input.
    QuietFill quiet(this);
    b->setRange(min, max);
}

void translateModelForm::setTranslation(double x, double y, double z)
{
    const double v[3] = { x, y, z };
    // setValue emits valueChanged before it returns, so the flag has to be down around the whole
    // loop.
    m_bReport = false;
    for (int a = 0; a < 3; ++a)
        if (box(a)->value() != v[a]) // also true when either is not a number
            box(a)->setValue(v[a]);
    m_bReport = true;
}

void translateModelForm::onValueChanged(double val)
{
    for (int a = 0; a < 3; ++a)
        if (sender() == box(a)) {
            if (m_bReport)
                emit SetValue(val, axisChar(a));
            return;
        }
}

// Clears the three fields silently and then sends one Reset instead of up to three SetValue
// signals.
void translateModelForm::onResetTranslation()
{
    m_bReport = false;
    for (int a = 0; a < 3; ++a)
        box(a)->setValue(0.0);
    m_bReport = true;
    emit Reset();
}

void translateModelForm::onLayFlat()
{
    emit LayFlat();
}

void translateModelForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(m_pBody);
        CPopupFormBase::setWindowTitle(tr("Translation"));
    }
    modelTransform::changeEvent(event);
}
