/*
 * Shows three angles in spin boxes and passes on the ones the user enters. Box changes land in
 * onValueChanged(), which finds the axis from sender() and emits SetValue only while m_bReport is
 * true. setRotation() and onResetRotation() clear that flag around their own writes, so angles set
 * from code are not sent back.
 */
#include "rotatemodelform.h"

#include "ui_rotateModelForm.h"

#include <QEvent>

rotateModelForm::rotateModelForm(int x, int y, double width, double depth, double height,
                                 QWidget *parent)
    : modelTransform(x, y, width, depth, height, parent), ui(std::make_unique<Ui_rotateModelForm>())
{
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    placeForm(m_pBody);
    CPopupFormBase::setWindowTitle(tr("Rotation"));
    ui->pushButtonLayFlat->hide();

    for (QSpinBox *b : { ui->spinBoxRotateX, ui->spinBoxRotateY, ui->spinBoxRotateZ })
        connect(b, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &rotateModelForm::onValueChanged);
    connect(ui->pushButtonReset, &QPushButton::clicked, this, &rotateModelForm::onResetRotation);
    connect(ui->pushButtonLayFlat, &QPushButton::clicked, this, &rotateModelForm::onLayFlat);
    setRange();
}

rotateModelForm::~rotateModelForm() = default;

// Null for an index outside 0 to 2, which getRotation() and setRotation() rely on for unknown axis
// letters.
QSpinBox *rotateModelForm::box(int axis) const
{
    switch (axis) {
    case 0:
        return ui->spinBoxRotateX;
    case 1:
        return ui->spinBoxRotateY;
    case 2:
        return ui->spinBoxRotateZ;
    default:
        return nullptr;
    }
}

int rotateModelForm::getRotation(char axis) const
{
    const QSpinBox *b = box(axisIndex(axis));
    return b ? b->value() : 0;
}

void rotateModelForm::setRange()
{
    QuietFill quiet(this);
    for (int a = 0; a < 3; ++a) {
        box(a)->setRange(-180, 180);
        box(a)->setSingleStep(5);
    }
}

void rotateModelForm::setRotation(int x, char axis)
{
    QSpinBox *b = box(axisIndex(axis));
    // setValue() runs onValueChanged() before it returns, so the flag must stay down until after
    // the call. The box limits the angle to its range: 270 shows as 180.
    m_bReport = false;
    if (b && b->value() != x)
        b->setValue(x);
    m_bReport = true;
}

void rotateModelForm::onValueChanged(int val)
{
    for (int a = 0; a < 3; ++a)
        if (sender() == box(a)) {
            if (m_bReport)
                emit SetValue(val, axisChar(a));
            return;
        }
}

// Listeners get one Reset instead of up to three SetValue signals.
void rotateModelForm::onResetRotation()
{
    m_bReport = false;
    for (int a = 0; a < 3; ++a)
        box(a)->setValue(0);
    m_bReport = true;
    emit Reset();
}

void rotateModelForm::onLayFlat()
{
    emit LayFlat();
}

void rotateModelForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(m_pBody);
        // The title is set in code, so retranslateUi() does not cover it.
        CPopupFormBase::setWindowTitle(tr("Rotation"));
    }
    modelTransform::changeEvent(event);
}
