#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QThread;
class Ui_progressDialog;

// Modal progress of a long job run in a worker thread. It accepts itself when
// the bar reaches its maximum. Cancel (the button, Escape or closing the
// window) asks the worker to stop through CancelRequested; with a worker set,
// the dialog ends rejected only once that thread has finished, so after
// exec() returns the caller may read or free what the thread used.
class CProgressDialog : public QDialog
{
    Q_OBJECT
public:
    CProgressDialog(bool usingStyle, QWidget *parent);
    ~CProgressDialog() override;

    // The thread to wait for after a cancel; null means nothing to wait for.
    void setWorker(QThread *worker);
    bool isCancelled() const { return m_bCancelled; }

signals:
    // Connect to the worker's stop request (it runs on the dialog's thread).
    void CancelRequested();

public slots:
    void setValue(int val);
    void setLabelText(QString str);
    void onCancel();
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void workerFinished();

private:
    std::unique_ptr<Ui_progressDialog> ui;
    QPointer<QThread> m_pWorker;
    bool m_bCancelled = false;
};
