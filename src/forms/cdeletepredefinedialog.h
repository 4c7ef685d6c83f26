#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class Ui_deleteDialog;

// Lets the user mark predefined settings sets for deletion. "Delete" takes
// the ticked sets out of the list and records their names; "Exit" ends the
// dialog Accepted and hands the recorded names on; "Cancel", Escape and the
// window's close button end it Rejected and drop them. The dialog deletes
// nothing itself.
class CDeletePredefineDialog : public QDialog
{
    Q_OBJECT
public:
    CDeletePredefineDialog(bool styled, QStringList names, QWidget *parent = nullptr);
    ~CDeletePredefineDialog() override;

    QStringList getSelectedNames() const { return m_selectedNames; }

signals:
    // Sent by Exit, and only when some set was recorded; the opener connects
    // it to the profile change hub.
    void deletePredefinedSettings(const QStringList &names);

public slots:
    void onDelete();
    void onExit();
    void cancel();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_deleteDialog> ui;
    QStringList m_selectedNames;
};
