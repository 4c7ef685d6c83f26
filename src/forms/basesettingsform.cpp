/*
 * Shows and edits the baseSettings record in spin boxes, radio buttons, combo boxes and a check
 * box. setDefault() stores limits and ranges, then setAll() loads a record through the setters;
 * edits come back through four slots that emit the signal of the changed field. m_bSignalsEnabled
 * is the shared gate: loading and list filling close it so that they are not taken for edits. The
 * combo boxes need fillComboBox() before setAll(), since an index beyond the list is ignored.
 * nozzleSize() leaves the gate alone, so a shell thickness it adjusts is reported as a change.
 */
#include "basesettingsform.h"

#include "profileloader.h"
#include "savepredefineddialog.h"
#include "shellthickness.h"
#include "ui_baseSettingsForm.h"

#include <QDebug>
#include <QEvent>

namespace {

// Both limits count; NaN is never inside.
bool within(double v, double lo, double hi)
{
    // A NaN fails both comparisons and so is refused; written as v < lo || v > hi the test would
    // let it through.
    return v >= lo && v <= hi;
}

} // namespace

baseSettingsForm::baseSettingsForm(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui_baseSettingsForm>())
{
    ui->setupUi(this);
    m_bSignalsEnabled = false;

    for (QDoubleSpinBox *box :
         { ui->doubleSpinBoxBottomThickness, ui->doubleSpinBoxFillDensity,
           ui->doubleSpinBoxLayerHeight, ui->doubleSpinBoxPrintingTemperature,
           ui->doubleSpinBoxPrintingTemperature_1, ui->doubleSpinBoxPrintingTemperature_2,
           ui->doubleSpinBoxPrintingTemperature_3, ui->doubleSpinBoxBedTemperature,
           ui->doubleSpinBoxPrintSpeed, ui->doubleSpinBoxShellThickness })
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &baseSettingsForm::valueChanged);
    // clicked comes from the user and not from setChecked(), so setNumExtrusion() does not trigger
    // this slot.
    for (QRadioButton *button :
         { ui->radioButtonSingleExtrusion, ui->radioButtonDualExtrusion,
           ui->radioButtonThreeExtrusion, ui->radioButtonFourExtrusion })
        connect(button, &QRadioButton::clicked, this, &baseSettingsForm::extrusionChanged);
    // currentIndexChanged fires for changes made by code as well, so these boxes rely on
    // m_bSignalsEnabled.
    for (QComboBox *box :
         { ui->comboBoxPlatformType, ui->comboBoxSupportType, ui->comboBoxPredefinetSet })
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &baseSettingsForm::currentIndexChanged);
    connect(ui->checkBoxEnableRetraction, &QCheckBox::stateChanged, this,
            &baseSettingsForm::setEnableRetractionPressed);
    connect(ui->pushButtonSaveSettings, &QPushButton::clicked, this,
            &baseSettingsForm::onSaveSettings);
}

// std::unique_ptr needs the complete Ui_baseSettingsForm to delete it, so the destructor is
// defined here.
baseSettingsForm::~baseSettingsForm() = default;

void baseSettingsForm::copyBaseStruct(baseSettings *to, const baseSettings *from)
{
    if (to && from)
        *to = *from;
}

double baseSettingsForm::getLayerHeight() const
{
    return ui->doubleSpinBoxLayerHeight->value();
}

// The spin box setters share a pattern: a value outside the limits returns false and leaves the
// widget alone, while a limit itself is accepted. With the gate open, an accepted change is also
// emitted through valueChanged().
bool baseSettingsForm::setLayerHeight(double v)
{
    if (!within(v, m_minSettings.LayerHeight, m_maxSettings.LayerHeight))
        return false;
    ui->doubleSpinBoxLayerHeight->setValue(v);
    return true;
}

double baseSettingsForm::getShellThickness() const
{
    return ui->doubleSpinBoxShellThickness->value();
}

bool baseSettingsForm::setShellThickness(double v)
{
    if (!within(v, m_minSettings.ShellThickness, m_maxSettings.ShellThickness))
        return false;
    ui->doubleSpinBoxShellThickness->setValue(v);
    return true;
}

double baseSettingsForm::getBottomTopThickness() const
{
    return ui->doubleSpinBoxBottomThickness->value();
}

bool baseSettingsForm::setBottomTopThickness(double v)
{
    if (!within(v, m_minSettings.BottomTopThickness, m_maxSettings.BottomTopThickness))
        return false;
    ui->doubleSpinBoxBottomThickness->setValue(v);
    return true;
}

double baseSettingsForm::getFillDensity() const
{
    return ui->doubleSpinBoxFillDensity->value();
}

bool baseSettingsForm::setFillDensity(double v)
{
    if (!within(v, m_minSettings.FillDensity, m_maxSettings.FillDensity))
        return false;
    ui->doubleSpinBoxFillDensity->setValue(v);
    return true;
}

double baseSettingsForm::getPrintSpeed() const
{
    return ui->doubleSpinBoxPrintSpeed->value();
}

bool baseSettingsForm::setPrintSpeed(double v)
{
    if (!within(v, m_minSettings.PrintSpeed, m_maxSettings.PrintSpeed))
        return false;
    ui->doubleSpinBoxPrintSpeed->setValue(v);
    return true;
}

namespace {

// Extruder 0 owns the box without a number, 1 to 3 the numbered ones. Any other index falls back
// to the box of extruder 0, so there is a box for every argument.
QDoubleSpinBox *temperatureBox(Ui_baseSettingsForm *ui, int extruder)
{
    switch (extruder) {
    case 1:
        return ui->doubleSpinBoxPrintingTemperature_1;
    case 2:
        return ui->doubleSpinBoxPrintingTemperature_2;
    case 3:
        return ui->doubleSpinBoxPrintingTemperature_3;
    default:
        return ui->doubleSpinBoxPrintingTemperature;
    }
}

// Has to fall back exactly as temperatureBox() does: for extruder 5 both pick entry 0, so the
// value is checked against the limits of the box it goes into.
int limitIndex(int extruder)
{
    return extruder >= 1 && extruder <= 3 ? extruder : 0;
}

} // namespace

double baseSettingsForm::getPrintingTemperature(int extruder) const
{
    return temperatureBox(ui.get(), extruder)->value();
}

bool baseSettingsForm::setPrintingTemperature(int extruder, double v)
{
    const int i = limitIndex(extruder);
    if (!within(v, m_minSettings.PrintingTemperature[i], m_maxSettings.PrintingTemperature[i]))
        return false;
    temperatureBox(ui.get(), extruder)->setValue(v);
    return true;
}

double baseSettingsForm::getBedTemperature() const
{
    return ui->doubleSpinBoxBedTemperature->value();
}

bool baseSettingsForm::setBedTemperature(double v)
{
    if (!within(v, m_minSettings.PrintBedTemperature, m_maxSettings.PrintBedTemperature))
        return false;
    ui->doubleSpinBoxBedTemperature->setValue(v);
    return true;
}

int baseSettingsForm::getNumExtrusion() const
{
    if (ui->radioButtonDualExtrusion->isChecked())
        return 2;
    if (ui->radioButtonThreeExtrusion->isChecked())
        return 3;
    if (ui->radioButtonFourExtrusion->isChecked())
        return 4;
    // Single extrusion is the fallback, which also covers the case of no button being checked.
    return 1;
}

bool baseSettingsForm::setNumExtrusion(int n)
{
    if (n < m_minSettings.numExtrusion || n > m_maxSettings.numExtrusion)
        return false;
    // Button i stands for i + 1 extrusions, so n = 3 checks buttons[2] and clears the others; the
    // test on n skips numbers that have no button.
    QRadioButton *buttons[4] = { ui->radioButtonSingleExtrusion, ui->radioButtonDualExtrusion,
                                 ui->radioButtonThreeExtrusion, ui->radioButtonFourExtrusion };
    if (n >= 1 && n <= 4) {
        for (int i = 0; i < 4; ++i)
            buttons[i]->setChecked(i == n - 1);
    }
    return true;
}

bool baseSettingsForm::isEnableRetraction() const
{
    return ui->checkBoxEnableRetraction->isChecked();
}

void baseSettingsForm::setEnableRetraction(bool on)
{
    ui->checkBoxEnableRetraction->setChecked(on);
}

int baseSettingsForm::getSupportType() const
{
    return ui->comboBoxSupportType->currentIndex();
}

// An index outside the list, which means every index while the box is still empty, is ignored
// without notice.
void baseSettingsForm::setSupportType(int i)
{
    if (i >= 0 && i < ui->comboBoxSupportType->count())
        ui->comboBoxSupportType->setCurrentIndex(i);
}

int baseSettingsForm::getPlatformAdhesionType() const
{
    return ui->comboBoxPlatformType->currentIndex();
}

void baseSettingsForm::setPlatformAdhesionType(int i)
{
    if (i >= 0 && i < ui->comboBoxPlatformType->count())
        ui->comboBoxPlatformType->setCurrentIndex(i);
}

// Loads a whole record field by field. A refused field keeps its former value and sets *bOk to
// false, and the others are still applied: with a fill limit of 100 and 20 shown, an incoming 120
// leaves 20. bOk may be null.
void baseSettingsForm::setAll(baseSettings *Settings, bool *bOk)
{
    if (!Settings)
        return;
    m_bSignalsEnabled = false;
    const double bottomTop = getBottomTopThickness();
    const double fill = getFillDensity();
    const double layer = getLayerHeight();
    const double speed = getPrintSpeed();
    const double shell = getShellThickness();
    double temperature[4];
    for (int i = 0; i < 4; ++i)
        temperature[i] = getPrintingTemperature(i);
    const double bed = getBedTemperature();
    const int extruders = getNumExtrusion();
    if (bOk)
        *bOk = true;

    // Holds the null test for bOk in one place, so each field can report a refusal whether or not
    // the caller asked for the result.
    const auto refused = [bOk]() {
        if (bOk)
            *bOk = false;
    };
    if (!setBottomTopThickness(Settings->BottomTopThickness)) {
        setBottomTopThickness(bottomTop);
        refused();
    }
    if (!setFillDensity(Settings->FillDensity)) {
        setFillDensity(fill);
        refused();
    }
    if (!setLayerHeight(Settings->LayerHeight)) {
        setLayerHeight(layer);
        refused();
    }
    if (!setPrintSpeed(Settings->PrintSpeed)) {
        setPrintSpeed(speed);
        refused();
    }
    if (!setShellThickness(Settings->ShellThickness)) {
        setShellThickness(shell);
        refused();
    }
    for (int i = 0; i < 4; ++i) {
        if (!setPrintingTemperature(i, Settings->PrintingTemperature[i])) {
            setPrintingTemperature(i, temperature[i]);
            refused();
        }
    }
    if (!setBedTemperature(Settings->PrintBedTemperature)) {
        setBedTemperature(bed);
        refused();
    }
    if (!setNumExtrusion(Settings->numExtrusion)) {
        setNumExtrusion(extruders);
        refused();
    }
    // Unticked as well as ticked: an undo of "enable" must clear the box.
    setEnableRetraction(Settings->enableRetraction != 0);
    // These two have no part in bOk: an index the list lacks just leaves the selection as it was.
    setPlatformAdhesionType(Settings->platformAdhesionType);
    setSupportType(Settings->supportType);
    m_bSignalsEnabled = true;
}

void baseSettingsForm::setDefault(baseSettings *min, baseSettings *max, baseSettings *values)
{
    if (!min || !max)
        return;
    // setRange() clamps a shown value that lies outside the new range and then emits valueChanged,
    // so the gate closes first.
    m_bSignalsEnabled = false;
    // The setters check against these copies while the boxes clamp to their own ranges, so both
    // are set from the same records before any value is loaded.
    copyBaseStruct(&m_minSettings, min);
    copyBaseStruct(&m_maxSettings, max);
    ui->doubleSpinBoxBottomThickness->setRange(min->BottomTopThickness, max->BottomTopThickness);
    ui->doubleSpinBoxFillDensity->setRange(min->FillDensity, max->FillDensity);
    ui->doubleSpinBoxLayerHeight->setRange(min->LayerHeight, max->LayerHeight);
    for (int i = 0; i < 4; ++i)
        temperatureBox(ui.get(), i)->setRange(min->PrintingTemperature[i],
                                              max->PrintingTemperature[i]);
    ui->doubleSpinBoxPrintSpeed->setRange(min->PrintSpeed, max->PrintSpeed);
    ui->doubleSpinBoxShellThickness->setRange(min->ShellThickness, max->ShellThickness);
    ui->doubleSpinBoxBedTemperature->setRange(min->PrintBedTemperature, max->PrintBedTemperature);
    setAll(values, nullptr);
    // setAll() returns early on null values without opening the gate, so it is opened here too.
    m_bSignalsEnabled = true;
}

// Reads the value again from the sending box and ignores the argument. The temperature signals
// also carry the extruder index, 0 for the unnumbered box.
void baseSettingsForm::valueChanged(double)
{
    if (!m_bSignalsEnabled)
        return;
    QObject *s = sender();
    if (s == ui->doubleSpinBoxBottomThickness)
        emit bottomTopThickness(getBottomTopThickness());
    else if (s == ui->doubleSpinBoxFillDensity)
        emit fillDensity(getFillDensity());
    else if (s == ui->doubleSpinBoxLayerHeight)
        emit layerHeight(getLayerHeight());
    else if (s == ui->doubleSpinBoxPrintingTemperature)
        emit printingTemperature(0, getPrintingTemperature(0));
    else if (s == ui->doubleSpinBoxPrintingTemperature_1)
        emit printingTemperature(1, getPrintingTemperature(1));
    else if (s == ui->doubleSpinBoxPrintingTemperature_2)
        emit printingTemperature(2, getPrintingTemperature(2));
    else if (s == ui->doubleSpinBoxPrintingTemperature_3)
        emit printingTemperature(3, getPrintingTemperature(3));
    else if (s == ui->doubleSpinBoxBedTemperature)
        emit bedTemperature(getBedTemperature());
    else if (s == ui->doubleSpinBoxPrintSpeed)
        emit printSpeed(getPrintSpeed());
    else if (s == ui->doubleSpinBoxShellThickness)
        emit shellThickness(getShellThickness());
}

void baseSettingsForm::currentIndexChanged(int ind)
{
    if (!m_bSignalsEnabled)
        return;
    QObject *s = sender();
    if (s == ui->comboBoxSupportType) {
        // An index of -1 means that nothing is selected, as after clear(), and is not reported.
        if (ind >= 0)
            emit supportType(ind);
    } else if (s == ui->comboBoxPlatformType) {
        if (ind >= 0)
            emit platformAdhesionType(ind);
    } else if (s == ui->comboBoxPredefinetSet) {
        // The first entry stands for the built-in set, which the hub knows
        // by its marker.
        const QString name = ui->comboBoxPredefinetSet->currentIndex() == 0
            ? QString::fromLatin1(profileWatcher::builtInSetName)
            : ui->comboBoxPredefinetSet->currentText();
        if (!name.isEmpty() && ui->comboBoxPredefinetSet->currentIndex() >= 0)
            emit loadPredefinedSettings(name);
    }
}

void baseSettingsForm::extrusionChanged()
{
    if (!m_bSignalsEnabled)
        return;
    QObject *s = sender();
    int count = 1;
    if (s == ui->radioButtonDualExtrusion)
        count = 2;
    else if (s == ui->radioButtonThreeExtrusion)
        count = 3;
    else if (s == ui->radioButtonFourExtrusion)
        count = 4;
    qDebug() << Q_FUNC_INFO << "extrusion changed" << count;
    emit numExtrusion(count);
}

void baseSettingsForm::setEnableRetractionPressed()
{
    if (m_bSignalsEnabled)
        emit enableRetraction(isEnableRetraction());
}

// Replaces the entries of one combo box and selects ind. A null lst leaves the box empty, and an
// unknown type changes nothing.
void baseSettingsForm::fillComboBox(ListType type, QStringList *lst, int ind)
{
    QComboBox *box = nullptr;
    switch (type) {
    case PredefinedSettingsList:
        box = ui->comboBoxPredefinetSet;
        break;
    case SupportTypeList:
        box = ui->comboBoxSupportType;
        break;
    case PlatformAdhesionList:
        box = ui->comboBoxPlatformType;
        break;
    default:
        return;
    }
    // clear() and addItems() move the current index themselves, so without this a refill of the
    // predefined sets would send out a request to load one.
    m_bSignalsEnabled = false;
    box->clear();
    if (lst)
        box->addItems(*lst);
    box->setCurrentIndex(ind);
    m_bSignalsEnabled = true;
}

// Shows the controls for the given number of extruders: a count of 3 shows temperature boxes _1
// and _2 and the buttons up to three, and hides box _3 and the fourth button. The unnumbered
// temperature box is not touched. Only visibility changes, so a hidden box keeps its value.
void baseSettingsForm::setExtruderCount(int count)
{
    const bool two = count > 1;
    const bool three = count > 2;
    const bool four = count > 3;
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->label_15_1, ui->doubleSpinBoxPrintingTemperature_1, ui->label_20, ui->line_3,
             ui->label_21, ui->radioButtonSingleExtrusion, ui->label_22,
             ui->radioButtonDualExtrusion })
        w->setVisible(two);
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->label_15_2, ui->doubleSpinBoxPrintingTemperature_2, ui->label_23,
             ui->radioButtonThreeExtrusion })
        w->setVisible(three);
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->label_15_3, ui->doubleSpinBoxPrintingTemperature_3, ui->label_24,
             ui->radioButtonFourExtrusion })
        w->setVisible(four);
}

void baseSettingsForm::enableHeatedBed(bool bEnable)
{
    ui->label_15_4->setVisible(bEnable);
    ui->doubleSpinBoxBedTemperature->setVisible(bEnable);
}

// Adapts the shell thickness to a new nozzle size, which also becomes the step of the box: with
// 0.4, one step up from 0.8 gives 1.2. A size of zero is ignored before it reaches the calculation
// or the step.
void baseSettingsForm::nozzleSize(double val)
{
    if (val == 0)
        return;
    const double chosen = shellForNozzle(getShellThickness(), val);
    ui->doubleSpinBoxShellThickness->setSingleStep(val);
    // Not muted: a snapped value is a change of the profile.
    ui->doubleSpinBoxShellThickness->setValue(chosen);
}

void baseSettingsForm::onSaveSettings()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    // The first entry stands for the built-in set, so it is not passed on as an existing name.
    if (!names.isEmpty())
        names.removeFirst();
    // The name of the selected set is proposed, but for the built-in entry the proposal is empty.
    const QString proposed = ui->comboBoxPredefinetSet->currentIndex() == 0
        ? QString()
        : ui->comboBoxPredefinetSet->currentText();
    auto *dialog = new savePredefinedDialog(true, proposed, &names, nullptr);
    if (dialog->exec() == QDialog::Accepted)
        emit saveSettings(dialog->getName());
    delete dialog;
}

void baseSettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
