#pragma once

#include "popupformbase.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QListWidgetItem;
class Ui_startEndGCodeForm;

// Popup editor of the profile's start and end G-code, one list entry per
// text (start k and end k for a machine with k + 1 extruders). Every edit
// leaves at once as GCodeChanged; filling and switching entries send nothing.
class CStartEndGCodeForm : public CPopupFormBase
{
    Q_OBJECT
public:
    explicit CStartEndGCodeForm(QWidget *parent);
    ~CStartEndGCodeForm() override;

signals:
    // type 0 start, 1 end; extruderInd the index in that list.
    void GCodeChanged(int type, int extruderInd, QString gcodeLst);

public slots:
    void setAll(const QStringList &lstStart, const QStringList &lstEnd);
    void textChanged();
    void selectGCode();
    void setExtruderCount(int count);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showEntry(QListWidgetItem *item);
    void growToText();

    std::unique_ptr<Ui_startEndGCodeForm> ui;
    QWidget *m_pBody = nullptr;
    QVector<QListWidgetItem *> m_lstStartItems;
    QVector<QListWidgetItem *> m_lstEndItems;
    bool m_bSignalsEnabled = false;
};
