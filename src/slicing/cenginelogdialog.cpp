/*
 * Fills a generated form with the given text once, at construction, and retranslates it on
 * language changes.
 */
#include "cenginelogdialog.h"

#include "ui_engineLogDialog.h"

#include <QEvent>
#include <QPalette>

CEngineLogDialog::CEngineLogDialog(bool bStyle, const QString &text, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_engineLogDialog>())
{
    ui->setupUi(this);
    if (bStyle) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    // Set as plain text, so angle brackets in it are not parsed as markup.
    ui->plainTextEdit->setPlainText(text);
}

// Defined here because unique_ptr needs the complete form type to delete it.
CEngineLogDialog::~CEngineLogDialog() = default;

void CEngineLogDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
