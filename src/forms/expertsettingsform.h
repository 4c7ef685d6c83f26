#pragma once

#include "settingsrecords.h"

#include <QDialog>
#include <QString>

#include <memory>

class QListWidgetItem;
class Ui_ExpertConfig;

// Modal editor of every expert value of a profile, on eleven pages chosen
// from a side list. It edits a record its opener owns: OK writes the values
// the user changed into it and accepts; every other way out leaves it alone.
class expertSettingsForm : public QDialog
{
    Q_OBJECT
public:
    expertSettingsForm(bool styled, const QString &structureTypes, const QString &combingModes,
                       QWidget *parent = nullptr);
    ~expertSettingsForm() override;

    // Ranges from min and max, values from current; current stays attached
    // until the dialog is gone.
    void setSettings(int extruderCount, expertSettings *min, expertSettings *max,
                     expertSettings *current);
    static void copyExpertStruct(expertSettings *to, const expertSettings *from);

public slots:
    void onOk();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onListCurrentIndexChanged(QListWidgetItem *current, QListWidgetItem *previous);

private:
    void connectSlots();
    // Every widget's value as OK writes it.
    void readWidgets(expertSettings *to) const;

    std::unique_ptr<Ui_ExpertConfig> ui;
    expertSettings *m_pSettings = nullptr;
    // What the widgets read right after setSettings: a field whose widget
    // still reads the same was not edited, even where the widget rounds.
    expertSettings m_shown;
};
