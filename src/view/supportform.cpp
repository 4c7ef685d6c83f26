/*
 * Shows the support parameters and the support commands in a popup and turns what the user does
 * there into signals. An edit ends in valueChanged or currentIndexChanged, which pass it on only
 * while m_bSignalsOn is true; setAll, setDefault and fillComboBox clear that flag while they fill
 * the fields and leave it set when done. The flag starts false, so no edit is reported until one
 * of these three has run. The numeric setters check against the bounds stored by setDefault, so
 * setDefault has to come before them. The two rod buttons act as one switch with three states:
 * add, remove or neither.
 */
#include "supportform.h"

#include "ui_supportForm.h"

#include <QEvent>
#include <QHideEvent>
#include <QLocale>

CSupportForm::CSupportForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_SupportDialog>())
{
    // The base's grid is the popup's layout: the form is built on a body
    // widget that fills the grid below the title bar.
    m_pBody = new QWidget(this);
    ui->setupUi(m_pBody);
    // The spans of -1 stretch the body from row 1, column 0 to the last row and column of the
    // grid.
    m_Layout.addWidget(m_pBody, 1, 0, -1, -1);
    resize(m_pBody->size());
    CPopupFormBase::setWindowTitle(tr("Support"));

    connect(this, &QDialog::rejected, this, &CSupportForm::closeForm);
    // The six boxes share one slot, which finds out from sender() which of them changed. A box
    // added to the form needs an entry here and a branch in valueChanged.
    for (QDoubleSpinBox *box : { ui->doubleSpinBoxBaseDiameter, ui->doubleSpinBoxBaseHeight,
                                 ui->doubleSpinBoxHeadDiameter, ui->doubleSpinBoxHeadHeight,
                                 ui->doubleSpinBoxRodDiameter, ui->doubleSpinBoxDistance })
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &CSupportForm::valueChanged);
    connect(ui->comboBoxSectionalShape, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSupportForm::currentIndexChanged);
    connect(ui->pushButtonSupportAll, &QPushButton::clicked, this,
            &CSupportForm::onSupportAllOverhang);
    connect(ui->pushButtonRemoveAll, &QPushButton::clicked, this,
            &CSupportForm::onRemoveAllSupport);
    connect(ui->pushButtonAddRod, &QPushButton::clicked, this, &CSupportForm::onAddRod);
    connect(ui->pushButtonRemoveRod, &QPushButton::clicked, this, &CSupportForm::onRemoveRod);
    // A checkable button toggles before it emits clicked, so onAddRod and onRemoveRod already read
    // the new state.
    ui->pushButtonAddRod->setCheckable(true);
    ui->pushButtonRemoveRod->setCheckable(true);

    // The locale decides how the spin boxes write and read numbers, such as the decimal sign. With
    // an empty m_sLang the widgets keep the locale they have.
    if (!m_sLang.isEmpty()) {
        setLocale(QLocale(m_sLang));
        m_pBody->setLocale(QLocale(m_sLang));
    }
}

// Defined here, where Ui_SupportDialog is a complete type: the unique_ptr cannot delete it from
// the header, which only declares it.
CSupportForm::~CSupportForm() = default;

int CSupportForm::getSectionalShape() const { return ui->comboBoxSectionalShape->currentIndex(); }
double CSupportForm::getBaseDiameter() const { return ui->doubleSpinBoxBaseDiameter->value(); }
double CSupportForm::getBaseHeight() const { return ui->doubleSpinBoxBaseHeight->value(); }
double CSupportForm::getHeadDiameter() const { return ui->doubleSpinBoxHeadDiameter->value(); }
double CSupportForm::getHeadHeight() const { return ui->doubleSpinBoxHeadHeight->value(); }
double CSupportForm::getRodDiameter() const { return ui->doubleSpinBoxRodDiameter->value(); }
double CSupportForm::getDistanceBetweenRod() const { return ui->doubleSpinBoxDistance->value(); }

// Both bounds are inclusive. Outside setAll the signals may be on, and then a value that changes
// the box is also emitted as if the user had typed it.
bool CSupportForm::setBounded(QDoubleSpinBox *box, double value, double min, double max)
{
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(value >= min && value <= max))
        return false;
    box->setValue(value);
    return true;
}

// The bound is the number of entries filled in by fillComboBox: with 3 entries 0 to 2 are
// accepted, and with an empty list every index is refused.
bool CSupportForm::setSectionalShape(int index)
{
    if (index < 0 || index >= ui->comboBoxSectionalShape->count())
        return false;
    ui->comboBoxSectionalShape->setCurrentIndex(index);
    return true;
}

bool CSupportForm::setBaseDiameter(double value)
{
    return setBounded(ui->doubleSpinBoxBaseDiameter, value, m_Min.BaseDiameter, m_Max.BaseDiameter);
}

bool CSupportForm::setBaseHeight(double value)
{
    return setBounded(ui->doubleSpinBoxBaseHeight, value, m_Min.BaseHeight, m_Max.BaseHeight);
}

bool CSupportForm::setHeadDiameter(double value)
{
    return setBounded(ui->doubleSpinBoxHeadDiameter, value, m_Min.HeadDiameter, m_Max.HeadDiameter);
}

bool CSupportForm::setHeadHeight(double value)
{
    return setBounded(ui->doubleSpinBoxHeadHeight, value, m_Min.HeadHeight, m_Max.HeadHeight);
}

bool CSupportForm::setRodDiameter(double value)
{
    return setBounded(ui->doubleSpinBoxRodDiameter, value, m_Min.RodDiameter, m_Max.RodDiameter);
}

bool CSupportForm::setDistanceBetweenRod(double value)
{
    return setBounded(ui->doubleSpinBoxDistance, value, m_Min.DistanceBetweenRod,
                      m_Max.DistanceBetweenRod);
}

// Shows a whole record without reporting it. *bOk becomes true only if every field was accepted; a
// null Settings shows nothing and gives false. bOk itself may be null.
void CSupportForm::setAll(supportSettings *Settings, bool *bOk)
{
    m_bSignalsOn = false;
    // A refused value leaves its field as it was (the setters change nothing then).
    bool ok = Settings != nullptr;
    if (Settings) {
        // The &= does not short-circuit, so one refused value does not keep the later fields from
        // being shown.
        ok &= setSectionalShape(Settings->SectionalShape);
        ok &= setBaseDiameter(Settings->BaseDiameter);
        ok &= setBaseHeight(Settings->BaseHeight);
        ok &= setHeadDiameter(Settings->HeadDiameter);
        ok &= setHeadHeight(Settings->HeadHeight);
        ok &= setRodDiameter(Settings->RodDiameter);
        ok &= setDistanceBetweenRod(Settings->DistanceBetweenRod);
    }
    if (bOk)
        *bOk = ok;
    // Set even after a refusal or a null record, since from here on changes come from the user
    // again.
    m_bSignalsOn = true;
}

// Stores new bounds, applies them to the boxes and then shows Settings. A null minimum or maximum
// keeps the bounds stored before.
void CSupportForm::setDefault(supportSettings *SettingsMin, supportSettings *SettingsMax,
                              supportSettings *Settings)
{
    // Stays off through the range changes up to the end of setAll, which switches it on again.
    m_bSignalsOn = false;
    if (SettingsMin)
        m_Min = *SettingsMin;
    if (SettingsMax)
        m_Max = *SettingsMax;
    // Narrowing a range clamps the shown value; that is no user edit.
    ui->doubleSpinBoxBaseDiameter->setRange(m_Min.BaseDiameter, m_Max.BaseDiameter);
    ui->doubleSpinBoxBaseHeight->setRange(m_Min.BaseHeight, m_Max.BaseHeight);
    ui->doubleSpinBoxHeadDiameter->setRange(m_Min.HeadDiameter, m_Max.HeadDiameter);
    ui->doubleSpinBoxHeadHeight->setRange(m_Min.HeadHeight, m_Max.HeadHeight);
    ui->doubleSpinBoxRodDiameter->setRange(m_Min.RodDiameter, m_Max.RodDiameter);
    ui->doubleSpinBoxDistance->setRange(m_Min.DistanceBetweenRod, m_Max.DistanceBetweenRod);
    // Has to follow the ranges: the setters compare with m_Min and m_Max, and a box still on its
    // old range would clamp a value that the new bounds allow.
    setAll(Settings, nullptr);
}

// Replaces the list of sectional shapes; a call for another list type changes nothing. A null list
// leaves the box empty.
void CSupportForm::fillComboBox(ListType type, QStringList *lst, int ind)
{
    if (type != SectionalShapeList)
        return;
    // Clearing and refilling the box can each emit currentIndexChanged, which must not go out as
    // the user's choice.
    m_bSignalsOn = false;
    ui->comboBoxSectionalShape->clear();
    if (lst)
        ui->comboBoxSectionalShape->addItems(*lst);
    // Set explicitly because adding items to an empty box already selects the first one. An index
    // outside the list leaves no entry selected.
    ui->comboBoxSectionalShape->setCurrentIndex(ind);
    m_bSignalsOn = true;
}

void CSupportForm::valueChanged(double)
{
    if (!m_bSignalsOn)
        return;
    // sender() is null when the slot is called directly instead of through a signal; nothing is
    // sent then.
    auto *box = qobject_cast<QDoubleSpinBox *>(sender());
    if (!box)
        return;
    const double v = box->value();
    if (box == ui->doubleSpinBoxBaseDiameter)
        emit BaseDiameter(v);
    else if (box == ui->doubleSpinBoxBaseHeight)
        emit BaseHeight(v);
    else if (box == ui->doubleSpinBoxHeadDiameter)
        emit HeadDiameter(v);
    else if (box == ui->doubleSpinBoxHeadHeight)
        emit HeadHeight(v);
    else if (box == ui->doubleSpinBoxRodDiameter)
        emit RodDiameter(v);
    else if (box == ui->doubleSpinBoxDistance)
        emit DistanceBetweenRod(v);
}

// The index is passed on as it is, including the -1 of a box without a selection.
void CSupportForm::currentIndexChanged(int index)
{
    if (m_bSignalsOn)
        emit SectionalShape(index);
}

// setChecked emits toggled but not clicked, so the click handlers do not run and no SupportNone
// follows the command just sent.
void CSupportForm::rodButtonsOff()
{
    ui->pushButtonAddRod->setChecked(false);
    ui->pushButtonRemoveRod->setChecked(false);
}

// A command for all overhangs ends any rod mode, so the buttons are released after the code has
// gone out.
void CSupportForm::onSupportAllOverhang()
{
    emit SupportControlChanged(SupportAllOverhangs);
    rodButtonsOff();
}

void CSupportForm::onRemoveAllSupport()
{
    emit SupportControlChanged(SupportRemoveAll);
    rodButtonsOff();
}

// The first click sends SupportAddRod (1), a second one releases the button and sends SupportNone
// (0). If the remove button was down, it is released silently, so the listener gets one code for
// the change and not a SupportNone in between.
void CSupportForm::onAddRod()
{
    emit SupportControlChanged(ui->pushButtonAddRod->isChecked() ? SupportAddRod : SupportNone);
    ui->pushButtonRemoveRod->setChecked(false);
}

// The mirror of onAddRod: 3 when pressed, 0 when released.
void CSupportForm::onRemoveRod()
{
    emit SupportControlChanged(ui->pushButtonRemoveRod->isChecked() ? SupportRemoveRod
                                                                     : SupportNone);
    ui->pushButtonAddRod->setChecked(false);
}

// Releases the rod buttons without sending a code.
void CSupportForm::supportAllDone()
{
    rodButtonsOff();
}

// Does not hide the popup itself; whoever listens to CloseForm decides about that.
void CSupportForm::closeForm()
{
    rodButtonsOff();
    emit CloseForm();
}

void CSupportForm::reject()
{
    // Escape only asks to be closed; the container hides the popup.
    rodButtonsOff();
    emit CloseForm();
}

void CSupportForm::hideEvent(QHideEvent *event)
{
    // Switching the view's support tool off clears its rod mode, so a popup
    // hidden by the container must not show a rod tool as still on when it
    // opens again. A minimised main window hides it spontaneously: the view
    // keeps its mode then, and so do the buttons.
    if (!event->spontaneous())
        rodButtonsOff();
    CPopupFormBase::hideEvent(event);
}

void CSupportForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi covers the texts of the form only; the title was set by hand in the
        // constructor and has to be set again.
        ui->retranslateUi(m_pBody);
        CPopupFormBase::setWindowTitle(tr("Support"));
    }
    CPopupFormBase::changeEvent(event);
}
