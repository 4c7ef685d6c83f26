#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Ui_engineLogDialog;

// Read-only view of what the slicing engine printed during the last run.
class CEngineLogDialog : public QDialog
{
    Q_OBJECT
public:
    CEngineLogDialog(bool bStyle, const QString &text, QWidget *parent = nullptr);
    ~CEngineLogDialog() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_engineLogDialog> ui;
};
