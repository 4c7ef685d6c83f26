/*
 * Builds the popup windows around the 3D view, toggles them from the tool bars and keeps the model
 * popups in step with the selected model. createPopupWindows has to run before the toggle
 * handlers, which use the form pointers without a null check. Each handler looks at its own open
 * flag: set means close, clear means open. Before opening, it closes whichever popup of its group
 * is open, so the model popups replace one another, and so do the left-bar ones. Edits travel from
 * the forms' signals to the GLWidget, and its Rotation, Translation, Scale and ChangeModelIndex
 * signals carry the model's state back to the forms.
 */
#include "glwidgetcontainer.h"

#include "cglobalsettings.h"
#include "changedeletesupport.h"
#include "controlform.h"
#include "csettingsform.h"
#include "csettingsform2.h"
#include "cstartendgcodeform.h"
#include "glwidget.h"
#include "multiplyform.h"
#include "pluginsform.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "rotatemodelform.h"
#include "scalemodelform.h"
#include "scene.h"
#include "settingsrecords.h"
#include "supportform.h"
#include "translatemodelform.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QToolBar>

namespace {

// A saved rectangle is of use only where the user can reach the popup's
// title band: screens change between runs (a monitor unplugged, a smaller
// resolution), and a popup restored off every screen could not be dragged
// back. Anything else counts as nothing saved.
QRect savedRect(CGlobalSettings::formType type)
{
    const QRect r = CGlobalSettings::getFormRect(type);
    // A rectangle without a positive size counts as nothing saved. The empty QRect returned here
    // has x and y of 0, which is what makes placePopup centre the popup.
    if (r.width() <= 0 || r.height() <= 0)
        return QRect();
    // The test point is the middle of the top band, at most 33 pixels high. A rectangle at (100,
    // 50) of 205 by 200 gives (100 + 102, 50 + 16) = (202, 66). A popup lower than 33 pixels uses
    // its own height, so the point never falls below it.
    const QPoint grip(r.x() + r.width() / 2, r.y() + std::min(r.height(), 33) / 2);
    // One screen holding the grip point is enough; the rest of the popup may hang over an edge or
    // onto a neighbouring screen.
    for (const QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().contains(grip))
            return r;
    }
    return QRect();
}

} // namespace

// ---- making and placing the popups ------------------------------------------

// Centred on the default screen by its own size, then given the saved
// rectangle when that has a size.
void glWidgetContainer::placePopup(CPopupFormBase *popup, const QRect &saved)
{
    // The forms were built at the saved x and y, so a popup with a usable position is already in
    // place and needs no centring.
    if (saved.x() == 0 || saved.y() == 0) {
        const QRect screen(QPoint(0, 0), QApplication::desktop()->screen()->size());
        QRect own(QPoint(0, 0), popup->size());
        // Moves by the distance between the two centres. On a 1920 by 1080 screen, centre (959,
        // 539), a popup of 205 by 205 at (0, 0), centre (102, 102), goes to (857, 437).
        popup->move(popup->pos() + screen.center() - own.center());
    }
    popup->setWindowSize(saved);
}

// Creates each form with this container as parent, gives it the tool bar it belongs to, places it
// from its saved rectangle and wires its signals. Order matters in two places: the
// ChangeModelIndex connection follows the three model forms its slot needs, and the toggled table
// comes after the forms whose pointers it copies.
void glWidgetContainer::createPopupWindows()
{
    const int width = getLeftToolBarWidth();

    QRect r = savedRect(CGlobalSettings::RotationForm);
    m_pRotateForm = new rotateModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pRotateForm->setToolbarPtr(m_pToolsBar, 2, 7, width);
    placePopup(m_pRotateForm, r);
    connect(m_pRotateForm, &rotateModelForm::LayFlat, m_pGLWidget, &GLWidget::layFlat);
    connect(m_pRotateForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetRotation);
    connect(m_pRotateForm, &rotateModelForm::SetValue, m_pGLWidget, &GLWidget::rotateModel);
    connect(m_pRotateForm, &modelTransform::CloseForm, this, &glWidgetContainer::onRotateModel);
    // The way back from the view: a rotation made there shows up in the form, while SetValue above
    // carries the form's numbers to the view. The translation and scale forms are wired in the
    // same two directions.
    connect(m_pGLWidget, &GLWidget::Rotation, m_pRotateForm, &rotateModelForm::setRotation);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pRotateForm,
            &CPopupFormBase::updateWindowPos);

    r = savedRect(CGlobalSettings::TranslationForm);
    m_pTranslateForm = new translateModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pTranslateForm->setToolbarPtr(m_pToolsBar, 1, 7, width);
    placePopup(m_pTranslateForm, r);
    connect(m_pTranslateForm, &translateModelForm::LayFlat, m_pGLWidget, &GLWidget::layFlat);
    connect(m_pTranslateForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetTranslation);
    connect(m_pTranslateForm, &translateModelForm::SetValue, m_pGLWidget,
            &GLWidget::translateModel);
    connect(m_pTranslateForm, &modelTransform::CloseForm, this,
            &glWidgetContainer::onTranslateModel);
    connect(m_pGLWidget, &GLWidget::Translation, m_pTranslateForm,
            &translateModelForm::setTranslation);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pTranslateForm,
            &CPopupFormBase::updateWindowPos);

    r = savedRect(CGlobalSettings::ScaleForm);
    m_pScaleForm = new scaleModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pScaleForm->setToolbarPtr(m_pToolsBar, 1, 7, width);
    placePopup(m_pScaleForm, r);
    connect(m_pScaleForm, &scaleModelForm::ToMax, m_pGLWidget, &GLWidget::toMax);
    connect(m_pScaleForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetScale);
    connect(m_pScaleForm, &scaleModelForm::SetValue, m_pGLWidget, &GLWidget::scaleModel);
    connect(m_pScaleForm, &modelTransform::CloseForm, this, &glWidgetContainer::onScaleModel);
    connect(m_pGLWidget, &GLWidget::Scale, m_pScaleForm, &scaleModelForm::setScale);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pScaleForm,
            &CPopupFormBase::updateWindowPos);

    // Connected after the rotate, translate and scale forms exist, because modelIndexChanged
    // returns without doing anything while one of them is null.
    connect(m_pGLWidget, &GLWidget::ChangeModelIndex, this, &glWidgetContainer::modelIndexChanged);
    for (QAction *a : { m_pRotate90X, m_pRotate90Y, m_pRotate90Z })
        connect(a, &QAction::triggered, this, &glWidgetContainer::onRotateModel90);

    r = savedRect(CGlobalSettings::SupportForm);
    m_pSupportForm = new CSupportForm(this);
    m_pSupportForm->setToolbarPtr(m_pToolsBar, 5, 7, width);
    placePopup(m_pSupportForm, r);
    connect(m_pSupportForm, &CSupportForm::CloseForm, this, &glWidgetContainer::onSupport);
    connect(m_pSupportForm, &CSupportForm::SupportControlChanged, m_pGLWidget,
            &GLWidget::setSupportControl);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pSupportForm,
            &CPopupFormBase::updateWindowPos);

    // Built only: the main window reaches its two forms; it is never shown.
    CGlobalSettings::getFormRect(CGlobalSettings::SettingsForm);
    m_pSettingsForm = new CSettingsForm(this);

    r = savedRect(CGlobalSettings::SettingsForm);
    // This form and the multiply form are run with exec() by their handlers. They have no open
    // flag and so do not appear in the toggled table below.
    m_pSettingsForm2 = new CSettingsForm2(true, this);
    m_pSettingsForm2->setToolbarPtr(m_pSettingsBar, 1, 3, width);
    placePopup(m_pSettingsForm2, r);

    r = savedRect(CGlobalSettings::ControlForm);
    m_pControlForm = new CControlForm(this);
    m_pControlForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pControlForm, r);

    r = savedRect(CGlobalSettings::StartEndGCodeForm);
    m_pStartEndGCodeForm = new CStartEndGCodeForm(this);
    m_pStartEndGCodeForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pStartEndGCodeForm, r);

    r = savedRect(CGlobalSettings::PluginsForm);
    m_pPluginsForm = new CPluginsForm(this);
    m_pPluginsForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pPluginsForm, r);

    r = savedRect(CGlobalSettings::MultiplyForm);
    m_pMultiplyForm = new CMultiplyForm(this);
    m_pMultiplyForm->setToolbarPtr(m_pToolsBar, 3, 7, width);
    placePopup(m_pMultiplyForm, r);

    for (CPopupFormBase *p : std::initializer_list<CPopupFormBase *> {
             m_pControlForm, m_pStartEndGCodeForm, m_pPluginsForm, m_pMultiplyForm })
        connect(this, &glWidgetContainer::UpdatePopupsPos, p, &CPopupFormBase::updateWindowPos);

    // A toggled popup can also close itself (Escape, a default button, the
    // window manager's close): it then goes through its toggle all the same,
    // so its flag, its action and the view's tool follow it.
    const std::pair<CPopupFormBase *, bool *> toggled[] = {
        { m_pRotateForm, &m_bRotateOpen },       { m_pTranslateForm, &m_bTranslateOpen },
        { m_pScaleForm, &m_bScaleOpen },         { m_pSupportForm, &m_bSupportOpen },
        { m_pControlForm, &m_bControlOpen },     { m_pStartEndGCodeForm, &m_bStartEndGCodeOpen },
        { m_pPluginsForm, &m_bPluginsOpen },
    };
    // The lambda holds copies of the form pointer and of the flag's address, since the table
    // itself is gone when this method returns. The flag is a member of this container, and passing
    // the container as context ends the connection with it, so the address cannot outlive the
    // flag.
    for (const auto &t : toggled) {
        CPopupFormBase *popup = t.first;
        bool *open = t.second;
        // A handler clears the flag when it closes its popup, so a finished signal arriving after
        // that finds the flag false and does nothing. Without that check the second call would
        // open the popup again. The visibility check keeps a popup that is on screen from being
        // toggled shut.
        connect(popup, &QDialog::finished, this, [this, popup, open]() {
            if (*open && !popup->isVisible())
                togglePopup(popup);
        });
    }
}

// Finds the handler that belongs to a popup by comparing pointers. Going through the handler,
// instead of just clearing the flag, also resets the view's tool and the checked action where the
// handler deals with them. A popup not listed here is ignored.
void glWidgetContainer::togglePopup(CPopupFormBase *popup)
{
    if (popup == m_pRotateForm)
        onRotateModel();
    else if (popup == m_pTranslateForm)
        onTranslateModel();
    else if (popup == m_pScaleForm)
        onScaleModel();
    else if (popup == m_pSupportForm)
        onSupport();
    else if (popup == m_pControlForm)
        onControl();
    else if (popup == m_pStartEndGCodeForm)
        onStartEndGCode();
    else if (popup == m_pPluginsForm)
        onPlugins();
}

// ---- opening and closing the popups -----------------------------------------

void glWidgetContainer::closeModelChangerDlg()
{
    // One branch is enough because the four handlers call this before they open, so no two of
    // these flags are set by them at once. The handler called here finds its flag set and takes
    // its closing branch, which does not come back to this method.
    if (m_bRotateOpen)
        onRotateModel();
    else if (m_bTranslateOpen)
        onTranslateModel();
    else if (m_bScaleOpen)
        onScaleModel();
    else if (m_bSupportOpen)
        onSupport();
}

// The same scheme for the popups of the left bar. The two groups are independent: a model popup
// may stay open beside a left-bar one.
void glWidgetContainer::closeLeftBarDlg()
{
    if (m_bControlOpen)
        onControl();
    else if (m_bStartEndGCodeOpen)
        onStartEndGCode();
    else if (m_bPluginsOpen)
        onPlugins();
}

// The result tells the caller whether to stop: true means the user chose to keep the supports.
// False means the operation may go on, either because nothing is selected, the selected model has
// no supports, or they have just been removed.
bool glWidgetContainer::checkSupport()
{
    printableObject *obj = m_pGLWidget->getSelectedObject();
    if (!obj || !obj->isObjectHasSupport())
        return false;
    // No is the preselected button, so pressing Enter keeps the supports.
    const auto answer = QMessageBox::question(
        nullptr, tr("Attention"),
        tr("This operation will remove the supports.\nDo you want to continue?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return true;
    // The command takes the columns away itself and keeps them for undo.
    if (m_pUndoStack)
        m_pUndoStack->push(new changeDeleteSupport(this, obj, nullptr));
    // Also covers the case without an undo stack, where no command has taken the supports away.
    obj->removeAllSupport();
    return false;
}

void glWidgetContainer::onRotateModel()
{
    if (m_bRotateOpen) {
        qDebug() << "close rotation dlg";
        m_pRotateAction->setChecked(false);
        m_pRotateForm->hide();
        m_bRotateOpen = false;
        // Ends the view's rotation tool together with the popup; the flag, the action and the tool
        // have to change as a group, or the next click would act on a stale state.
        m_pGLWidget->setRotation(false);
    } else {
        // Closes the other model popup before the checks below, so a refused opening still leaves
        // that one closed.
        closeModelChangerDlg();
        // The layer view shows no model to edit: no model popup opens there.
        if (!m_pGLWidget->isModelEditingAllowed()) {
            // A click has already flipped a checkable action when its slot runs, so each refusal
            // has to uncheck it by hand, or the button would look pressed with no popup open.
            m_pRotateAction->setChecked(false);
            return;
        }
        // Asked before the popup appears, so that by the time an angle can be entered the supports
        // are either gone or the opening has been called off.
        if (checkSupport()) {
            m_pRotateAction->setChecked(false);
            return;
        }
        m_pRotateForm->show();
        m_bRotateOpen = true;
        m_pRotateAction->setChecked(true);
        m_pGLWidget->setRotation(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onTranslateModel()
{
    if (m_bTranslateOpen) {
        qDebug() << "close translation dlg";
        m_pTranslateAction->setChecked(false);
        m_pTranslateForm->hide();
        m_bTranslateOpen = false;
        m_pGLWidget->setTranslation(false);
    } else {
        // There is no checkSupport call on this path: unlike the rotate and scale popups, this one
        // opens with the supports left in place.
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pTranslateAction->setChecked(false);
            return;
        }
        m_pTranslateForm->show();
        m_bTranslateOpen = true;
        m_pTranslateAction->setChecked(true);
        m_pGLWidget->setTranslation(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onScaleModel()
{
    if (m_bScaleOpen) {
        qDebug() << "close scaling dlg";
        m_pScaleAction->setChecked(false);
        m_pScaleForm->hide();
        m_bScaleOpen = false;
        m_pGLWidget->setScaling(false);
    } else {
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pScaleAction->setChecked(false);
            return;
        }
        // As for rotation, the user must agree to lose the supports first; declining leaves the
        // scale popup closed.
        if (checkSupport()) {
            m_pScaleAction->setChecked(false);
            return;
        }
        m_pScaleForm->show();
        m_bScaleOpen = true;
        m_pScaleAction->setChecked(true);
        m_pGLWidget->setScaling(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onSupport()
{
    bool on = false;
    if (m_bSupportOpen) {
        qDebug() << "close support dlg";
        m_pSupportAction->setChecked(false);
        m_pSupportForm->hide();
        m_bSupportOpen = false;
        m_pGLWidget->setSupport(false);
    } else {
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pSupportAction->setChecked(false);
            return;
        }
        m_pSupportForm->show();
        m_bSupportOpen = true;
        m_pSupportAction->setChecked(true);
        m_pGLWidget->setSupport(true);
        on = true;
    }
    // Reached after both opening and closing, and passes the new state to every object in the
    // scene, not just the selected one. A refused opening returns earlier and leaves the objects
    // as they were.
    if (m_pScene) {
        for (int i = 0; i < m_pScene->getObjectCount(); ++i)
            m_pScene->getObjectByInd(i)->updateSupportHelper(on);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onStartEndGCode()
{
    if (m_bStartEndGCodeOpen) {
        m_pStartEndGCodeForm->hide();
        m_bStartEndGCodeOpen = false;
        m_pStartEndGCodeAction->setChecked(false);
    } else {
        // Runs only when this popup is closed, so it can close the control or plugins popup but
        // never calls back into this handler.
        closeLeftBarDlg();
        m_pStartEndGCodeForm->show();
        m_bStartEndGCodeOpen = true;
        m_pStartEndGCodeAction->setChecked(true);
    }
}

void glWidgetContainer::onControl()
{
    if (m_bControlOpen) {
        m_pControlForm->hide();
        m_bControlOpen = false;
    } else {
        closeLeftBarDlg();
        m_pControlForm->show();
        m_bControlOpen = true;
    }
}

void glWidgetContainer::onPlugins()
{
    if (m_bPluginsOpen) {
        m_pPluginsForm->hide();
        m_bPluginsOpen = false;
    } else {
        closeLeftBarDlg();
        m_pPluginsForm->show();
        m_bPluginsOpen = true;
    }
}

void glWidgetContainer::onSettings()
{
    if (!m_pProfile) {
        // Without a profile there is nothing to show, so the click's check mark is taken back.
        m_pSettingsAction->setChecked(false);
        return;
    }
    // The dialog gets copies in local records, filled from the profile below.
    baseSettings base {};
    advancedSettings advanced {};
    expertSettings expert {};
    profileWatcher::copyBaseStruct(&base, m_pProfile->getBaseSettings());
    profileWatcher::copyAdvancedStruct(&advanced, m_pProfile->getAdvancedSettings());
    profileWatcher::copyExpertStruct(&expert, m_pProfile->getExpertSettings());
    // Holds pointers to the three locals above, so it is valid only until this method returns.
    // exec() blocks here, which keeps them alive for the dialog, but a receiver of Setting2Changed
    // has to take what it needs during the emit.
    profileLoaderStruct records { &base, &advanced, &expert, nullptr, nullptr, nullptr };
    // It opens at the Settings bar like the other left-bar popups, so it
    // takes the place of the one open there.
    closeLeftBarDlg();
    m_pSettingsForm2->setSettings(m_pProfile->getProfileName(), &records);
    // This form is not connected to UpdatePopupsPos, so its position is brought up to date just
    // before it is shown.
    m_pSettingsForm2->updateWindowPos();
    if (m_pSettingsForm2->exec() == QDialog::Accepted) {
        // The changed values go out before the name, so receivers have the new settings when they
        // are asked to save or select them. An empty new name means the current name is kept and
        // announced; otherwise the settings are saved under the new one.
        emit Setting2Changed(&records);
        const QString name = m_pSettingsForm2->getNewSettingsName();
        if (name.isEmpty())
            emit SetSettingsName(m_pSettingsForm2->getCurSettingsName());
        else
            emit SaveSettings(name);
    }
    // The dialog is closed by now whether it was accepted or cancelled, so the action is unchecked
    // in both cases.
    m_pSettingsAction->setChecked(false);
}

void glWidgetContainer::onMultiply()
{
    closeModelChangerDlg();
    if (!m_pGLWidget->isModelEditingAllowed())
        return;
    // Starts at 1 every time, so a count entered on an earlier run is not carried over.
    m_pMultiplyForm->setInt(1);
    m_pMultiplyForm->updateWindowPos();
    if (m_pMultiplyForm->exec() == QDialog::Accepted)
        m_pGLWidget->multiplyModel(m_pMultiplyForm->getInt());
}

// Like delete, clear and merge below, this closes an open model popup first, which also ends its
// tool in the view, before the view changes the models.
void glWidgetContainer::onSplit()
{
    closeModelChangerDlg();
    m_pGLWidget->splitModel();
}

void glWidgetContainer::onDelete()
{
    closeModelChangerDlg();
    m_pGLWidget->deleteModel();
}

void glWidgetContainer::onClearPlatform()
{
    closeModelChangerDlg();
    m_pGLWidget->clearPlatform();
}

void glWidgetContainer::onMergeDualExtrusion()
{
    closeModelChangerDlg();
    m_pGLWidget->mergeModel();
}

// Adds a quarter turn to the angle held by the rotate form, which serves as the store of the
// current angles even while it is hidden. The form and the view are then both given the new total,
// not the 90 degree step.
void glWidgetContainer::onRotateModel90()
{
    closeModelChangerDlg();
    if (checkSupport() || !m_pRotateForm)
        return;
    // The three actions share this slot and are told apart by sender(); a call from anything but
    // the X or Y action turns about z.
    char axis = 'z';
    if (sender() == m_pRotate90X)
        axis = 'x';
    else if (sender() == m_pRotate90Y)
        axis = 'y';
    // Wraps the sum so that an angle from -180 to 180 stays in that range: 90 becomes 180, while
    // 135 would become 225 and is turned into 135 - 270 = -135.
    const int a = m_pRotateForm->getRotation(axis);
    const int angle = a + 90 <= 180 ? a + 90 : a - 270;
    m_pRotateForm->setRotation(angle, axis);
    m_pGLWidget->rotateModel(angle, axis);
}

// The eleven model actions; "Dual extrusion merge" keeps its state.
void glWidgetContainer::setModelActionsEnabled(bool enabled)
{
    for (QAction *a : { m_pTranslateAction, m_pScaleAction, m_pRotateAction, m_pRotate90X,
                        m_pRotate90Y, m_pRotate90Z, m_pMultiplyAction, m_pSplitAction,
                        m_pDeleteAction, m_pClearAction, m_pSupportAction })
        a->setEnabled(enabled);
}

// Loads the selected model's values into the three model forms and enables the model actions. An
// index outside the scene's objects means no selection: the actions are disabled and the forms
// keep their last values.
void glWidgetContainer::modelIndexChanged(int index)
{
    if (!m_pScaleForm || !m_pRotateForm || !m_pTranslateForm)
        return;
    m_iModelIndex = index;
    if (!m_pScene)
        return;
    const int count = m_pScene->getObjectCount();
    // Does not return here: with no objects the range check below fails for any index, so the code
    // goes on to disable the actions.
    if (count == 0) {
        setInfo(QString());
        setStlFileName(QString());
        emit ModelOpened(false);
    }
    if (index >= 0 && index < count) {
        // The model actions are switched as a group, so the translate action stands for the state
        // of them all.
        if (!m_pTranslateAction->isEnabled())
            setModelActionsEnabled(true);
        printableObject *obj = m_pScene->getObjectByInd(index);
        setStlFileName(obj->getFileName());
        float x = 0, y = 0, z = 0;
        obj->getInitSize(&x, &y, &z);
        float rx = 0, ry = 0, rz = 0;
        obj->getRotation(&rx, &ry, &rz);
        m_pRotateForm->setModelSize(index, x, y, z);
        // The form takes whole degrees, and the cast cuts towards zero: 45.9 is shown as 45 and
        // -0.5 as 0.
        m_pRotateForm->setRotation(int(rx), 'x');
        m_pRotateForm->setRotation(int(ry), 'y');
        m_pRotateForm->setRotation(int(rz), 'z');

        float px = 0, py = 0;
        m_pTranslateForm->setModelIndex(index);
        obj->getPosition(&px, &py);
        m_pTranslateForm->setTranslation(px, py, 0);

        // Reporting stays off until index, size, range and scale have all been set, so the form
        // does not report while it is only partly loaded. A return added between here and the
        // closing call would leave it off.
        m_pScaleForm->setReporting(false);
        m_pScaleForm->setModelIndex(index);
        m_pScaleForm->setModelSize(index, x, y, z);
        m_pScaleForm->setRange();
        float sx = 1, sy = 1, sz = 1;
        obj->getScale(&sx, &sy, &sz);
        m_pScaleForm->setScale(sx, sy, sz);
        m_pScaleForm->setReporting(true);
        return;
    }
    setModelActionsEnabled(false);
    // With a single model its file name is shown even when it is not selected; with several, no
    // one name would fit, so the name is cleared.
    if (count == 1)
        setStlFileName(m_pScene->getObjectByInd(0)->getFileName());
    else
        setStlFileName(QString());
}

void glWidgetContainer::showContextMenu(const QPoint &point, bool bFull, bool bMerge)
{
    // The entries act on the model under the cursor. A right click does not
    // select by itself (with the usual mouse codes it turns the camera), so
    // that model is selected here; the entries would otherwise act on the
    // model selected before, or stay disabled with none selected.
    QPointer<printableObject> target = bFull ? m_pGLWidget->getHoveredObject() : nullptr;
    bool merge = false;
    if (target) {
        printableObject *before = m_pGLWidget->getSelectedObject();
        if (before == target) {
            // The target was already selected, so the merge partner is the model selected before
            // it. Otherwise, with A selected and a right click on B, the partner is A, and B
            // becomes the selection.
            before = m_pGLWidget->getPreviousSelectedObject();
        } else {
            m_pGLWidget->selectObject(target);
            m_pGLWidget->update();
        }
        // The view's merge joins the selection to the model selected before
        // it: offered only when that is the model selected before this click.
        merge = bMerge && before && before != target
            && m_pGLWidget->getPreviousSelectedObject() == before;
    }
    // Filled after the selection above, since selecting a model can enable the actions added here.
    QMenu menu;
    if (target) {
        for (QAction *a : { m_pTranslateAction, m_pScaleAction, m_pRotateAction, m_pMultiplyAction,
                            m_pSplitAction, m_pDeleteAction })
            menu.addAction(a);
        if (merge && m_pProfile && m_pProfile->getNumExtrusion() > 1)
            menu.addAction(m_pMergeAction);
    }
    // Offered even when no model is under the cursor. The menu does not own the actions it is
    // given, so they stay with the tool bars when this local menu is destroyed.
    menu.addAction(m_pClearAction);
    menu.exec(point);
}
