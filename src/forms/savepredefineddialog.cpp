/*
 * Turns a text field, a list of used names and a save button into one name. Clicking a list entry
 * or typing changes the field and rechecks the button; saving trims the text, applies the refusal
 * rules, asks before a listed name is reused, and then stores the result and accepts. The stored
 * name starts as the proposal and is replaced just before accepting, so cancelling or answering No
 * leaves the proposal in place.
 */
#include "savepredefineddialog.h"

#include "profileloader.h"
#include "ui_savePredefineDdialog.h"

#include <QEvent>
#include <QMessageBox>
#include <QPalette>

savePredefinedDialog::savePredefinedDialog(bool styled, const QString &name, QStringList *names,
                                           QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_Dialog>())
{
    ui->setupUi(this);
    ui->pushButtonSave->setDefault(true);
    if (styled) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }

    ui->lineEditName->setText(name);
    // A null list is allowed: the list widget stays empty and no replacement question is asked.
    // Otherwise the names are copied, so the dialog does not depend on the caller's list
    // afterwards.
    if (names) {
        m_existing = *names;
        ui->listWidgetNames->addItems(*names);
    }
    m_sName = name;
    updateSaveButton(name);

    connect(ui->listWidgetNames, &QListWidget::itemClicked, this,
            &savePredefinedDialog::changeCurrentSelection);
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &savePredefinedDialog::onSave);
    connect(ui->lineEditName, &QLineEdit::editingFinished, this, &savePredefinedDialog::endEdit);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lineEditName, &QLineEdit::textEdited, this, &savePredefinedDialog::edeting);
}

savePredefinedDialog::~savePredefinedDialog() = default;

void savePredefinedDialog::updateSaveButton(const QString &text)
{
    // Blanks alone would make a set that cannot be told from no name.
    ui->pushButtonSave->setEnabled(!text.trimmed().isEmpty());
}

void savePredefinedDialog::changeCurrentSelection(QListWidgetItem *item)
{
    if (!item)
        return;
    // setText() does not emit textEdited, so the button has to be brought up to date by hand.
    ui->lineEditName->setText(item->text());
    updateSaveButton(item->text());
}

void savePredefinedDialog::endEdit()
{
    updateSaveButton(ui->lineEditName->text());
}

void savePredefinedDialog::edeting(QString str)
{
    updateSaveButton(str);
}

QString savePredefinedDialog::refusal(const QString &name) const
{
    // Case is ignored here, so "Default" and "DEFAULT" are refused too, before the loader is
    // asked.
    if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return tr("The name \"%1\" belongs to the built-in settings.").arg(name);
    QString reason;
    if (!profileLoader::checkSetName(name, &reason))
        return reason.isEmpty() ? tr("This name cannot be used for settings.") : reason;
    return {};
}

void savePredefinedDialog::onSave()
{
    const QString name = ui->lineEditName->text().trimmed();
    if (name.isEmpty())
        return;
    const QString why = refusal(name);
    if (!why.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    if (m_existing.contains(name)) {
        const auto answer = QMessageBox::question(
            this, windowTitle(),
            tr("Settings named \"%1\" exist already. Replace them?").arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Closing the box also counts as anything but Yes, and the form stays open for another
        // name.
        if (answer != QMessageBox::Yes)
            return;
    }
    m_sName = name;
    accept();
}

void savePredefinedDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
