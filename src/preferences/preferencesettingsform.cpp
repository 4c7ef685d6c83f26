/*
 * Lets the user edit a preferenceSettings object and hands it back. setSettings keeps the caller's
 * pointer and fills the widgets from it; the widgets then hold the edits until
 * getPreferencesettings writes them into the same object. The port and baud-rate lists are
 * accepted only after setSettings. The current tab fills a list of page names and the list picks
 * the page, which resetPage later uses to choose what goes back to its default. The address takes
 * a path of its own: it is read from CGlobalSettings and stored by the destructor.
 */
#include "preferencesettingsform.h"

#include "cglobalsettings.h"
#include "popupformbase.h"
#include "preferencelimits.h"
#include "preferenceloader.h"
#include "ui_preferenceSettingsForm.h"

#include <QColorDialog>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Matches four numbers from 0 to 255 without leading zeros: 249 fits 2[0-4][0-9] and 255 fits
// 25[0-5], while 256 and 07 fit no branch. The first part is a number with its dot, three times
// over; the last number has no dot.
const char *const kIPv4Pattern
    = "(([0-9]|([1-9][0-9])|(1[0-9]{2})|(2[0-4][0-9])|(25[0-5]))\\.){3}"
      "([0-9]|([1-9][0-9])|(1[0-9]{2})|(2[0-4][0-9])|(25[0-5]))";

} // namespace

preferenceSettingsForm::preferenceSettingsForm(bool styled, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_preferenceSettingsForm>())
{
    ui->setupUi(this);
    if (styled) {
        // The same grey as the body that CPopupFormBase paints when its style is on.
        QPalette pal = palette();
        pal.setBrush(QPalette::All, backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    // Taken before any resize: onSetExtruderCount works out each new height from this value, so
    // repeated calls do not add up.
    m_iInitialHeight = height();
    // The same ranges keep the values read from the preference file.
    namespace L = preferenceLimits;
    ui->spinBoxE_Step->setRange(0, L::kStepsMax);
    for (QSpinBox *b : { ui->spinBoxMaximumWidth, ui->spinBoxMaximumDepth, ui->spinBoxMaximumHeight })
        b->setRange(0, L::kMachineSizeMax);
    ui->doubleSpinBoxDensity->setRange(L::kDensityMin, L::kDensityMax);
    ui->doubleSpinBoxCostKg->setRange(0, L::kCostMax);
    ui->doubleSpinBoxCostM->setRange(0, L::kCostMax);
    ui->spinBoxExtruderCount->setRange(L::kExtrudersMin, 2);
    // The boxes are filled before the connections below exist, so adding the entries triggers none
    // of these slots.
    fillComboBox();

    for (QPushButton *b : { ui->pushButtonColor1, ui->pushButtonColor1_2, ui->pushButtonColor1_3,
                            ui->pushButtonColor1_4, ui->pushButtonColor1_5 })
        connect(b, &QPushButton::clicked, this, &preferenceSettingsForm::onColorButtonPressed);
    connect(ui->spinBoxExtruderCount, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &preferenceSettingsForm::onSetExtruderCount);
    for (QSpinBox *b : { ui->spinBoxMaximumWidth, ui->spinBoxMaximumDepth, ui->spinBoxMaximumHeight })
        connect(b, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &preferenceSettingsForm::onChangePlatformSize);
    for (QPushButton *b :
         { ui->pushButtonDefaultGUI, ui->pushButtonDefaultComm, ui->pushButtonDefaultMacine })
        connect(b, &QPushButton::clicked, this, &preferenceSettingsForm::onSetDefault);
    connect(ui->comboBoxLang, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &preferenceSettingsForm::languageChanged);
    for (const MouseRow &row : mouseRows()) {
        connect(row.button, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &preferenceSettingsForm::updateMouseBindingState);
        connect(row.modifier, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &preferenceSettingsForm::updateMouseBindingState);
    }

    // setColors writes into this list by index, so it must hold four entries before the first
    // call. That call then replaces the words with hex names: "yellow" becomes "#ffff00".
    m_sColorNames = QStringList { QStringLiteral("yellow"), QStringLiteral("green"),
                                  QStringLiteral("blue"), QStringLiteral("magenta") };
    QColor colors[4];
    for (int i = 0; i < 4; ++i)
        colors[i] = QColor(m_sColorNames.at(i));
    setColors(colors);

    ui->comboBoxBaudrate->addItem(tr("AUTO"));
    ui->comboBoxPort->addItem(tr("AUTO"));

    // Each text is split at "; " into the page list of one tab. An entry's position is also its
    // page number in the stack and in resetPage, so a translation has to keep both the separator
    // and the order.
    m_sGuiPages = tr("Base; Mouse control; Colours");
    m_sMachinePages = tr("Machine; Printer head size; Extruder offset; Filament");
    m_sCommPages = tr("WIFI");

    // The spin box signals only a changed value, so the blocks for the starting count are shown
    // and hidden by a direct call.
    onSetExtruderCount();

    connect(ui->tabWidget, &QTabWidget::currentChanged, this,
            &preferenceSettingsForm::onTabCurrentIndexChanged);
    connect(ui->listWidget, &QListWidget::currentItemChanged, this,
            &preferenceSettingsForm::onListCurrentIndexChanged);
    ui->tabWidget->setCurrentIndex(0);
    // Called directly because setCurrentIndex reports nothing when tab 0 is already the current
    // one, and the page list would stay empty.
    onTabCurrentIndexChanged(0);

    // A line edit does not take ownership of its validator; having the edit as parent gets the
    // validator deleted with it.
    ui->lineEditIP->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromLatin1(kIPv4Pattern)), ui->lineEditIP));
    ui->lineEditIP->setText(CGlobalSettings::m_sIP);
    updateMouseBindingState();
}

// The widgets can still be read here: ui and the child widgets are destroyed only after this body
// has run.
preferenceSettingsForm::~preferenceSettingsForm()
{
    // The address is part of what OK confirms; Cancel keeps the stored one.
    if (result() == QDialog::Accepted)
        CGlobalSettings::setIP(false, ui->lineEditIP->text());
}

// Ties the two combo boxes of each mouse action to the settings field holding its code, by a
// pointer to member, so that filling, loading, checking and saving can share one loop over the
// rows. The last value marks the row that is bound to the wheel and offers no choice of button. It
// copies widget pointers, so it works only after setupUi.
QList<preferenceSettingsForm::MouseRow> preferenceSettingsForm::mouseRows() const
{
    return {
        { ui->comboBoxMouse_PanScene, ui->comboBoxKey_PanScene, &preferenceSettings::MousePan,
          false },
        { ui->comboBoxMouse_RotScene, ui->comboBoxKey_RotScene, &preferenceSettings::MouseRotate,
          false },
        { ui->comboBoxMouse_Zoom, ui->comboBoxKey_Zoom, &preferenceSettings::MouseZoom, true },
        { ui->comboBoxMouse_DragObj, ui->comboBoxKey_DragObj, &preferenceSettings::MouseObjDrag,
          false },
        { ui->comboBoxMouse_RotObj, ui->comboBoxKey_RotObj, &preferenceSettings::MouseObjRot, false },
        { ui->comboBoxMouse_ScaleObj, ui->comboBoxKey_ScaleObj, &preferenceSettings::MouseObjScale,
          false },
    };
}

void preferenceSettingsForm::fillComboBox()
{
    // The order is the coding: modifier entry i stands for bit 4 + i and button entry i for bit i.
    // Reordering either list would change the meaning of stored codes. The "-" entry has a bit of
    // its own, 0x10, so a complete code has a modifier bit even when no key is needed.
    const QStringList modifiers { QStringLiteral("-"), QStringLiteral("shift"),
                                  QStringLiteral("ctrl"), QStringLiteral("alt") };
    const QStringList buttons { tr("Left button"), tr("Right button"), tr("Middle button") };
    for (const MouseRow &row : mouseRows()) {
        row.modifier->addItems(modifiers);
        if (row.wheel)
            row.button->addItem(tr("Mouse wheel"));
        else
            row.button->addItems(buttons);
    }
    // This entry shifts the languages by one: language i of the name list sits at entry i + 1.
    ui->comboBoxLang->addItem(tr("System Language"));
    ui->comboBoxLang->addItems(CGlobalSettings::getLanguageNameList());
    // The width is measured from the entries, so this comes after the last of them is added.
    CPopupFormBase::fitListToItems(ui->comboBoxLang);
}

// Keeps the pointer without copying, so the object must outlive the dialog's use of it. A null
// pointer is ignored and leaves an earlier one in place. The order of steps matters: a spin box
// clamps a value to its range at once, so each limit has to be set before the value that depends
// on it.
void preferenceSettingsForm::setSettings(preferenceSettings *settings)
{
    if (!settings)
        return;
    m_pSettings = settings;

    ui->spinBoxMaximumWidth->setValue(settings->MachineWidth);
    ui->spinBoxMaximumDepth->setValue(settings->MachineDepth);
    ui->spinBoxMaximumHeight->setValue(settings->MachineHeight);
    ui->doubleSpinBoxCostKg->setValue(double(settings->CostKg));
    ui->doubleSpinBoxCostM->setValue(double(settings->CostM));
    ui->doubleSpinBoxDensity->setValue(double(settings->Density));
    // Two extruders is the most a user picks here; a machine stored with
    // more keeps its count instead of losing it at the next OK.
    ui->spinBoxExtruderCount->setMaximum(
            qBound(2, settings->ExtruderCount, preferenceLimits::kExtrudersMax));
    // Comes after the maximum is raised; under the constructor's limit of 2 a stored count of 3
    // would be cut to 2.
    ui->spinBoxExtruderCount->setValue(settings->ExtruderCount);
    ui->spinBoxE_Step->setValue(settings->E_Step);

    // The size boxes call this too, but only when their value changes. The direct call makes sure
    // the head and offset boxes have the ranges of this machine before they are filled.
    setRange(settings->MachineWidth, settings->MachineDepth, settings->MachineHeight);

    ui->dSpinBoxPrinterGantry->setValue(double(settings->GantryHeight));
    ui->dSpinBoxHeadSizeXmin->setValue(double(settings->HeadSizeXmin));
    ui->dSpinBoxHeadSizeYmin->setValue(double(settings->HeadSizeYmin));
    ui->dSpinBoxHeadSizeXmax->setValue(double(settings->HeadSizeXmax));
    ui->dSpinBoxHeadSizeYmax->setValue(double(settings->HeadSizeYmax));
    ui->checkBoxHeatedBed->setChecked(settings->HeatedBed);
    ui->doubleSpinBoxOffset_X2->setValue(double(settings->ExtruderOffset_X[0]));
    ui->doubleSpinBoxOffset_Y2->setValue(double(settings->ExtruderOffset_Y[0]));
    ui->doubleSpinBoxOffset_X3->setValue(double(settings->ExtruderOffset_X[1]));
    ui->doubleSpinBoxOffset_Y3->setValue(double(settings->ExtruderOffset_Y[1]));
    ui->doubleSpinBoxOffset_X4->setValue(double(settings->ExtruderOffset_X[2]));
    ui->doubleSpinBoxOffset_Y4->setValue(double(settings->ExtruderOffset_Y[2]));
    ui->checkBoxUseStyle->setChecked(settings->UsingStyle);
    ui->checkBoxDotDecimal->setChecked(settings->UsingDotDecimalMark);
    m_bDotDecimal = m_bInitialDotDecimal = settings->UsingDotDecimalMark;

    setColors(settings->ModelColor);

    setCurrentComboboxItem(ui->comboBoxPort, settings->SerialPort);
    setCurrentComboboxItem(ui->comboBoxBaudrate, settings->Baudrate);

    // A count equal to the one already shown sends no signal, so the blocks are updated by hand.
    onSetExtruderCount();
    setMouseCodes(*settings);

    // Entry 0 is the system language. It is kept for "sys" and also when no language has the
    // stored short name.
    int index = 0;
    if (settings->Language != QLatin1String("sys")) {
        const int count = CGlobalSettings::getLanguageNameList().size();
        for (int i = 0; i < count; ++i) {
            if (CGlobalSettings::getLanguageShortName(i) == settings->Language) {
                index = i + 1;
                break;
            }
        }
    }
    ui->comboBoxLang->setCurrentIndex(index);
    // Setting both to the same index makes the loaded language the one isLanguageChanged compares
    // with, whether or not the box sent a signal.
    m_iLanguageIndex = m_iInitialLanguageIndex = index;
}

// Writes the widgets' values into the object given to setSettings and returns that same pointer,
// or null if none was given. It does not look at the dialog's result, so a call after Cancel would
// write the edits as well; the caller decides.
preferenceSettings *preferenceSettingsForm::getPreferencesettings()
{
    preferenceSettings *s = m_pSettings;
    if (!s)
        return nullptr;
    s->E_Step = ui->spinBoxE_Step->value();
    s->MachineWidth = ui->spinBoxMaximumWidth->value();
    s->MachineDepth = ui->spinBoxMaximumDepth->value();
    s->MachineHeight = ui->spinBoxMaximumHeight->value();
    s->ExtruderCount = ui->spinBoxExtruderCount->value();
    s->HeatedBed = ui->checkBoxHeatedBed->isChecked();
    s->HeadSizeXmin = float(ui->dSpinBoxHeadSizeXmin->value());
    s->HeadSizeYmin = float(ui->dSpinBoxHeadSizeYmin->value());
    s->HeadSizeXmax = float(ui->dSpinBoxHeadSizeXmax->value());
    s->HeadSizeYmax = float(ui->dSpinBoxHeadSizeYmax->value());
    s->GantryHeight = float(ui->dSpinBoxPrinterGantry->value());
    s->ExtruderOffset_X[0] = float(ui->doubleSpinBoxOffset_X2->value());
    s->ExtruderOffset_Y[0] = float(ui->doubleSpinBoxOffset_Y2->value());
    s->ExtruderOffset_X[1] = float(ui->doubleSpinBoxOffset_X3->value());
    s->ExtruderOffset_Y[1] = float(ui->doubleSpinBoxOffset_Y3->value());
    s->ExtruderOffset_X[2] = float(ui->doubleSpinBoxOffset_X4->value());
    s->ExtruderOffset_Y[2] = float(ui->doubleSpinBoxOffset_Y4->value());
    s->Density = float(ui->doubleSpinBoxDensity->value());
    s->CostKg = float(ui->doubleSpinBoxCostKg->value());
    s->CostM = float(ui->doubleSpinBoxCostM->value());
    s->SerialPort = ui->comboBoxPort->currentText();
    s->Baudrate = ui->comboBoxBaudrate->currentText();
    s->UsingStyle = ui->checkBoxUseStyle->isChecked();
    s->UsingDotDecimalMark = ui->checkBoxDotDecimal->isChecked();
    // Undoes the shift made in setSettings: entry 3 gives short name 2, while entry 0 or no entry
    // at all gives "sys".
    s->Language = m_iLanguageIndex <= 0 ? QStringLiteral("sys")
                                        : CGlobalSettings::getLanguageShortName(m_iLanguageIndex - 1);
    // A row left without a button (a stored binding the row cannot show)
    // keeps its stored code; the dialog refuses OK while one is left.
    for (const MouseRow &row : mouseRows()) {
        const int code = mouseCode(row.button->currentIndex(), row.modifier->currentIndex(),
                                   row.wheel);
        if (code >= 0)
            s->*row.field = code;
    }
    // Copied from the members because the buttons hold only icons.
    for (int i = 0; i < 4; ++i)
        s->ModelColor[i] = m_Colors[i];
    return s;
}

// The result becomes Accepted only through accept(), so this is to be asked after the dialog has
// closed. Choosing another language and then going back to the loaded one counts as no change.
bool preferenceSettingsForm::isLanguageChanged()
{
    return result() == QDialog::Accepted && m_iLanguageIndex != m_iInitialLanguageIndex;
}

// Reads the check box at the time of the call and, like isLanguageChanged, gives true only after
// OK.
bool preferenceSettingsForm::isDecimalMarkChanged()
{
    m_bDotDecimal = ui->checkBoxDotDecimal->isChecked();
    return result() == QDialog::Accepted && m_bDotDecimal != m_bInitialDotDecimal;
}

// The new names replace all entries, the AUTO entry from the constructor included. An empty list
// leaves the box as it is. The settings are needed because the stored port is selected again from
// the new entries.
void preferenceSettingsForm::setComportNameLst(const QStringList &list)
{
    if (list.isEmpty() || !m_pSettings)
        return;
    ui->comboBoxPort->clear();
    ui->comboBoxPort->addItems(list);
    setCurrentComboboxItem(ui->comboBoxPort, m_pSettings->SerialPort);
}

void preferenceSettingsForm::setBaudRateLst(const QStringList &list)
{
    if (list.isEmpty() || !m_pSettings)
        return;
    ui->comboBoxBaudrate->clear();
    ui->comboBoxBaudrate->addItems(list);
    setCurrentComboboxItem(ui->comboBoxBaudrate, m_pSettings->Baudrate);
}

// Packs a binding into one number with the button in bits 0 to 3 and the modifier in bits 4 to 7.
// The right button (1) with ctrl (2) gives 0x02 | 0x40 = 0x42; the wheel with "-" gives 0x08 |
// 0x10 = 0x18, and its button index is ignored. An index outside the lists, such as the -1 of a
// box without a current item, gives -1.
int preferenceSettingsForm::mouseCode(int buttonIndex, int modifierIndex, bool wheel)
{
    if (modifierIndex < 0 || modifierIndex > 3)
        return -1;
    const int modifier = 0x10 << modifierIndex;
    if (wheel)
        return 0x08 | modifier;
    if (buttonIndex < 0 || buttonIndex > 2)
        return -1;
    return (1 << buttonIndex) | modifier;
}

// Returns the highest bit set among the lowest four and ignores everything above them. For 0x42
// the button is read from the code itself, giving 1, and the modifier from 0x42 >> 4 = 4, giving
// 2. With none of the four bits set the result is 0, the first entry.
int preferenceSettingsForm::comboIndexOfCode(unsigned code)
{
    for (int bit = 3; bit >= 0; --bit) {
        if (code & (1u << bit))
            return bit;
    }
    return 0;
}

bool preferenceSettingsForm::isMouseBindingComplete() const
{
    for (const MouseRow &row : mouseRows()) {
        if (mouseCode(row.button->currentIndex(), row.modifier->currentIndex(), row.wheel) < 0)
            return false;
    }
    return true;
}

// Runs whenever a button or modifier box changes, so the hint and the OK button follow the boxes
// at once.
void preferenceSettingsForm::updateMouseBindingState()
{
    const bool complete = isMouseBindingComplete();
    ui->labelMouseIncomplete->setVisible(!complete);
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(complete);
}

// The disabled OK button alone is not enough, since accept() is a slot that can also be called
// without it; the check here covers those calls.
void preferenceSettingsForm::accept()
{
    if (!isMouseBindingComplete()) {
        // Show the row that needs a button instead of closing.
        ui->tabWidget->setCurrentIndex(0);
        // Row 1 of tab 0 is the mouse page. The tab has to be switched first, because changing it
        // refills the list and selects row 0.
        ui->listWidget->setCurrentRow(1);
        return;
    }
    QDialog::accept();
}

void preferenceSettingsForm::setMouseCodes(const preferenceSettings &settings)
{
    for (const MouseRow &row : mouseRows()) {
        const unsigned code = unsigned(settings.*row.field);
        setCurrentComboboxItem(row.modifier, code >> 4);
        // The wheel box has a single entry, while the wheel bit 0x08 would ask for entry 3. In a
        // row with three buttons that same bit leaves the box empty, which makes the row
        // incomplete.
        if (row.wheel)
            row.button->setCurrentIndex(0);
        else
            setCurrentComboboxItem(row.button, code);
    }
}

void preferenceSettingsForm::setCurrentComboboxItem(QComboBox *box, const unsigned &code)
{
    // A bit the box does not offer leaves it without a current item.
    box->setCurrentIndex(comboIndexOfCode(code));
}

// Takes the first entry that contains the text, so an entry may carry more than the stored name.
// Unlike the overload for codes, it falls back to the first entry when nothing matches.
void preferenceSettingsForm::setCurrentComboboxItem(QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).contains(text)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(0);
}

void preferenceSettingsForm::setColor(QPushButton *button, const QString &colorName)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(colorName));
    button->setIcon(QIcon(pixmap));
}

// Keeps the colours, their names and the button icons in step; change a colour through here and
// not in one of them alone. name() leaves out the alpha part, so the icons and the colour dialog
// work with opaque colours.
void preferenceSettingsForm::setColors(const QColor (&colors)[4])
{
    for (int i = 0; i < 4; ++i) {
        m_Colors[i] = colors[i];
        m_sColorNames[i] = colors[i].name();
    }
    setColor(ui->pushButtonColor1, m_sColorNames.at(0));
    setColor(ui->pushButtonColor1_2, m_sColorNames.at(1));
    setColor(ui->pushButtonColor1_3, m_sColorNames.at(2));
    setColor(ui->pushButtonColor1_4, m_sColorNames.at(3));
    setColor(ui->pushButtonColor1_5, m_sColorNames.at(2)); // supports are drawn in colour 3
}

void preferenceSettingsForm::onColorButtonPressed()
{
    QPushButton *const buttons[5] = { ui->pushButtonColor1, ui->pushButtonColor1_2,
                                      ui->pushButtonColor1_3, ui->pushButtonColor1_4,
                                      ui->pushButtonColor1_5 };
    // The fifth button shares entry 2 with the third, so a colour picked through either one shows
    // on both.
    const int entry[5] = { 0, 1, 2, 3, 2 };
    int index = -1;
    for (int i = 0; i < 5; ++i) {
        if (sender() == buttons[i])
            index = entry[i];
    }
    // The index stays -1 when the slot was not triggered by one of the five buttons.
    if (index < 0)
        return;
    const QColor color = QColorDialog::getColor(QColor(m_sColorNames.at(index)), this, QString(),
                                                QColorDialog::ColorDialogOptions());
    // Cancelling the colour dialog gives an invalid colour, and the old one stays.
    if (!color.isValid())
        return;
    QColor colors[4];
    for (int i = 0; i < 4; ++i)
        colors[i] = m_Colors[i];
    colors[index] = color;
    setColors(colors);
}

void preferenceSettingsForm::onSetExtruderCount()
{
    const int n = ui->spinBoxExtruderCount->value();
    const QList<QWidget *> blocks[3] = {
        { ui->doubleSpinBoxOffset_X2, ui->doubleSpinBoxOffset_Y2, ui->pushButtonColor1_2, ui->line_7,
          ui->label_6, ui->label_6_1, ui->label_6_2, ui->label_3_2 },
        { ui->doubleSpinBoxOffset_X3, ui->doubleSpinBoxOffset_Y3, ui->pushButtonColor1_3, ui->line_8,
          ui->label_7, ui->label_7_1, ui->label_7_2, ui->label_3_3 },
        { ui->doubleSpinBoxOffset_X4, ui->doubleSpinBoxOffset_Y4, ui->pushButtonColor1_4, ui->line_9,
          ui->label_8, ui->label_8_1, ui->label_8_2, ui->label_3_4 },
    };
    // Block b belongs to extruder b + 2: a count of 1 shows no block, 2 shows block 0, and 4 shows
    // all three.
    for (int b = 0; b < 3; ++b) {
        for (QWidget *w : blocks[b])
            w->setVisible(n > b + 1);
    }

    // Measures the second extruder's block and takes that height, plus margins, off once for each
    // extruder short of four. With h = 120 and two extruders the dialog loses (120 + 13) * 2 = 266
    // pixels from its initial height; with four it keeps that height.
    int h = 0;
    for (QWidget *w : { static_cast<QWidget *>(ui->doubleSpinBoxOffset_X2),
                        static_cast<QWidget *>(ui->doubleSpinBoxOffset_Y2),
                        static_cast<QWidget *>(ui->line_7), static_cast<QWidget *>(ui->label_6),
                        static_cast<QWidget *>(ui->label_6_1), static_cast<QWidget *>(ui->label_6_2) })
        h += w->height();
    // 10 and 3 are the margins above and below a block's title.
    resize(width(), m_iInitialHeight - (h + 10 + 3) * (4 - n));
}

void preferenceSettingsForm::onChangePlatformSize()
{
    setRange(ui->spinBoxMaximumWidth->value(), ui->spinBoxMaximumDepth->value(),
             ui->spinBoxMaximumHeight->value());
}

// Bounds the head size, gantry and offset boxes by the machine size. Narrowing a range also
// changes a value already entered: a width of 200 allows X offsets from -100 to 100, and lowering
// it to 100 turns an offset of 80 into 50.
void preferenceSettingsForm::setRange(int width, int depth, int height)
{
    ui->dSpinBoxHeadSizeXmin->setRange(0, width);
    ui->dSpinBoxHeadSizeXmax->setRange(0, width);
    ui->dSpinBoxHeadSizeYmin->setRange(0, depth);
    ui->dSpinBoxHeadSizeYmax->setRange(0, depth);
    ui->dSpinBoxPrinterGantry->setRange(0, height);
    const double halfW = double(width) / 2.0;
    const double halfD = double(depth) / 2.0;
    for (QDoubleSpinBox *b :
         { ui->doubleSpinBoxOffset_X2, ui->doubleSpinBoxOffset_X3, ui->doubleSpinBoxOffset_X4 })
        b->setRange(-halfW, halfW);
    for (QDoubleSpinBox *b :
         { ui->doubleSpinBoxOffset_Y2, ui->doubleSpinBoxOffset_Y3, ui->doubleSpinBoxOffset_Y4 })
        b->setRange(-halfD, halfD);
}

void preferenceSettingsForm::onTabCurrentIndexChanged(int ind)
{
    QString pages;
    switch (ind) {
    case 0:
        pages = m_sGuiPages;
        break;
    case 1:
        pages = m_sMachinePages;
        break;
    case 2:
        pages = m_sCommPages;
        break;
    default:
        // An unknown tab leaves the list and the current page as they are.
        return;
    }
    const QStringList entries = pages.split(QStringLiteral("; "));
    if (entries.isEmpty())
        return;
    {
        // The old items go away without reporting a current item of their own.
        const QSignalBlocker blocker(ui->listWidget);
        ui->listWidget->clear();
        ui->listWidget->addItems(entries);
    }
    // Placed after the blocker's scope so that the signal gets through: onListCurrentIndexChanged
    // then turns the new tab's stack to its first page.
    ui->listWidget->setCurrentRow(0);
    m_iCurrentPage = 0;
}

void preferenceSettingsForm::onListCurrentIndexChanged(QListWidgetItem *current,
                                                       QListWidgetItem *previous)
{
    // There is no current item when the selection goes away; the previous one then keeps its page
    // on view. Its row is -1 if it is no longer in the list, and nothing changes.
    QListWidgetItem *item = current ? current : previous;
    if (!item)
        return;
    const int row = ui->listWidget->row(item);
    if (row < 0)
        return;
    switch (ui->tabWidget->currentIndex()) {
    case 0:
        ui->stackedWidget_2->setCurrentIndex(row);
        break;
    case 1:
        ui->stackedWidget_3->setCurrentIndex(row);
        break;
    case 2:
        // This tab shows the same page of its stack whatever the row is.
        ui->stackedWidget->setCurrentIndex(1);
        break;
    default:
        break;
    }
    // Remembered for resetPage, which has to know the page a default button was pressed on.
    m_iCurrentPage = row;
}

void preferenceSettingsForm::languageChanged(int index)
{
    m_iLanguageIndex = index;
}

void preferenceSettingsForm::onSetDefault()
{
    if (sender() == ui->pushButtonDefaultGUI)
        resetPage(0);
    else if (sender() == ui->pushButtonDefaultMacine)
        resetPage(1);
    else if (sender() == ui->pushButtonDefaultComm)
        resetPage(2);
}

// Puts default values into the widgets of one page; the settings object stays untouched until
// getPreferencesettings is called. Tab 2 resets the address whatever the page, while the other
// tabs go by m_iCurrentPage. On tab 0 only the mouse and colour pages are reset, so page 0 is left
// as it is.
void preferenceSettingsForm::resetPage(int tab)
{
    preferenceSettings def;
    preferenceLoader().loadDefaultPreferenceSettings(&def);

    if (tab == 2) {
        ui->lineEditIP->setText(QStringLiteral("192.168.1.1"));
        return;
    }
    if (tab == 0) {
        if (m_iCurrentPage == 1)
            setMouseCodes(def);
        else if (m_iCurrentPage == 2)
            setColors(def.ModelColor);
        return;
    }
    switch (m_iCurrentPage) {
    case 0:
        // Changing these sizes also runs setRange through their signals, which may clamp the head
        // and offset values on the other pages.
        ui->spinBoxMaximumWidth->setValue(def.MachineWidth);
        ui->spinBoxMaximumDepth->setValue(def.MachineDepth);
        ui->spinBoxMaximumHeight->setValue(def.MachineHeight);
        ui->spinBoxExtruderCount->setValue(def.ExtruderCount);
        ui->spinBoxE_Step->setValue(def.E_Step);
        ui->checkBoxHeatedBed->setChecked(def.HeatedBed);
        break;
    case 1:
        // These defaults are limited by the machine size now shown, because setRange has bounded
        // the boxes by it.
        ui->dSpinBoxPrinterGantry->setValue(double(def.GantryHeight));
        ui->dSpinBoxHeadSizeXmax->setValue(double(def.HeadSizeXmax));
        ui->dSpinBoxHeadSizeXmin->setValue(double(def.HeadSizeXmin));
        ui->dSpinBoxHeadSizeYmax->setValue(double(def.HeadSizeYmax));
        ui->dSpinBoxHeadSizeYmin->setValue(double(def.HeadSizeYmin));
        break;
    case 2:
        ui->doubleSpinBoxOffset_X2->setValue(double(def.ExtruderOffset_X[0]));
        ui->doubleSpinBoxOffset_Y2->setValue(double(def.ExtruderOffset_Y[0]));
        ui->doubleSpinBoxOffset_X3->setValue(double(def.ExtruderOffset_X[1]));
        ui->doubleSpinBoxOffset_Y3->setValue(double(def.ExtruderOffset_Y[1]));
        ui->doubleSpinBoxOffset_X4->setValue(double(def.ExtruderOffset_X[2]));
        ui->doubleSpinBoxOffset_Y4->setValue(double(def.ExtruderOffset_Y[2]));
        break;
    case 3:
        ui->doubleSpinBoxCostKg->setValue(double(def.CostKg));
        ui->doubleSpinBoxCostM->setValue(double(def.CostM));
        ui->doubleSpinBoxDensity->setValue(double(def.Density));
        break;
    default:
        break;
    }
}

void preferenceSettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
