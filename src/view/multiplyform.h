#pragma once

#include "popupformbase.h"

#include <memory>

class Ui_multiplyForm;

// Modal "Multiply" popup: asks how many copies of the selected model to make.
// The container runs it with exec() and copies when it ends accepted.
class CMultiplyForm : public CPopupFormBase
{
    Q_OBJECT
public:
    explicit CMultiplyForm(QWidget *parent);
    ~CMultiplyForm() override;

    int getInt() const;
    // Out-of-range counts are limited to what the spin box offers.
    void setInt(int value);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_multiplyForm> ui;
    QWidget *m_pBody = nullptr;
};
