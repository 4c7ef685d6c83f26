/*
 * Shows one settings record in a paged dialog, bounded by a minimum and a maximum record, and
 * writes edits back into the caller's record on OK. setSettings keeps the caller's pointer, fills
 * the widgets and then snapshots what they show; onOk reads them again and stores the fields that
 * differ from the snapshot. Both readings go through readWidgets, so their values compare exactly.
 * An editable scalar therefore needs its place in setSettings, readWidgets and the field list
 * alike.
 */
#include "expertsettingsform.h"

#include "profile.h"
#include "ui_expertSettingsForm.h"

#include <QEvent>
#include <QPalette>

namespace {

// An entry's position is the number the record stores, so empty parts are kept: "A; ; C" still
// puts C at 2. An empty text gives one blank entry.
void fillChoices(QComboBox *box, const QString &text)
{
    box->addItems(text.split(QStringLiteral("; "), Qt::KeepEmptyParts, Qt::CaseSensitive));
}

// A stored number without an entry falls back to the first: with three entries, both -1 and 3
// select 0. The box must be filled before this is called.
void setChoice(QComboBox *box, int index)
{
    box->setCurrentIndex(index < 0 || index >= box->count() ? 0 : index);
}

// Every scalar field of the record; the four filament diameters are handled
// apart.
#define VC_EXPERT_SCALARS(X)                                                                       \
    X(LineCount)                                                                                   \
    X(StartDistance)                                                                               \
    X(FanOnLayerNumber)                                                                            \
    X(FanSpeedMin)                                                                                 \
    X(FanSpeedMax)                                                                                 \
    X(MinimumSpeed)                                                                                \
    X(CoolHeadLift)                                                                                \
    X(SolidInfillTop)                                                                              \
    X(SolidInfillBottom)                                                                           \
    X(InfillOverlap)                                                                               \
    X(MaterialAmount)                                                                              \
    X(BrimLineAmount)                                                                              \
    X(ExtraMargin)                                                                                 \
    X(LineSpacing)                                                                                 \
    X(BaseThickness)                                                                               \
    X(BaseLineWidth)                                                                               \
    X(InterfaceThickness)                                                                          \
    X(InterfaceLineWidth)                                                                          \
    X(CombineTypeA)                                                                                \
    X(CombineTypeB)                                                                                \
    X(KeepOpenFaces)                                                                               \
    X(ExtensiveStitching)                                                                          \
    X(FilamentFlow)                                                                                \
    X(MinLength)                                                                                   \
    X(SupportXYDistance)                                                                           \
    X(SupportZDistance)                                                                            \
    X(RetractioMinTravel)                                                                          \
    X(RetractionCombing)                                                                           \
    X(RetractionMinExtrusion)                                                                      \
    X(SpiralizeOuterContour)                                                                       \
    X(OnlyFollowMeshSurface)                                                                       \
    X(Airgap)                                                                                      \
    X(FirstLayerAirgap)                                                                            \
    X(SurfaceLayers)                                                                               \
    X(SurfaceLayerThickness)                                                                       \
    X(SurfaceLayerLineWidth)                                                                       \
    X(WipeTowerVolume)                                                                             \
    X(RetractionHop)                                                                               \
    X(FanFullHeight)                                                                               \
    X(SupportAngle)                                                                                \
    X(SupportType)

} // namespace

// Both texts list their entries separated by "; ", in the order of the numbers stored in
// SupportType and RetractionCombing. Reordering them changes what existing records mean.
expertSettingsForm::expertSettingsForm(bool styled, const QString &structureTypes,
                                       const QString &combingModes, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_ExpertConfig>())
{
    ui->setupUi(this);
    // Just the background role is set in a fresh palette, which leaves the other colours to be
    // inherited.
    if (styled) {
        QPalette pal;
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    fillChoices(ui->comboBoxStructureType, structureTypes);
    fillChoices(ui->comboBoxEnableCombing, combingModes);
    connectSlots();
}

// Defined here, where the ui header makes Ui_ExpertConfig complete, as unique_ptr needs to delete
// it.
expertSettingsForm::~expertSettingsForm() = default;

// Fills the page list as well as connecting it. The entries must stand in the order of the stacked
// pages, because the row is used as the page index: "Cool", the fourth entry, opens page 3. Call
// it once, since another call would append the entries again and double the connections.
void expertSettingsForm::connectSlots()
{
    ui->listWidget->addItem(tr("Dual Extrusion"));
    ui->listWidget->addItem(tr("Retraction"));
    ui->listWidget->addItem(tr("Skirt"));
    ui->listWidget->addItem(tr("Cool"));
    ui->listWidget->addItem(tr("Infill"));
    ui->listWidget->addItem(tr("Filament"));
    ui->listWidget->addItem(tr("Support"));
    ui->listWidget->addItem(tr("Brim"));
    ui->listWidget->addItem(tr("Raft"));
    ui->listWidget->addItem(tr("Fix Horrible"));
    ui->listWidget->addItem(tr("Black Magick"));
    connect(ui->listWidget, &QListWidget::currentItemChanged, this,
            &expertSettingsForm::onListCurrentIndexChanged);
    // Goes to onOk and not straight to accept(), so that the edits reach the record before the
    // dialog closes.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &expertSettingsForm::onOk);
}

// Assigns the whole record; a null on either side leaves the target as it was.
void expertSettingsForm::copyExpertStruct(expertSettings *to, const expertSettings *from)
{
    if (to && from)
        *to = *from;
}

// Starts a run on the caller's record. A null for any of the three records returns before anything
// is touched, so the form keeps the record and values it had.
void expertSettingsForm::setSettings(int extruderCount, expertSettings *min, expertSettings *max,
                                     expertSettings *current)
{
    if (!min || !max || !current)
        return;
    // The pointer is kept, not a copy: onOk writes through it, so the record must live until the
    // dialog is done.
    m_pSettings = current;
    const expertSettings &lo = *min;
    const expertSettings &hi = *max;
    const expertSettings &v = *current;

    // The range goes first because setValue clamps to the range in force: with 0 to 99 still set,
    // a value of 150 would become 99 even if the new maximum were 200. The box also rounds to its
    // decimals, so at two decimals 0.126 shows as 0.13.
    const auto dbl = [](QDoubleSpinBox *box, double a, double b, double value) {
        box->setRange(a, b);
        box->setValue(value);
    };
    const auto num = [](QSpinBox *box, int a, int b, int value) {
        box->setRange(a, b);
        box->setValue(value);
    };
    // Widget names do not always follow the fields: this box holds WipeTowerVolume, and the
    // overhang angle box holds SupportAngle. Each pair must be the same in readWidgets, or an edit
    // would land in another field.
    dbl(ui->doubleSpinBoxWipePrime, lo.WipeTowerVolume, hi.WipeTowerVolume, v.WipeTowerVolume);
    dbl(ui->doubleSpinBoxRetractionMinTravel, lo.RetractioMinTravel, hi.RetractioMinTravel,
        v.RetractioMinTravel);
    dbl(ui->doubleSpinBoxMinExtrusionBeforeRetr, lo.RetractionMinExtrusion,
        hi.RetractionMinExtrusion, v.RetractionMinExtrusion);
    dbl(ui->doubleSpinBoxZHop, lo.RetractionHop, hi.RetractionHop, v.RetractionHop);
    num(ui->spinBoxLineCount, lo.LineCount, hi.LineCount, v.LineCount);
    dbl(ui->doubleSpinBoxStartDistance, lo.StartDistance, hi.StartDistance, v.StartDistance);
    dbl(ui->doubleSpinBoxSkirtMinLength, lo.MinLength, hi.MinLength, v.MinLength);
    num(ui->spinBoxFanOnLayerNumber, lo.FanOnLayerNumber, hi.FanOnLayerNumber,
        v.FanOnLayerNumber);
    num(ui->spinBoxFanSpeedMin, lo.FanSpeedMin, hi.FanSpeedMin, v.FanSpeedMin);
    num(ui->spinBoxFanSpeedMax, lo.FanSpeedMax, hi.FanSpeedMax, v.FanSpeedMax);
    num(ui->spinBoxMinimumSpeed, lo.MinimumSpeed, hi.MinimumSpeed, v.MinimumSpeed);
    dbl(ui->doubleSpinBoxFanFullOnHeight, lo.FanFullHeight, hi.FanFullHeight, v.FanFullHeight);
    num(ui->spinBoxInfillOverlap, lo.InfillOverlap, hi.InfillOverlap, v.InfillOverlap);
    QDoubleSpinBox *diameters[4] = { ui->doubleSpinBoxFilamentDiametr1,
                                     ui->doubleSpinBoxFilamentDiametr2,
                                     ui->doubleSpinBoxFilamentDiametr3,
                                     ui->doubleSpinBoxFilamentDiametr4 };
    for (int i = 0; i < 4; ++i)
        dbl(diameters[i], lo.FilamentDiameter[i], hi.FilamentDiameter[i], v.FilamentDiameter[i]);
    // This box takes whole numbers, so limits and value are converted alike. If a stored 97.5
    // shows as 97, both readings give 97 and the record keeps 97.5 until the user picks another
    // number.
    num(ui->spinBoxFilamentFlow, profile::truncated(lo.FilamentFlow),
        profile::truncated(hi.FilamentFlow), profile::truncated(v.FilamentFlow));
    dbl(ui->doubleSpinBoxOverhangAngle, lo.SupportAngle, hi.SupportAngle, v.SupportAngle);
    num(ui->spinBoxMaterialAmmount, lo.MaterialAmount, hi.MaterialAmount, v.MaterialAmount);
    dbl(ui->doubleSpinBoxDistanceXY, lo.SupportXYDistance, hi.SupportXYDistance,
        v.SupportXYDistance);
    dbl(ui->doubleSpinBoxDistanceZ, lo.SupportZDistance, hi.SupportZDistance, v.SupportZDistance);
    num(ui->spinBoxBrimLineAmount, lo.BrimLineAmount, hi.BrimLineAmount, v.BrimLineAmount);
    dbl(ui->doubleSpinBoxExtraMargin, lo.ExtraMargin, hi.ExtraMargin, v.ExtraMargin);
    dbl(ui->doubleSpinBoxLineSpacing, lo.LineSpacing, hi.LineSpacing, v.LineSpacing);
    dbl(ui->doubleSpinBoxBaseThickness, lo.BaseThickness, hi.BaseThickness, v.BaseThickness);
    dbl(ui->doubleSpinBoxBaseLineWidth, lo.BaseLineWidth, hi.BaseLineWidth, v.BaseLineWidth);
    dbl(ui->doubleSpinBoxInterfaceThickness, lo.InterfaceThickness, hi.InterfaceThickness,
        v.InterfaceThickness);
    dbl(ui->doubleSpinBoxIntrfaceLineWidth, lo.InterfaceLineWidth, hi.InterfaceLineWidth,
        v.InterfaceLineWidth);
    dbl(ui->doubleSpinBoxAirgap, lo.Airgap, hi.Airgap, v.Airgap);
    dbl(ui->doubleSpinBoxFirstLayAirgap, lo.FirstLayerAirgap, hi.FirstLayerAirgap,
        v.FirstLayerAirgap);
    dbl(ui->doubleSpinBoxSurfaceLay, lo.SurfaceLayers, hi.SurfaceLayers, v.SurfaceLayers);
    dbl(ui->doubleSpinBoxSurfaceLayThickness, lo.SurfaceLayerThickness, hi.SurfaceLayerThickness,
        v.SurfaceLayerThickness);
    dbl(ui->doubleSpinBoxSurfaceLayWidth, lo.SurfaceLayerLineWidth, hi.SurfaceLayerLineWidth,
        v.SurfaceLayerLineWidth);

    // Switches have no range, so the minimum and maximum records play no part here, nor for the
    // two choices below.
    ui->checkBoxCoolHeadLift->setChecked(v.CoolHeadLift);
    ui->checkBoxSolidInfillTop->setChecked(v.SolidInfillTop);
    ui->checkBoxSolidInfillBottom->setChecked(v.SolidInfillBottom);
    ui->checkBoxCombineTypeA->setChecked(v.CombineTypeA);
    ui->checkBoxCombineTypeB->setChecked(v.CombineTypeB);
    ui->checkBoxKeepOpenFaces->setChecked(v.KeepOpenFaces);
    ui->checkBoxExtensiveStitChing->setChecked(v.ExtensiveStitching);
    ui->checkBoxSpiralizeOuter->setChecked(v.SpiralizeOuterContour);
    ui->checkBoxOnlyFolowMesh->setChecked(v.OnlyFollowMeshSurface);

    // The first diameter is left visible for any count; with two extruders the second row shows
    // and the last two hide. Visibility is set both ways, so a later run with more extruders
    // brings rows back.
    QLabel *diameterLabels[4] = { ui->label_7_1, ui->label_7_2, ui->label_7_3, ui->label_7_4 };
    for (int i = 1; i < 4; ++i) {
        diameters[i]->setVisible(extruderCount > i);
        diameterLabels[i]->setVisible(extruderCount > i);
    }

    setChoice(ui->comboBoxEnableCombing, v.RetractionCombing);
    setChoice(ui->comboBoxStructureType, v.SupportType);

    // Must stay last, and must read the widgets instead of copying the record. With a maximum of
    // 200, a stored 300 shows as 200 and the snapshot holds 200; an untouched OK finds no
    // difference and leaves 300, while an edit to 150 is stored.
    readWidgets(&m_shown);
}

// Serves the snapshot and the reading on OK, so any conversion here affects both sides equally. A
// field that is listed for comparison but not read here would be compared without a value from its
// widget.
void expertSettingsForm::readWidgets(expertSettings *to) const
{
    expertSettings &e = *to;
    e.WipeTowerVolume = ui->doubleSpinBoxWipePrime->value();
    e.RetractioMinTravel = ui->doubleSpinBoxRetractionMinTravel->value();
    e.RetractionCombing = ui->comboBoxEnableCombing->currentIndex();
    e.RetractionMinExtrusion = ui->doubleSpinBoxMinExtrusionBeforeRetr->value();
    e.RetractionHop = ui->doubleSpinBoxZHop->value();
    e.LineCount = ui->spinBoxLineCount->value();
    e.StartDistance = ui->doubleSpinBoxStartDistance->value();
    e.MinLength = ui->doubleSpinBoxSkirtMinLength->value();
    e.FanOnLayerNumber = ui->spinBoxFanOnLayerNumber->value();
    e.FanSpeedMin = ui->spinBoxFanSpeedMin->value();
    e.FanSpeedMax = ui->spinBoxFanSpeedMax->value();
    e.MinimumSpeed = ui->spinBoxMinimumSpeed->value();
    e.FanFullHeight = ui->doubleSpinBoxFanFullOnHeight->value();
    e.CoolHeadLift = ui->checkBoxCoolHeadLift->isChecked();
    e.SolidInfillTop = ui->checkBoxSolidInfillTop->isChecked();
    e.SolidInfillBottom = ui->checkBoxSolidInfillBottom->isChecked();
    e.InfillOverlap = ui->spinBoxInfillOverlap->value();
    // Hidden boxes are read too. They still hold what setSettings gave them, so the diameters of
    // absent extruders compare equal and stay as stored.
    e.FilamentDiameter[0] = ui->doubleSpinBoxFilamentDiametr1->value();
    e.FilamentDiameter[1] = ui->doubleSpinBoxFilamentDiametr2->value();
    e.FilamentDiameter[2] = ui->doubleSpinBoxFilamentDiametr3->value();
    e.FilamentDiameter[3] = ui->doubleSpinBoxFilamentDiametr4->value();
    e.FilamentFlow = ui->spinBoxFilamentFlow->value();
    e.SupportType = ui->comboBoxStructureType->currentIndex();
    e.SupportAngle = ui->doubleSpinBoxOverhangAngle->value();
    e.MaterialAmount = ui->spinBoxMaterialAmmount->value();
    e.SupportXYDistance = ui->doubleSpinBoxDistanceXY->value();
    e.SupportZDistance = ui->doubleSpinBoxDistanceZ->value();
    e.BrimLineAmount = ui->spinBoxBrimLineAmount->value();
    e.ExtraMargin = ui->doubleSpinBoxExtraMargin->value();
    e.LineSpacing = ui->doubleSpinBoxLineSpacing->value();
    e.BaseThickness = ui->doubleSpinBoxBaseThickness->value();
    e.BaseLineWidth = ui->doubleSpinBoxBaseLineWidth->value();
    e.InterfaceThickness = ui->doubleSpinBoxInterfaceThickness->value();
    e.InterfaceLineWidth = ui->doubleSpinBoxIntrfaceLineWidth->value();
    e.Airgap = ui->doubleSpinBoxAirgap->value();
    e.FirstLayerAirgap = ui->doubleSpinBoxFirstLayAirgap->value();
    // The field is shown in a fractional box but converted on reading. If 2.0 and 2.4 both convert
    // to 2, moving between them counts as no change.
    e.SurfaceLayers = profile::truncated(ui->doubleSpinBoxSurfaceLay->value());
    e.SurfaceLayerThickness = ui->doubleSpinBoxSurfaceLayThickness->value();
    e.SurfaceLayerLineWidth = ui->doubleSpinBoxSurfaceLayWidth->value();
    e.CombineTypeA = ui->checkBoxCombineTypeA->isChecked();
    e.CombineTypeB = ui->checkBoxCombineTypeB->isChecked();
    e.KeepOpenFaces = ui->checkBoxKeepOpenFaces->isChecked();
    e.ExtensiveStitching = ui->checkBoxExtensiveStitChing->isChecked();
    e.SpiralizeOuterContour = ui->checkBoxSpiralizeOuter->isChecked();
    e.OnlyFollowMeshSurface = ui->checkBoxOnlyFolowMesh->isChecked();
}

// Without a record from setSettings there is nothing to write to, so OK then closes the dialog as
// a rejection.
void expertSettingsForm::onOk()
{
    if (!m_pSettings) {
        reject();
        return;
    }
    expertSettings now;
    readWidgets(&now);
    // Only what the user changed is written: a value the widget shows
    // rounded or clamped stays as stored, so OK alone changes nothing.
    expertSettings &e = *m_pSettings;
// Exact comparison works even for fractions, since both sides came from the same widget. If the
// line count showed 1 and now reads 3, 3 is stored; a value changed and then put back counts as
// untouched.
#define VC_TAKE_CHANGED(f)                                                                         \
    if (now.f != m_shown.f)                                                                        \
        e.f = now.f;
    // A scalar left out of the list could be edited in the dialog, but its edit would be dropped
    // here.
    VC_EXPERT_SCALARS(VC_TAKE_CHANGED)
#undef VC_TAKE_CHANGED
    for (int i = 0; i < 4; ++i)
        if (now.FilamentDiameter[i] != m_shown.FilamentDiameter[i])
            e.FilamentDiameter[i] = now.FilamentDiameter[i];
    // Comes after the writes, so a caller told of acceptance finds the record complete. The
    // snapshot is not renewed here; a further run has to begin with setSettings, or edits would be
    // measured against old values.
    accept();
}

// When the list loses its current entry, current is null and the previous entry is used, which
// keeps its page open. With neither there is no page to choose.
void expertSettingsForm::onListCurrentIndexChanged(QListWidgetItem *current,
                                                   QListWidgetItem *previous)
{
    QListWidgetItem *item = current ? current : previous;
    if (!item)
        return;
    ui->stackedWidget->setCurrentIndex(ui->listWidget->row(item));
}

// The event is passed on whatever its type, because the base class does its own work for font,
// style and palette changes.
void expertSettingsForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
