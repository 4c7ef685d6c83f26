/*
 * Fills a tree with one unticked item per name and gathers the ticked ones in m_selectedNames,
 * over as many onDelete calls as the user makes. onExit then sends the gathered list and accepts,
 * while cancel rejects without sending it.
 */
#include "cdeletepredefinedialog.h"

#include "ui_deletePredefineDialog.h"

#include <QEvent>
#include <QPalette>

CDeletePredefineDialog::CDeletePredefineDialog(bool styled, QStringList names, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_deleteDialog>())
{
    ui->setupUi(this);
    ui->pushButtonDelete->setDefault(true);
    if (styled) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    m_selectedNames.clear();
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &CDeletePredefineDialog::cancel);
    connect(ui->pushButtonDelete, &QPushButton::clicked, this, &CDeletePredefineDialog::onDelete);
    connect(ui->pushButtonExit, &QPushButton::clicked, this, &CDeletePredefineDialog::onExit);

    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, name);
        // An item shows a check box only once it has a check state, so the state is set explicitly
        // even though it starts unticked.
        item->setCheckState(0, Qt::Unchecked);
    }
}

CDeletePredefineDialog::~CDeletePredefineDialog() = default;

void CDeletePredefineDialog::onDelete()
{
    // Deleting a top-level item takes it out of the tree and shifts the indexes after it. The
    // ticked items are therefore collected first and deleted after the loop, or the loop would
    // skip the neighbour of each one removed.
    QList<QTreeWidgetItem *> marked;
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui->treeWidget->topLevelItem(i);
        if (item->checkState(0) != Qt::Unchecked) {
            m_selectedNames.append(item->text(0));
            marked.append(item);
        }
    }
    while (!marked.isEmpty())
        delete marked.takeLast();
}

void CDeletePredefineDialog::onExit()
{
    // An empty list would still make the hub reload the set in force.
    if (!m_selectedNames.isEmpty())
        emit deletePredefinedSettings(m_selectedNames);
    accept();
}

void CDeletePredefineDialog::cancel()
{
    reject();
}

void CDeletePredefineDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
