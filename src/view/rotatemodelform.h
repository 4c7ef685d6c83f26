#pragma once

#include "modeltransform.h"

#include <memory>

class QSpinBox;
class Ui_rotateModelForm;

// "Rotation" popup: the selected model's angles about x, y and z in whole
// degrees. Each angle the user enters goes out as SetValue.
class rotateModelForm : public modelTransform
{
    Q_OBJECT
public:
    rotateModelForm(int x, int y, double width, double depth, double height, QWidget *parent);
    ~rotateModelForm() override;

    // The angle shown for 'x', 'y' or 'z' (either case); 0 for any other char.
    int getRotation(char axis) const;
    void setRange();

signals:
    void SetValue(int x, char axis);
    void LayFlat();

public slots:
    // Shows an angle without sending it.
    void setRotation(int x, char axis);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onValueChanged(int val);
    void onResetRotation();
    void onLayFlat();

private:
    QSpinBox *box(int axis) const;

    std::unique_ptr<Ui_rotateModelForm> ui;
    QWidget *m_pBody = nullptr;
};
