/*
 * Fills a two-page popup from settings records lent by the caller, tells whether the shown values
 * match a stored set, and writes them back on Print or Save. setSettings starts a run: it keeps
 * the caller's pointers, reloads the sets, fills the controls through showValues and connects the
 * handlers last. User edits reach checkSet, which compares the controls with the current set and
 * moves the settings list to that set or to its last item, "Custom settings". m_settingsArray,
 * m_settingsNames and the list share one index order. m_connections doubles as a flag: while it is
 * empty a fill is under way and checkSet leaves the recorded name alone.
 */
#include "csettingsform2.h"

#include "popupbody.h"
#include "profile.h"
#include "profileloader.h"
#include "savepredefineddialog.h"
#include "shellthickness.h"
#include "ui_settingsform2.h"
#include "vcresources.h"

#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QSignalBlocker>
#include <QToolButton>

CSettingsForm2::CSettingsForm2(bool styled, QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_SettingsForm2>()), m_bStyled(styled)
{
    vcInitResources();
    m_pBody = buildPopupBody(*ui, this, m_Layout);
    CPopupFormBase::setWindowTitle(tr("Settings"));

    m_pCloseButton = new QToolButton(this);
    m_pCloseButton->setObjectName(QStringLiteral("toolButtonClose"));
    m_pCloseButton->setIcon(QIcon(QStringLiteral(":/new/prefix/Images/cross.png")));
    m_pCloseButton->setAutoRaise(true);
    m_Layout.addWidget(m_pCloseButton, 0, 2);

    if (styled) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    // The controls are filled before anything is connected. Adding the first item to an empty
    // combo box makes it current and emits currentIndexChanged, which would otherwise run handlers
    // in the middle of construction.
    initControls();
    connectSlots();
    setPopupLanguage(this, m_pBody, CPopupFormBase::m_sLang);
}

CSettingsForm2::~CSettingsForm2()
{
    // The connections go first, so no control can call a handler once the set records and ui are
    // being released. The records behind m_pBaseSettings and its two companions belong to the
    // caller and are not freed here.
    disconnectSlots();
    cleanArrays();
}

// Takes the limits from profileLoader and applies them to the controls. Qt clips a later setValue
// to these ranges without any notice, so a record value outside its limits is shown, and later
// written back, as the nearest limit.
void CSettingsForm2::initControls()
{
    baseSettings baseMin, baseMax;
    advancedSettings advMin, advMax;
    expertSettings expMin, expMax;
    profileLoader loader;
    loader.loadMinMaxBaseSettings(&baseMin, &baseMax);
    loader.loadMinMaxAdvancedSettings(&advMin, &advMax);
    loader.loadMinMaxExpertSettings(&expMin, &expMax);

    const QLocale numbers = CPopupFormBase::m_sLang.isEmpty() ? QLocale::c()
                                                               : QLocale(CPopupFormBase::m_sLang);
    ui->comboBoxLayerThickness->clear();
    // The position of an item carries its meaning, not its text: onLayerThickness and
    // showLayerChoice both compute with steps of 0.1 starting from item 0. A change to these
    // values has to be made in those two methods as well.
    for (double v : { 0.1, 0.2, 0.3, 0.4 })
        ui->comboBoxLayerThickness->addItem(numbers.toString(v, 'g', 6));
    m_sNewSettingsName.clear();
    ui->comboBoxFilamentType->clear();
    ui->comboBoxFilamentType->addItem(tr("PLA"));
    ui->comboBoxTableSurface->clear();
    ui->comboBoxTableSurface->addItem(tr("Direct"));
    ui->comboBoxTableSurface->addItem(tr("Printing sheet"));

    // QSpinBox holds whole numbers, so the limits go through the same profile::truncated that
    // showValues and isPredefinedSettings apply to the values.
    const auto intRange = [](QSpinBox *box, double lo, double hi) {
        box->setRange(profile::truncated(lo), profile::truncated(hi));
    };
    ui->doubleSpinBoxTemperature->setRange(baseMin.PrintingTemperature[0],
                                           baseMax.PrintingTemperature[0]);
    intRange(ui->spinBoxInfil, baseMin.FillDensity, baseMax.FillDensity);
    ui->doubleSpinBoxBottomTopThickness->setRange(baseMin.BottomTopThickness,
                                                  baseMax.BottomTopThickness);
    ui->doubleSpinBoxLayerThickness->setRange(baseMin.LayerHeight, baseMax.LayerHeight);
    ui->doubleSpinBoxInicialLayerThickness->setRange(advMin.InitialLayerThickness,
                                                     advMax.InitialLayerThickness);
    ui->doubleSpinBoxShellThickness->setRange(baseMin.ShellThickness, baseMax.ShellThickness);
    ui->doubleSpinBoxNozzleSize->setRange(advMin.NozzleSize, advMax.NozzleSize);
    intRange(ui->spinBoxTravelSpeed, advMin.TravelSpeed, advMax.TravelSpeed);
    intRange(ui->spinBoxBottomLayerSpeed, advMin.BottomLayerSpeed, advMax.BottomLayerSpeed);
    intRange(ui->spinBoxInfillSpeed, advMin.InfillSpeed, advMax.InfillSpeed);
    intRange(ui->spinBoxTopLayerSpeed, advMin.SolidareaSpeed, advMax.SolidareaSpeed);
    // Inset 0 is the outer wall, as in the advanced form and the engine.
    intRange(ui->spinBoxInnerShelSpeed, advMin.InsetxSpeed, advMax.InsetxSpeed);
    intRange(ui->spinBoxOuterShellSpeed, advMin.Inset0Speed, advMax.Inset0Speed);
    intRange(ui->spinBoxRetractionSpeed, advMin.RetractionSpeed, advMax.RetractionSpeed);
    ui->doubleSpinBoxRetractionDistance->setRange(advMin.RetractionDistance,
                                                  advMax.RetractionDistance);
    intRange(ui->spinBoxMinimalCoolingTime, advMin.MinimalLayerTime, advMax.MinimalLayerTime);
    // Both sliders stand for the one FanSpeedMax value, one on each page. They need equal ranges,
    // or copying the value from one to the other could clip it.
    ui->horizontalSliderFanSpeed->setRange(expMin.FanSpeedMax, expMax.FanSpeedMax);
    ui->horizontalSliderFanSpeed_2->setRange(expMin.FanSpeedMax, expMax.FanSpeedMax);
    ui->spinBoxStartCoolingLayer->setRange(expMin.FanOnLayerNumber, expMax.FanOnLayerNumber);
    intRange(ui->spinBoxAngle, expMin.SupportAngle, expMax.SupportAngle);
}

void CSettingsForm2::connectSlots()
{
    // A second round of connections would make every handler run twice per signal, so the call
    // does nothing while the first round is in force.
    if (!m_connections.isEmpty())
        return;
    auto &c = m_connections;
    c << connect(ui->pushButtonSave, &QPushButton::clicked, this, &CSettingsForm2::onSaveSettings);
    c << connect(m_pCloseButton, &QToolButton::clicked, this, &QWidget::close);
    c << connect(ui->comboBoxSettings, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                 &CSettingsForm2::onChangePrintSettings);
    c << connect(ui->comboBoxTableSurface, QOverload<int>::of(&QComboBox::currentIndexChanged),
                 this, &CSettingsForm2::onChangeTabeSurface);
    c << connect(ui->comboBoxLayerThickness, QOverload<int>::of(&QComboBox::currentIndexChanged),
                 this, &CSettingsForm2::onChangeLayerThickness);
    c << connect(ui->spinBoxInfil, QOverload<int>::of(&QSpinBox::valueChanged), this,
                 &CSettingsForm2::onChangeInfill);
    c << connect(ui->pushButtonSettings, &QPushButton::clicked, this,
                 &CSettingsForm2::onSwitchSettings);
    c << connect(ui->pushButtonPrint, &QPushButton::clicked, this,
                 &CSettingsForm2::onGenerateGCode);
    // clicked comes from the user and not from setChecked. enableCooling can therefore set both
    // fan boxes without starting these handlers again. The sliderReleased and sliderMoved signals
    // below are likewise not sent by setValue.
    c << connect(ui->checkBoxFanEnable, &QCheckBox::clicked, this,
                 &CSettingsForm2::onCoolingEnable);
    c << connect(ui->checkBoxFanEnable_2, &QCheckBox::clicked, this,
                 &CSettingsForm2::onCoolingEnable2);
    c << connect(ui->horizontalSliderFanSpeed, &QSlider::sliderReleased, this,
                 &CSettingsForm2::onFanSpeed);
    c << connect(ui->horizontalSliderFanSpeed_2, &QSlider::sliderReleased, this,
                 &CSettingsForm2::onFanSpeed2);
    c << connect(ui->horizontalSliderFanSpeed, &QSlider::sliderMoved, this,
                 &CSettingsForm2::onChangingFanSpeed);
    c << connect(ui->horizontalSliderFanSpeed_2, &QSlider::sliderMoved, this,
                 &CSettingsForm2::onChangingFanSpeed2);
    c << connect(ui->checkBoxRetraction, &QCheckBox::clicked, this,
                 &CSettingsForm2::onRetractionEnable);
    c << connect(ui->checkBoxHollow, &QCheckBox::clicked, this, &CSettingsForm2::onChangeInfill0);
    c << connect(ui->toolButton25, &QToolButton::clicked, this, &CSettingsForm2::onChangeInfill25);
    c << connect(ui->toolButton50, &QToolButton::clicked, this, &CSettingsForm2::onChangeInfill50);
    c << connect(ui->toolButton75, &QToolButton::clicked, this, &CSettingsForm2::onChangeInfill75);
    c << connect(ui->toolButton100, &QToolButton::clicked, this,
                 &CSettingsForm2::onChangeInfill100);
    c << connect(ui->checkBoxSupport, &QCheckBox::clicked, this, &CSettingsForm2::onSupportEnable);
    c << connect(ui->doubleSpinBoxNozzleSize, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
                 this, &CSettingsForm2::onNozzleSize);
}

// Emptying the list matters as much as cutting the connections: connectSlots returns early while
// it holds entries, and checkSet reads an empty list as a fill in progress.
void CSettingsForm2::disconnectSlots()
{
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
}

// Allocates one empty record of each kind, matched to the struct's members by position. The caller
// owns all six and has to release them through cleanStucture, directly or by adding the struct to
// m_settingsArray for cleanArrays.
profileLoaderStruct CSettingsForm2::prepareProfileLoaderStructure()
{
    return { new baseSettings(),     new advancedSettings(), new expertSettings(),
             new supportSettings(),  new QStringList(),      new QStringList() };
}

// Takes the struct by value, so the caller's copy still holds the freed pointers afterwards and
// must be dropped, as cleanArrays does by clearing the array. Null members are accepted: delete
// ignores them, and the two lists are tested before clear is called on them.
void CSettingsForm2::cleanStucture(profileLoaderStruct s)
{
    delete s.base;
    delete s.advanced;
    delete s.expert;
    delete s.support;
    if (s.startGCode)
        s.startGCode->clear();
    delete s.startGCode;
    if (s.endGCode)
        s.endGCode->clear();
    delete s.endGCode;
}

void CSettingsForm2::cleanArrays()
{
    for (const profileLoaderStruct &s : qAsConst(m_settingsArray))
        cleanStucture(s);
    m_settingsArray.clear();
    m_settingsNames.clear();
}

// Asks the loader for set 0, 1, 2 and so on until it reports failure, so the number of sets need
// not be known. Only the names are cleared here, not the records, so cleanArrays has to run first
// or names and records would no longer share their indexes.
void CSettingsForm2::loadDefaultSettings()
{
    m_settingsNames.clear();
    for (int i = 0;; ++i) {
        profileLoader loader;
        profileLoaderStruct s = prepareProfileLoaderStructure();
        if (!loader.loadDefaultSettings(i, s)) {
            // The struct that met the failure never entered m_settingsArray, so nothing else would
            // free it.
            cleanStucture(s);
            break;
        }
        // The array gets a copy of the struct, but the pointers in it are the same. The G-code and
        // support values loaded below therefore still reach the stored set.
        m_settingsArray.append(s);
        loader.loadDefaultGCode(s.startGCode, s.endGCode);
        supportSettings min, max;
        loader.loadDefaultSupportSettings(&min, &max, s.support);
        m_settingsNames.append(loader.getSettingsName());
        m_iLastDefaultIndex = i;
    }
}

// Appends the named sets behind the default ones, so it has to run after loadDefaultSettings.
// onSaveSettings relies on this order when it compares an index with m_iLastDefaultIndex.
void CSettingsForm2::loadPredefinedSettings()
{
    profileLoader loader;
    QStringList names;
    loader.getPredefinedSettingsList(&names);
    // The first entry of the loader's list is not offered as a set. onSaveSettings drops it in the
    // same way, and the two have to agree.
    if (!names.isEmpty())
        names.removeFirst();
    for (const QString &name : qAsConst(names)) {
        profileLoaderStruct s = prepareProfileLoaderStructure();
        loader.loadPredefinedSettings(name, s);
        m_settingsNames.append(name);
        m_settingsArray.append(s);
    }
}

// Starts a run on the caller's records. Only the pointers are kept, so the records must stay alive
// until Print or Save has written to them. They must not be records held in m_settingsArray,
// because cleanArrays frees those before the values are read below.
void CSettingsForm2::setSettings(const QString &name, profileLoaderStruct *settings)
{
    if (!settings || !settings->base || !settings->advanced || !settings->expert) {
        // "Print" must not write through the records of an earlier run.
        m_pBaseSettings = nullptr;
        m_pAdvancedSettings = nullptr;
        m_pExpertSettings = nullptr;
        return;
    }
    // Refilling the list and the boxes emits change signals. With the handlers still connected,
    // the first item added would count as a user's choice and load that set over the caller's
    // values.
    disconnectSlots();
    m_sCurSettingsName = name;
    m_sNewSettingsName.clear();
    m_pBaseSettings = settings->base;
    m_pAdvancedSettings = settings->advanced;
    m_pExpertSettings = settings->expert;

    cleanArrays();
    loadDefaultSettings();
    loadPredefinedSettings();

    ui->comboBoxSettings->clear();
    ui->comboBoxSettings->addItems(m_settingsNames);
    // This item has no record behind it. With 3 default and 2 named sets the records use indexes 0
    // to 4 and this item is 5, equal to m_settingsArray.size(), which is how onChangePrintSettings
    // and isPredefinedSettings tell it apart.
    ui->comboBoxSettings->addItem(tr("Custom settings"));
    CPopupFormBase::fitListToItems(ui->comboBoxSettings);
    ui->comboBoxFilamentType->setCurrentIndex(0);

    const baseSettings &b = *m_pBaseSettings;
    // The box has two items, so a type of 2, for example, is shown as item 0, and getSettings then
    // stores 0. The surface is set here and not in showValues, so choosing another set leaves it
    // as it is.
    ui->comboBoxTableSurface->setCurrentIndex(
        b.platformAdhesionType == 0 || b.platformAdhesionType == 1 ? b.platformAdhesionType : 0);
    showValues(b, *m_pAdvancedSettings, *m_pExpertSettings);
    checkSet();
    connectSlots();
}

void CSettingsForm2::setInfillValue(int v)
{
    ui->spinBoxInfil->setValue(v);
}

void CSettingsForm2::openSettings(int index)
{
    if (index < 0 || index >= m_settingsArray.size())
        return;
    const profileLoaderStruct &s = m_settingsArray.at(index);
    showValues(*s.base, *s.advanced, *s.expert);
}

// Copies the records into the controls. Both routes to it cut the connections first, so no handler
// reacts to a half-filled form. The controls that isPredefinedSettings compares are all filled
// before onSupportEnable, the first call here that leads to checkSet.
void CSettingsForm2::showValues(const baseSettings &b, const advancedSettings &a,
                                const expertSettings &e)
{
    ui->checkBoxAutoLevel->setChecked(b.AutoLevel);
    ui->doubleSpinBoxTemperature->setValue(b.PrintingTemperature[0]);
    setInfillValue(profile::truncated(b.FillDensity));
    ui->doubleSpinBoxBottomTopThickness->setValue(b.BottomTopThickness);
    ui->doubleSpinBoxLayerThickness->setValue(b.LayerHeight);
    // The normal page's choice shows the same value as the box, whether or
    // not the values match a set.
    showLayerChoice();
    ui->doubleSpinBoxInicialLayerThickness->setValue(a.InitialLayerThickness);
    ui->doubleSpinBoxShellThickness->setValue(b.ShellThickness);
    ui->doubleSpinBoxNozzleSize->setValue(a.NozzleSize);
    ui->spinBoxTravelSpeed->setValue(profile::truncated(a.TravelSpeed));
    ui->spinBoxBottomLayerSpeed->setValue(profile::truncated(a.BottomLayerSpeed));
    ui->spinBoxInfillSpeed->setValue(profile::truncated(a.InfillSpeed));
    ui->spinBoxTopLayerSpeed->setValue(profile::truncated(a.SolidareaSpeed));
    ui->spinBoxInnerShelSpeed->setValue(profile::truncated(a.InsetxSpeed));
    ui->spinBoxOuterShellSpeed->setValue(profile::truncated(a.Inset0Speed));
    ui->checkBoxRetraction->setChecked(b.enableRetraction != 0);
    ui->spinBoxRetractionSpeed->setValue(profile::truncated(a.RetractionSpeed));
    ui->doubleSpinBoxRetractionDistance->setValue(a.RetractionDistance);
    ui->spinBoxMinimalCoolingTime->setValue(profile::truncated(a.MinimalLayerTime));
    ui->horizontalSliderFanSpeed->setValue(e.FanSpeedMax);
    ui->horizontalSliderFanSpeed_2->setValue(e.FanSpeedMax);
    ui->spinBoxStartCoolingLayer->setValue(e.FanOnLayerNumber);
    ui->labelFanSpeed_1->setText(QStringLiteral("%1%").arg(e.FanSpeedMax));
    ui->labelFanSpeed_2->setText(QStringLiteral("%1%").arg(e.FanSpeedMax));
    ui->spinBoxAngle->setValue(profile::truncated(e.SupportAngle));
    ui->checkBoxSupport->setChecked(b.supportType != 0);
    // With the connections cut, the box's valueChanged does not reach onChangeInfill, so the
    // preset buttons have to be set by a direct call.
    onChangeInfill(profile::truncated(b.FillDensity));
    onSupportEnable();
    enableCooling(a.EnableCoolingFan != 0);
    enableRetraction(b.enableRetraction != 0);
}

// Writes the controls into the caller's records and returns false, touching nothing, when
// setSettings was given none. Values shown in whole-number boxes come back whole, so a fraction in
// the original record is lost. Of the temperatures only that of extruder 0 is written.
bool CSettingsForm2::getSettings()
{
    if (!m_pBaseSettings || !m_pAdvancedSettings || !m_pExpertSettings)
        return false;
    baseSettings &b = *m_pBaseSettings;
    advancedSettings &a = *m_pAdvancedSettings;
    expertSettings &e = *m_pExpertSettings;
    b.AutoLevel = ui->checkBoxAutoLevel->isChecked();
    // A combo box without a selection reports -1, which is stored as type 0.
    b.platformAdhesionType = qMax(0, ui->comboBoxTableSurface->currentIndex());
    b.PrintingTemperature[0] = ui->doubleSpinBoxTemperature->value();
    b.FillDensity = ui->spinBoxInfil->value();
    b.BottomTopThickness = ui->doubleSpinBoxBottomTopThickness->value();
    b.LayerHeight = ui->doubleSpinBoxLayerThickness->value();
    a.InitialLayerThickness = ui->doubleSpinBoxInicialLayerThickness->value();
    b.ShellThickness = ui->doubleSpinBoxShellThickness->value();
    a.NozzleSize = ui->doubleSpinBoxNozzleSize->value();
    a.TravelSpeed = ui->spinBoxTravelSpeed->value();
    a.BottomLayerSpeed = ui->spinBoxBottomLayerSpeed->value();
    a.InfillSpeed = ui->spinBoxInfillSpeed->value();
    a.SolidareaSpeed = ui->spinBoxTopLayerSpeed->value();
    a.Inset0Speed = ui->spinBoxOuterShellSpeed->value();
    a.InsetxSpeed = ui->spinBoxInnerShelSpeed->value();
    b.enableRetraction = ui->checkBoxRetraction->isChecked() ? 1 : 0;
    a.RetractionSpeed = ui->spinBoxRetractionSpeed->value();
    a.RetractionDistance = ui->doubleSpinBoxRetractionDistance->value();
    a.MinimalLayerTime = ui->spinBoxMinimalCoolingTime->value();
    e.FanSpeedMax = ui->horizontalSliderFanSpeed->value();
    e.FanOnLayerNumber = ui->spinBoxStartCoolingLayer->value();
    a.EnableCoolingFan = ui->checkBoxFanEnable->isChecked() ? 1 : 0;
    e.SupportAngle = ui->spinBoxAngle->value();
    b.supportType = ui->checkBoxSupport->isChecked() ? 1 : 0;
    return true;
}

// Tells whether the controls still show the values of the current set. Whole-number boxes are
// compared with the truncated record value, because that is what showValues put into them. An
// index outside the sets, such as that of "Custom settings", gives false without any comparison.
bool CSettingsForm2::isPredefinedSettings()
{
    int k = m_iCurSettingsIndex;
    if (k < 0 || k >= m_settingsNames.size())
        return false;
    // The name decides when it disagrees with the index, which can happen after the sets are
    // reloaded. If the name stood at index 3 and is now found at 4, the index is corrected to 4; a
    // name no longer in the list counts as no match.
    if (m_settingsNames.at(k) != m_sCurSettingsName) {
        const int j = m_settingsNames.indexOf(m_sCurSettingsName);
        if (j < 0)
            return false;
        m_iCurSettingsIndex = k = j;
    }
    const profileLoaderStruct &s = m_settingsArray.at(k);
    const baseSettings &b = *s.base;
    const advancedSettings &a = *s.advanced;
    const expertSettings &e = *s.expert;
    return ui->checkBoxAutoLevel->isChecked() == b.AutoLevel
        && ui->spinBoxInfil->value() == profile::truncated(b.FillDensity)
        && ui->doubleSpinBoxBottomTopThickness->value() == b.BottomTopThickness
        && ui->doubleSpinBoxTemperature->value()
            == double(profile::truncated(b.PrintingTemperature[0]))
        && ui->doubleSpinBoxLayerThickness->value() == b.LayerHeight
        && ui->doubleSpinBoxInicialLayerThickness->value() == a.InitialLayerThickness
        && ui->doubleSpinBoxShellThickness->value() == b.ShellThickness
        && ui->doubleSpinBoxNozzleSize->value() == a.NozzleSize
        && ui->spinBoxTravelSpeed->value() == profile::truncated(a.TravelSpeed)
        && ui->spinBoxBottomLayerSpeed->value() == profile::truncated(a.BottomLayerSpeed)
        && ui->spinBoxInfillSpeed->value() == profile::truncated(a.InfillSpeed)
        && ui->spinBoxTopLayerSpeed->value() == profile::truncated(a.SolidareaSpeed)
        && ui->spinBoxInnerShelSpeed->value() == profile::truncated(a.InsetxSpeed)
        && ui->spinBoxOuterShellSpeed->value() == profile::truncated(a.Inset0Speed)
        && (ui->checkBoxRetraction->isChecked() ? 1 : 0) == b.enableRetraction
        && ui->spinBoxRetractionSpeed->value() == profile::truncated(a.RetractionSpeed)
        && ui->doubleSpinBoxRetractionDistance->value() == a.RetractionDistance
        && ui->spinBoxMinimalCoolingTime->value() == profile::truncated(a.MinimalLayerTime)
        && ui->horizontalSliderFanSpeed->value() == e.FanSpeedMax
        && ui->horizontalSliderFanSpeed_2->value() == e.FanSpeedMax
        && ui->spinBoxStartCoolingLayer->value() == e.FanOnLayerNumber
        && ui->spinBoxAngle->value() == profile::truncated(e.SupportAngle)
        && (ui->checkBoxSupport->isChecked() ? 1 : 0) == b.supportType;
}

// Turns the comparison into a list index and records it: the matching set, or else the last item.
// With 6 items in the list, a mismatch gives 5.
int CSettingsForm2::printingType()
{
    if (isPredefinedSettings()) {
        const QSignalBlocker quiet(ui->comboBoxSettings);
        ui->comboBoxSettings->setCurrentIndex(m_iCurSettingsIndex);
        return m_iCurSettingsIndex;
    }
    m_iCurSettingsIndex = ui->comboBoxSettings->count() - 1;
    showLayerChoice();
    return m_iCurSettingsIndex;
}

// Derives the list item from the thickness box by rounding to the nearest tenth. For 0.2 it
// computes int(2.5) - 1 = 1, the second item. For 0.25 it computes int(3.0) - 1 = 2, so the list
// shows 0.3 while the box keeps 0.25. Below 0.1 or from 0.5 up the result is -1, which clears the
// selection.
void CSettingsForm2::showLayerChoice()
{
    const double v = ui->doubleSpinBoxLayerThickness->value();
    const int item = v >= 0.1 && v < 0.5 ? int(10 * v + 0.5) - 1 : -1;
    // Only the choice moves: the value the user typed into the box stays.
    const QSignalBlocker quiet(ui->comboBoxLayerThickness);
    ui->comboBoxLayerThickness->setCurrentIndex(item);
}

// Brings the settings list in line with the values shown. The list is blocked while it moves,
// because its signal would run onChangePrintSettings and load a set over the user's edit.
void CSettingsForm2::checkSet()
{
    const int index = printingType();
    const bool connected = !m_connections.isEmpty();
    {
        const QSignalBlocker quiet(ui->comboBoxSettings);
        ui->comboBoxSettings->setCurrentIndex(index);
    }
    // What choosing the item would record, without loading its values over
    // the ones shown; during a fill the name given to setSettings stays.
    if (connected) {
        m_iCurSettingsIndex = ui->comboBoxSettings->currentIndex();
        m_sCurSettingsName = ui->comboBoxSettings->currentText();
    }
}

// Loads the chosen set into the controls. The index and name are recorded before the fill, since
// showValues leads to checkSet, which compares against exactly these two. Choosing "Custom
// settings" has no record to load and leaves the values as they are.
void CSettingsForm2::onChangePrintSettings(int)
{
    disconnectSlots();
    m_iCurSettingsIndex = ui->comboBoxSettings->currentIndex();
    m_sCurSettingsName = ui->comboBoxSettings->currentText();
    if (m_iCurSettingsIndex < m_settingsArray.size())
        openSettings(m_iCurSettingsIndex);
    connectSlots();
}

void CSettingsForm2::onChangeFilamentType() { }

void CSettingsForm2::onChangeLayerThickness()
{
    onLayerThickness();
}

void CSettingsForm2::onChangeTabeSurface() { }

void CSettingsForm2::onChangeInfill0()
{
    setInfillValue(0);
    // The direct call is needed when the infill is already 0: setValue then emits nothing, but the
    // click has just unticked the box. onChangeInfill ticks it again. The other presets follow the
    // same pattern.
    onChangeInfill(0);
    checkSet();
}

void CSettingsForm2::onChangeInfill25()
{
    setInfillValue(25);
    onChangeInfill(25);
    checkSet();
}

void CSettingsForm2::onChangeInfill50()
{
    setInfillValue(50);
    onChangeInfill(50);
    checkSet();
}

void CSettingsForm2::onChangeInfill75()
{
    setInfillValue(75);
    onChangeInfill(75);
    checkSet();
}

void CSettingsForm2::onChangeInfill100()
{
    setInfillValue(100);
    onChangeInfill(100);
    checkSet();
}

// Makes the preset buttons follow the infill value, with at most one of them checked. A value
// between the presets, such as 30, leaves them all unchecked. It does not write the value or call
// checkSet; the preset handlers do both themselves.
void CSettingsForm2::onChangeInfill(int v)
{
    ui->checkBoxHollow->setChecked(false);
    ui->toolButton25->setChecked(false);
    ui->toolButton50->setChecked(false);
    ui->toolButton75->setChecked(false);
    ui->toolButton100->setChecked(false);
    switch (v) {
    case 0:
        ui->checkBoxHollow->setChecked(true);
        break;
    case 25:
        ui->toolButton25->setChecked(true);
        break;
    case 50:
        ui->toolButton50->setChecked(true);
        break;
    case 75:
        ui->toolButton75->setChecked(true);
        break;
    case 100:
        ui->toolButton100->setChecked(true);
        break;
    default:
        break;
    }
}

void CSettingsForm2::onSupportEnable()
{
    const bool on = ui->checkBoxSupport->isChecked();
    ui->spinBoxAngle->setVisible(on);
    ui->label_7->setVisible(on);
    checkSet();
}

// Shows or hides the cooling controls of both pages together and sets both fan boxes alike. It
// does not call checkSet, so the two click handlers do that after it.
void CSettingsForm2::enableCooling(bool on)
{
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which the compiler could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->label_9, ui->label_22, ui->label_23, ui->label_18, ui->spinBoxStartCoolingLayer,
             ui->spinBoxMinimalCoolingTime, ui->horizontalSliderFanSpeed,
             ui->horizontalSliderFanSpeed_2 }) {
        w->setEnabled(on);
        w->setVisible(on);
    }
    ui->checkBoxFanEnable->setChecked(on);
    ui->checkBoxFanEnable_2->setChecked(on);
    ui->labelFanSpeed_1->setVisible(on);
    ui->labelFanSpeed_2->setVisible(on);
}

void CSettingsForm2::enableRetraction(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->spinBoxRetractionSpeed, ui->doubleSpinBoxRetractionDistance, ui->label_49,
             ui->label_50 }) {
        w->setEnabled(on);
        w->setVisible(on);
    }
    // The comparison is made here, which is why onRetractionEnable makes no checkSet call of its
    // own.
    checkSet();
}

void CSettingsForm2::onCoolingEnable()
{
    enableCooling(ui->checkBoxFanEnable->isChecked());
    checkSet();
}

void CSettingsForm2::onCoolingEnable2()
{
    enableCooling(ui->checkBoxFanEnable_2->isChecked());
    checkSet();
}

void CSettingsForm2::onFanSpeed()
{
    const int v = ui->horizontalSliderFanSpeed->value();
    // The other slider has to follow before checkSet runs. isPredefinedSettings compares both with
    // the set's FanSpeedMax, so a slider left behind would count as a mismatch.
    ui->horizontalSliderFanSpeed_2->setValue(v);
    checkSet();
    ui->labelFanSpeed_1->setText(QStringLiteral("%1%").arg(v));
    ui->labelFanSpeed_2->setText(QStringLiteral("%1%").arg(v));
}

void CSettingsForm2::onFanSpeed2()
{
    const int v = ui->horizontalSliderFanSpeed_2->value();
    ui->horizontalSliderFanSpeed->setValue(v);
    checkSet();
    ui->labelFanSpeed_1->setText(QStringLiteral("%1%").arg(v));
    ui->labelFanSpeed_2->setText(QStringLiteral("%1%").arg(v));
}

// While the slider is dragged only the label beside it follows. The other slider, its label and
// the comparison wait for the release, handled in onFanSpeed.
void CSettingsForm2::onChangingFanSpeed(int val)
{
    ui->labelFanSpeed_1->setText(QStringLiteral("%1%").arg(val));
}

void CSettingsForm2::onChangingFanSpeed2(int val)
{
    ui->labelFanSpeed_2->setText(QStringLiteral("%1%").arg(val));
}

void CSettingsForm2::onLayerThickness()
{
    const int i = ui->comboBoxLayerThickness->currentIndex();
    // Item 2 gives 0.1 + 2 / 10.0 = 0.3. With no item selected the index is -1, and the thickness
    // box keeps its value.
    if (i >= 0)
        ui->doubleSpinBoxLayerThickness->setValue(0.1 + i / 10.0);
    checkSet();
}

void CSettingsForm2::onInicialLayerThickness()
{
    checkSet();
}

void CSettingsForm2::onShellThickness()
{
    checkSet();
}

void CSettingsForm2::onRetractionEnable()
{
    enableRetraction(ui->checkBoxRetraction->isChecked());
}

// The button's text names the page it leads to, not the one in view. On the way back to page 0 the
// comparison runs again, because many boxes of the form have no handler and their edits have not
// been compared yet.
void CSettingsForm2::onSwitchSettings()
{
    if (m_bNormalSettings) {
        m_bNormalSettings = false;
        ui->stackedWidget->setCurrentIndex(1);
        ui->pushButtonSettings->setText(tr("Normal settings"));
    } else {
        m_bNormalSettings = true;
        ui->stackedWidget->setCurrentIndex(0);
        checkSet();
        ui->pushButtonSettings->setText(tr("Advanced settings"));
    }
}

void CSettingsForm2::onGenerateGCode()
{
    if (m_pBaseSettings && m_pAdvancedSettings && m_pExpertSettings) {
        // An empty new name marks this result as a plain print with nothing to save. getSettings
        // has to run before accept, so the caller's records hold the final values when the form
        // closes.
        m_sNewSettingsName.clear();
        getSettings();
        accept();
    } else {
        reject();
    }
}

void CSettingsForm2::onNozzleSize(double val)
{
    // A nozzle of zero would become the step of the shell box and leave its arrows without effect,
    // so the shell settings are kept as they are.
    if (val == 0)
        return;
    const double chosen = shellForNozzle(ui->doubleSpinBoxShellThickness->value(), val);
    ui->doubleSpinBoxShellThickness->setSingleStep(val);
    ui->doubleSpinBoxShellThickness->setValue(chosen);
    checkSet();
}

void CSettingsForm2::onSaveSettings()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    if (!names.isEmpty())
        names.removeFirst();
    m_sNewSettingsName.clear();
    // Only an index behind the default sets proposes its name for saving. If the last default is
    // 2, index 3 proposes the current name and index 1 leaves the field empty.
    const QString proposed =
        m_iCurSettingsIndex > m_iLastDefaultIndex ? m_sCurSettingsName : QString();
    // The dialog has no parent to delete it, so it is deleted below, after getName has been read.
    // The names list it points to is local and outlives it.
    auto *dialog = new savePredefinedDialog(m_bStyled, proposed, &names, nullptr);
    if (!CPopupFormBase::m_sLang.isEmpty())
        dialog->setLocale(QLocale(CPopupFormBase::m_sLang));
    if (dialog->exec() == QDialog::Accepted)
        m_sNewSettingsName = dialog->getName();
    delete dialog;
    if (getSettings())
        accept();
    else
        reject();
}

void CSettingsForm2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(m_pBody);
    CPopupFormBase::changeEvent(event);
}
