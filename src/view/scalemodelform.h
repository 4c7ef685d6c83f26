#pragma once

#include "modeltransform.h"

#include <memory>

class QDoubleSpinBox;
class Ui_ScaleModelForm;

// "Scale" popup: the selected model's scale factors and the sizes in mm they
// give. A factor or a size the user enters goes out once as SetValue with
// the factor, on axis 'a' when "Uniform scale" is checked.
class scaleModelForm : public modelTransform
{
    Q_OBJECT
public:
    // The smallest factor offered: a model never shrinks to nothing.
    static constexpr double MinFactor = 0.01;

    scaleModelForm(int x, int y, double width, double depth, double height, QWidget *parent);
    ~scaleModelForm() override;

    // From 1 mm to twice the platform along each axis.
    void setRange();
    // Sizes min..max mm along the axis; the factors that give them, never below MinFactor.
    void setRange(double min, double max, char axis);

signals:
    void SetValue(double x, char axis);
    void ToMax();

public slots:
    // Shows factors (and the sizes they give) without sending them.
    void setScale(double x, double y, double z);

protected:
    void changeEvent(QEvent *event) override;
    void platformSizeChanged() override { setRange(); }

private slots:
    void onValueChanged(double val);
    void onResetScale();
    void onToMax();
    void onUniformScale();

private:
    QDoubleSpinBox *factorBox(int axis) const;
    QDoubleSpinBox *mmBox(int axis) const;
    // Shows factor f on the axis (all three when uniform) and sends it;
    // typedInto is the field the user is typing in, left alone unless f had to be limited.
    void applyFactor(int axis, double f, QDoubleSpinBox *typedInto);
    void showSize(int axis);

    std::unique_ptr<Ui_ScaleModelForm> ui;
    QWidget *m_pBody = nullptr;
};
