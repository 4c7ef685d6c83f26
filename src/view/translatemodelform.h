#pragma once

#include "modeltransform.h"

#include <memory>

class QDoubleSpinBox;
class Ui_TranslateModelForm;

// "Translation" popup: the selected model's position on the platform in mm.
// Each position the user enters goes out as SetValue; there is no z row.
class translateModelForm : public modelTransform
{
    Q_OBJECT
public:
    translateModelForm(int x, int y, double width, double depth, double height, QWidget *parent);
    ~translateModelForm() override;

    // Each axis within half the platform around its centre.
    void setRange();
    void setRange(double min, double max, char axis);

signals:
    void SetValue(double x, char axis);
    void LayFlat();

public slots:
    // Shows a position without sending it.
    void setTranslation(double x, double y, double z);

protected:
    void changeEvent(QEvent *event) override;
    // The ranges follow a changed platform.
    void platformSizeChanged() override { setRange(); }

private slots:
    void onValueChanged(double val);
    void onResetTranslation();
    void onLayFlat();

private:
    QDoubleSpinBox *box(int axis) const;

    std::unique_ptr<Ui_TranslateModelForm> ui;
    QWidget *m_pBody = nullptr;
};
