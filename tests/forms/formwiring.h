/*
 * Joins a settings form to the profileWatcher in both directions, so widget tests run over the
 * same paths as the program. An edit leaves the form as a signal and enters the hub through a
 * setter; fills, limits and machine properties come back as hub signals into form slots. The two
 * wire() overloads differ by form type, which lets startWired() serve either form. Wiring has to
 * precede initGUI(), since a signal sent before its connection exists is lost.
 */
#pragma once

#include "advancedsettingsform.h"
#include "basesettingsform.h"
#include "formtesthelpers.h"

#include <memory>

namespace FormsTest {

// The basic form wired to the hub as the main window does at start-up.
inline void wire(baseSettingsForm *f, profileWatcher *h)
{
    using B = baseSettingsForm;
    using P = profileWatcher;
    // Form and hub live in one thread, so these connections are direct: the setter has run by the
    // time a simulated key press returns, and a test can read the record at once.
    QObject::connect(f, &B::layerHeight, h, &P::setLayerHeight);
    QObject::connect(f, &B::shellThickness, h, &P::setShellThickness);
    QObject::connect(f, &B::enableRetraction, h, &P::setEnableRetraction);
    QObject::connect(f, &B::bottomTopThickness, h, &P::setBottomTopThickness);
    QObject::connect(f, &B::fillDensity, h, &P::setFillDensity);
    QObject::connect(f, &B::printSpeed, h, &P::setPrintSpeed);
    QObject::connect(f, &B::printingTemperature, h, &P::setPrintingTemperature);
    QObject::connect(f, &B::bedTemperature, h, &P::setBedTemperature);
    QObject::connect(f, &B::supportType, h, &P::setSupportType);
    QObject::connect(f, &B::platformAdhesionType, h, &P::setPlatformAdhesionType);
    QObject::connect(f, &B::numExtrusion, h, &P::setNumExtrusion);
    QObject::connect(f, &B::loadPredefinedSettings, h, &P::LoadPredefinedSettings);
    QObject::connect(f, &B::saveSettings, h, &P::saveSettings);
    // From here on the hub is the sender. A fill that made the form send its values again would
    // run back into the setters above.
    QObject::connect(h, &P::setBaseSettings, f, &B::setAll);
    QObject::connect(h, &P::fillList, f, &B::fillComboBox);
    QObject::connect(h, &P::setDefaultBase, f, &B::setDefault);
    QObject::connect(h, &P::setExtruderCount, f, &B::setExtruderCount);
    QObject::connect(h, &P::enableHeatedBed, f, &B::enableHeatedBed);
}

// The advanced form wired to the hub as the main window does at start-up.
inline void wire(advancedSettingsForm *f, profileWatcher *h)
{
    using A = advancedSettingsForm;
    using P = profileWatcher;
    QObject::connect(f, &A::nozzleSize, h, &P::setNozzleSize);
    QObject::connect(f, &A::retractionSpeed, h, &P::setRetractionSpeed);
    QObject::connect(f, &A::retractionDistance, h, &P::setRetractionDistance);
    QObject::connect(f, &A::retractionDualAmount, h, &P::setRetractionDualAmount);
    QObject::connect(f, &A::initialLayerThickness, h, &P::setInitialLayerThickness);
    QObject::connect(f, &A::cutOffObjectBottom, h, &P::setCutOffObjectBottom);
    QObject::connect(f, &A::dualExtrusionOverlap, h, &P::setDualExtrusionOverlap);
    QObject::connect(f, &A::travelSpeed, h, &P::setTravelSpeed);
    QObject::connect(f, &A::bottomLayerSpeed, h, &P::setBottomLayerSpeed);
    QObject::connect(f, &A::infillSpeed, h, &P::setInfillSpeed);
    QObject::connect(f, &A::minimalLayerTime, h, &P::setMinimalLayerTime);
    QObject::connect(f, &A::enableCoolingFan, h, &P::setEnableCoolingFan);
    QObject::connect(f, &A::solidareaSpeed, h, &P::setSolidareaSpeed);
    QObject::connect(f, &A::inset0Speed, h, &P::setInset0Speed);
    QObject::connect(f, &A::insetxSpeed, h, &P::setInsetxSpeed);
    QObject::connect(f, &A::saveSettings, h, &P::saveSettings);
    QObject::connect(h, &P::setAdvancedSettings, f, &A::setAll);
    QObject::connect(h, &P::setDefaultAdvanced, f, &A::setDefault1);
    QObject::connect(h, &P::setExtruderCount, f, &A::setExtruderCount);
    // Retraction is switched on the basic form; the advanced form learns of it through the hub,
    // with no link between the forms.
    QObject::connect(h, &P::enableRetraction, f, &A::enableRetractionChanged);
}

// Each case's start: an empty settings folder, a new hub and form, wired and
// filled as at start-up, the form shown.
template<typename Form> void startWired(std::unique_ptr<Hub> &hub, std::unique_ptr<Form> &form)
{
    // Emptied before the new hub exists, so no set saved by an earlier case can reach this one.
    clearSettingsFolder();
    hub.reset(new Hub);
    form.reset(new Form);
    // The type of the form pointer picks the overload.
    wire(form.get(), hub->hub.get());
    hub->hub->initGUI();
    form->show();
}

} // namespace FormsTest
