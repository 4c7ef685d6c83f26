#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QListWidgetItem;
class Ui_Dialog;

// Asks for the name under which the current print settings are stored as a
// predefined set. It only collects the name; the caller saves. A name is
// handed back trimmed, and only one that the profile folder can hold: not
// empty, not the built-in "default", and accepted by the profile loader.
// Reusing an existing name is confirmed first.
class savePredefinedDialog : public QDialog
{
    Q_OBJECT
public:
    savePredefinedDialog(bool styled, const QString &name, QStringList *names,
                         QWidget *parent = nullptr);
    ~savePredefinedDialog() override;

    // The saved name after Accepted; the proposed name otherwise.
    QString getName() const { return m_sName; }

public slots:
    void changeCurrentSelection(QListWidgetItem *item);
    void onSave();
    void endEdit();
    void edeting(QString str);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateSaveButton(const QString &text);
    // The reason a trimmed name cannot be used, or an empty text.
    QString refusal(const QString &name) const;

    std::unique_ptr<Ui_Dialog> ui;
    QString m_sName;
    QStringList m_existing;
};
