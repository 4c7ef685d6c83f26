#pragma once

#include "preferencesettings.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QListWidgetItem;
class QPushButton;
class Ui_preferenceSettingsForm;

// The modal editor of the machine preferences. It edits a record its caller
// owns and writes the widgets back into it only when asked; the printer
// address, which lives outside the record, is stored when the dialog ends
// accepted.
class preferenceSettingsForm : public QDialog
{
    Q_OBJECT

public:
    explicit preferenceSettingsForm(bool styled, QWidget *parent = nullptr);
    ~preferenceSettingsForm() override;

    void setSettings(preferenceSettings *settings);
    preferenceSettings *getPreferencesettings();
    // Both answer false unless the dialog ended accepted: a cancelled
    // dialog changed nothing that needs a restart.
    bool isLanguageChanged();
    bool isDecimalMarkChanged();
    void setComportNameLst(const QStringList &list);
    void setBaudRateLst(const QStringList &list);

    // True while every mouse action has a button the view can match.
    bool isMouseBindingComplete() const;

    // The mouse code of a button and modifier choice (wheel for the zoom
    // row); -1 when the button box holds no choice.
    static int mouseCode(int buttonIndex, int modifierIndex, bool wheel);
    // Index of the highest of the four lowest set bits of a code, 0 if none.
    static int comboIndexOfCode(unsigned code);

public slots:
    void accept() override;
    void onColorButtonPressed();
    void onSetExtruderCount();
    void onChangePlatformSize();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onTabCurrentIndexChanged(int ind);
    void onListCurrentIndexChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void onSetDefault();
    void languageChanged(int index);
    void updateMouseBindingState();

private:
    struct MouseRow
    {
        QComboBox *button;
        QComboBox *modifier;
        int preferenceSettings::*field;
        bool wheel;
    };

    void fillComboBox();
    void setColor(QPushButton *button, const QString &colorName);
    void setCurrentComboboxItem(QComboBox *box, const unsigned &code);
    void setCurrentComboboxItem(QComboBox *box, const QString &text);
    void setRange(int width, int depth, int height);
    void setMouseCodes(const preferenceSettings &settings);
    void setColors(const QColor (&colors)[4]);
    void resetPage(int tab);
    QList<MouseRow> mouseRows() const;

    QString m_sGuiPages;
    QString m_sMachinePages;
    QString m_sCommPages;
    int m_iCurrentPage = 0;
    std::unique_ptr<Ui_preferenceSettingsForm> ui;
    QStringList m_sColorNames;
    // The colours as chosen; they reach the record with the other values.
    QColor m_Colors[4];
    preferenceSettings *m_pSettings = nullptr;
    int m_iInitialHeight = 0;
    int m_iLanguageIndex = 0;
    int m_iInitialLanguageIndex = 0;
    bool m_bDotDecimal = false;
    bool m_bInitialDotDecimal = false;
};
