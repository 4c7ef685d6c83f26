/*
 * Keeps fourteen spin boxes in step with an advancedSettings record through one table, fields(),
 * which ties each box to its record member and its signal. setDefault1() stores the limits and
 * sets the box ranges, then setAll() loads values through setField(), where the limits are
 * checked. User edits run the other way: valueChanged() finds the sending box in the table and
 * emits its signal. m_bSignalsEnabled is off while values are loaded, so a load is not reported as
 * edits. The retraction and dual-extrusion rows depend on two stored facts, the retraction switch
 * and the extruder count.
 */
#include "advancedsettingsform.h"

#include "profileloader.h"
#include "savepredefineddialog.h"
#include "ui_advancedSettingsForm.h"

#include <QEvent>

advancedSettingsForm::advancedSettingsForm(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui_advancedSettingsForm>())
{
    ui->setupUi(this);
    m_bSignalsEnabled = false;
    m_bRetractionEnabled = false;
    m_iExtruderCount = 1;
    // setupUi() has to come first, as fields() reads the box pointers it creates. The boxes share
    // one slot, which tells them apart by sender().
    for (const Field &f : fields())
        connect(f.box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &advancedSettingsForm::valueChanged);
    connect(ui->checkBoxEnableCoolingFan, &QCheckBox::stateChanged, this,
            &advancedSettingsForm::setEnableCoolingFanPressed);
    connect(ui->pushButtonSaveSettings, &QPushButton::clicked, this,
            &advancedSettingsForm::onSaveSettings);
}

// Defined here, where Ui_advancedSettingsForm is a complete type, as std::unique_ptr needs that to
// delete it.
advancedSettingsForm::~advancedSettingsForm() = default;

// The table drives connecting, ranges, loading and signalling, so a new spin box needs a row here
// besides its record member, signal and accessors.
QVector<advancedSettingsForm::Field> advancedSettingsForm::fields() const
{
    using A = advancedSettings;
    using F = advancedSettingsForm;
    return {
        { ui->doubleSpinBoxNozzleSize, &A::NozzleSize, &F::nozzleSize },
        { ui->doubleSpinBoxRetractionSpeed, &A::RetractionSpeed, &F::retractionSpeed },
        { ui->doubleSpinBoxRetractionDistance, &A::RetractionDistance, &F::retractionDistance },
        { ui->doubleSpinBoxRetractionDualAmount, &A::RetractionDualAmount,
          &F::retractionDualAmount },
        { ui->doubleSpinBoxInitiallayer, &A::InitialLayerThickness, &F::initialLayerThickness },
        { ui->doubleSpinBoxCutOff, &A::CutOffObjectBottom, &F::cutOffObjectBottom },
        { ui->doubleSpinBoxDualExtrusion, &A::DualExtrusionOverlap, &F::dualExtrusionOverlap },
        { ui->doubleSpinBoxTravelSpeed, &A::TravelSpeed, &F::travelSpeed },
        { ui->doubleSpinBoxBottomLayerSpeed, &A::BottomLayerSpeed, &F::bottomLayerSpeed },
        { ui->doubleSpinBoxInfillSpeed, &A::InfillSpeed, &F::infillSpeed },
        { ui->doubleSpinBoxMinimalLayerTime, &A::MinimalLayerTime, &F::minimalLayerTime },
        { ui->doubleSpinBoxSolidareaSpeed, &A::SolidareaSpeed, &F::solidareaSpeed },
        { ui->doubleSpinBoxInsert0Speed, &A::Inset0Speed, &F::inset0Speed },
        { ui->doubleSpinBoxInsertxSpeed, &A::InsetxSpeed, &F::insetxSpeed },
    };
}

// Shared body of the setters: checks v against the same member in both limit records, then shows
// it. With limits of 0.1 and 1, a value of 1 is accepted, while 1.01 and NaN return false and
// leave the box as it was.
bool advancedSettingsForm::setField(QDoubleSpinBox *box, double advancedSettings::*field,
                                    double v)
{
    // Both limits count; NaN is never inside.
    if (!(v >= m_minSettings.*field && v <= m_maxSettings.*field))
        return false;
    // Once a record is loaded, a single setter is not muted: a value that differs from the shown
    // one also leaves as that field's signal.
    box->setValue(v);
    return true;
}

bool advancedSettingsForm::setNozzleSize(double v)
{
    return setField(ui->doubleSpinBoxNozzleSize, &advancedSettings::NozzleSize, v);
}
bool advancedSettingsForm::setRetractionSpeed(double v)
{
    return setField(ui->doubleSpinBoxRetractionSpeed, &advancedSettings::RetractionSpeed, v);
}
bool advancedSettingsForm::setRetractionDistance(double v)
{
    return setField(ui->doubleSpinBoxRetractionDistance, &advancedSettings::RetractionDistance, v);
}
bool advancedSettingsForm::setRetractionDualAmount(double v)
{
    return setField(ui->doubleSpinBoxRetractionDualAmount, &advancedSettings::RetractionDualAmount,
                    v);
}
bool advancedSettingsForm::setInitialLayerThickness(double v)
{
    return setField(ui->doubleSpinBoxInitiallayer, &advancedSettings::InitialLayerThickness, v);
}
bool advancedSettingsForm::setCutOffObjectBottom(double v)
{
    return setField(ui->doubleSpinBoxCutOff, &advancedSettings::CutOffObjectBottom, v);
}
bool advancedSettingsForm::setDualExtrusionOverlap(double v)
{
    return setField(ui->doubleSpinBoxDualExtrusion, &advancedSettings::DualExtrusionOverlap, v);
}
bool advancedSettingsForm::setTravelSpeed(double v)
{
    return setField(ui->doubleSpinBoxTravelSpeed, &advancedSettings::TravelSpeed, v);
}
bool advancedSettingsForm::setBottomLayerSpeed(double v)
{
    return setField(ui->doubleSpinBoxBottomLayerSpeed, &advancedSettings::BottomLayerSpeed, v);
}
bool advancedSettingsForm::setInfillSpeed(double v)
{
    return setField(ui->doubleSpinBoxInfillSpeed, &advancedSettings::InfillSpeed, v);
}
bool advancedSettingsForm::setMinimalLayerTime(double v)
{
    return setField(ui->doubleSpinBoxMinimalLayerTime, &advancedSettings::MinimalLayerTime, v);
}
bool advancedSettingsForm::setSolidareaSpeed(double v)
{
    return setField(ui->doubleSpinBoxSolidareaSpeed, &advancedSettings::SolidareaSpeed, v);
}
bool advancedSettingsForm::setInset0Speed(double v)
{
    return setField(ui->doubleSpinBoxInsert0Speed, &advancedSettings::Inset0Speed, v);
}
bool advancedSettingsForm::setInsetxSpeed(double v)
{
    return setField(ui->doubleSpinBoxInsertxSpeed, &advancedSettings::InsetxSpeed, v);
}

double advancedSettingsForm::getNozzleSize() const
{
    return ui->doubleSpinBoxNozzleSize->value();
}
double advancedSettingsForm::getRetractionSpeed() const
{
    return ui->doubleSpinBoxRetractionSpeed->value();
}
double advancedSettingsForm::getRetractionDistance() const
{
    return ui->doubleSpinBoxRetractionDistance->value();
}
double advancedSettingsForm::getRetractionDualAmount() const
{
    return ui->doubleSpinBoxRetractionDualAmount->value();
}
double advancedSettingsForm::getInitialLayerThickness() const
{
    return ui->doubleSpinBoxInitiallayer->value();
}
double advancedSettingsForm::getCutOffObjectBottom() const
{
    return ui->doubleSpinBoxCutOff->value();
}
double advancedSettingsForm::getDualExtrusionOverlap() const
{
    return ui->doubleSpinBoxDualExtrusion->value();
}
double advancedSettingsForm::getTravelSpeed() const
{
    return ui->doubleSpinBoxTravelSpeed->value();
}
double advancedSettingsForm::getBottomLayerSpeed() const
{
    return ui->doubleSpinBoxBottomLayerSpeed->value();
}
double advancedSettingsForm::getInfillSpeed() const
{
    return ui->doubleSpinBoxInfillSpeed->value();
}
double advancedSettingsForm::getMinimalLayerTime() const
{
    return ui->doubleSpinBoxMinimalLayerTime->value();
}
double advancedSettingsForm::getSolidareaSpeed() const
{
    return ui->doubleSpinBoxSolidareaSpeed->value();
}
double advancedSettingsForm::getInset0Speed() const
{
    return ui->doubleSpinBoxInsert0Speed->value();
}
double advancedSettingsForm::getInsetxSpeed() const
{
    return ui->doubleSpinBoxInsertxSpeed->value();
}

void advancedSettingsForm::setEnableCoolingFan(bool on)
{
    ui->checkBoxEnableCoolingFan->setChecked(on);
}

bool advancedSettingsForm::isEnableCoolingFan() const
{
    return ui->checkBoxEnableCoolingFan->isChecked();
}

// Loads a whole record field by field. A refused value does not stop the rest: with limits 0.1 to
// 1, a shown 0.4 and an incoming 1.2, the box stays at 0.4, *bOk turns false and the next field is
// still loaded. bOk may be null, and a null Settings changes nothing.
void advancedSettingsForm::setAll(advancedSettings *Settings, bool *bOk)
{
    if (!Settings)
        return;
    // setValue() and setChecked() fire their change signals for code as well as for users, so
    // muting must come before the first assignment.
    m_bSignalsEnabled = false;
    const QVector<Field> all = fields();
    QVector<double> before;
    for (const Field &f : all)
        before << f.box->value();
    if (bOk)
        *bOk = true;
    for (int i = 0; i < all.size(); ++i) {
        const Field &f = all.at(i);
        if (!setField(f.box, f.field, Settings->*f.field)) {
            setField(f.box, f.field, before.at(i));
            if (bOk)
                *bOk = false;
        }
    }
    setEnableCoolingFan(Settings->EnableCoolingFan != 0);
    m_bSignalsEnabled = true;
}

// Takes new limits, then loads the values. Both limit records are required; if either is null,
// nothing changes.
void advancedSettingsForm::setDefault1(advancedSettings *SettingsMin,
                                       advancedSettings *SettingsMax, advancedSettings *Settings)
{
    if (!SettingsMin || !SettingsMax)
        return;
    m_bSignalsEnabled = false;
    m_minSettings = *SettingsMin;
    m_maxSettings = *SettingsMax;
    // The ranges are set before setAll(), because a box still on an old range would clamp a value
    // that setField() has just accepted. setRange() can itself move a shown value, which is why
    // signals are already muted.
    for (const Field &f : fields())
        f.box->setRange(m_minSettings.*f.field, m_maxSettings.*f.field);
    setAll(Settings, nullptr);
}

void advancedSettingsForm::valueChanged(double)
{
    if (!m_bSignalsEnabled)
        return;
    for (const Field &f : fields()) {
        // sender() is valid only while a signal is being delivered, so this slot is of no use when
        // called directly.
        if (sender() == f.box) {
            emit(this->*f.signal)(f.box->value());
            return;
        }
    }
}

// stateChanged also fires for setEnableCoolingFan(), so only the flag separates a user's click
// from a load.
void advancedSettingsForm::setEnableCoolingFanPressed()
{
    if (m_bSignalsEnabled)
        emit enableCoolingFan(isEnableCoolingFan());
}

void advancedSettingsForm::enableRetractionChanged(bool bEnable)
{
    // Stored so that setExtruderCount() can combine it with the count, whichever of the two
    // arrives first.
    m_bRetractionEnabled = bEnable;
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->label_2, ui->line_2, ui->label_11, ui->doubleSpinBoxRetractionSpeed, ui->label_12,
             ui->doubleSpinBoxRetractionDistance })
        w->setVisible(bEnable);
    // The dual amount needs both conditions: retraction on with two extruders shows it, retraction
    // on with one hides it.
    const bool dual = bEnable && m_iExtruderCount > 1;
    ui->label_13->setVisible(dual);
    ui->doubleSpinBoxRetractionDualAmount->setVisible(dual);
}

void advancedSettingsForm::setExtruderCount(int count)
{
    m_iExtruderCount = count;
    const bool dual = m_bRetractionEnabled && count > 1;
    ui->label_13->setVisible(dual);
    ui->doubleSpinBoxRetractionDualAmount->setVisible(dual);
    ui->label_16->setVisible(count > 1);
    ui->doubleSpinBoxDualExtrusion->setVisible(count > 1);
}

void advancedSettingsForm::onSaveSettings()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    // The head of the list is dropped, as in the main window's userSetNames(); the check guards
    // removeFirst() against an empty list.
    if (!names.isEmpty())
        names.removeFirst();
    auto *dialog = new savePredefinedDialog(true, QString(), &names, nullptr);
    if (dialog->exec() == QDialog::Accepted)
        emit saveSettings(dialog->getName());
    delete dialog;
}

void advancedSettingsForm::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed, and retranslateUi() then
    // renews the texts in place.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
