#include "multiplyform.h"

#include "ui_multiplyForm.h"

#include <QEvent>
#include <QLocale>
#include <QPushButton>

CMultiplyForm::CMultiplyForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_multiplyForm>())
{
    // The base's grid is the popup's layout, so the form is built on a body
    // widget that fills the grid below the title bar.
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    m_Layout.addWidget(m_pBody, 1, 0, -1, -1);
    resize(m_pBody->size());
    CPopupFormBase::setWindowTitle(tr("Multiply"));

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));
}

CMultiplyForm::~CMultiplyForm() = default;

int CMultiplyForm::getInt() const
{
    return ui->spinBox->value();
}

void CMultiplyForm::setInt(int value)
{
    ui->spinBox->setValue(qBound(ui->spinBox->minimum(), value, ui->spinBox->maximum()));
}

void CMultiplyForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(m_pBody);
        CPopupFormBase::setWindowTitle(tr("Multiply"));
    }
    CPopupFormBase::changeEvent(event);
}
