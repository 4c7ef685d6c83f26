#include "glwidgetcontainer.h"

#include "cgcode.h"
#include "cgcodereader.h"
#include "clayermesh.h"
#include "ctoplayermesh.h"
#include "glwidget.h"
#include "glwidgetcontainer_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

using namespace GLWidgetContainerPrivate;

// ---- layer display -------------------------------------------------------------

void glWidgetContainer::onViewMode()
{
    QObject *s = sender();
    int mode = GLWidget::viewNormal;
    QString icon = QStringLiteral("modeview.png");
    if (s == m_pLayersMode) {
        mode = GLWidget::viewLayers;
        icon = QStringLiteral("layer.png");
    } else if (s == m_pOverhangMode) {
        mode = GLWidget::viewOverhang;
        icon = QStringLiteral("over.png");
    } else if (s == m_pTransparentMode) {
        mode = GLWidget::viewTransparent;
        icon = QStringLiteral("transparent.png");
    } else if (s == m_pXRayMode) {
        mode = GLWidget::viewXRay;
        icon = QStringLiteral("x-ray.png");
    }
    const bool layers = mode == GLWidget::viewLayers;
    // The layer view takes no edits: the open model popup goes, and with it
    // the view's tool (the support tool lets go of the overhang analysers).
    if (layers)
        closeModelChangerDlg();
    m_pGLWidget->setViewMode(mode);
    m_iViewMode = mode;
    m_pModeButton->setIcon(image(icon));
    for (int i = 0; i < m_toolList.size(); ++i)
        m_toolList[i]->setVisible(i + 1 < m_toolList.size() ? !layers : layers);
    updateLayerView(layers);
    m_pGLWidget->updateGL();
}

void glWidgetContainer::onSetCurLayer(int val)
{
    // Steps come faster than a large preview draws (wheel, keys, a dragged
    // handle). The layer is taken at once and drawn when the window is next
    // free: the steps that came while a frame was drawn share one frame, and
    // input behind them waits for no more than that.
    m_pGLWidget->showLayer(val);
    m_pGLWidget->update();
}

void glWidgetContainer::stopLoader()
{
    if (!m_pGCode)
        return;
    m_pGCode->stop();
    m_pGCode->wait();
    // Its queued reports (path count, progress, texts, end) are for a load
    // that no longer counts; its posted layers drop themselves.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_pLayerTimer->stop();
    m_iPendingLayer = -1;
    if (m_bRendering) {
        m_bRendering = false;
        emit StopRenderingLayer(false);
    }
}

void glWidgetContainer::clearToolpaths()
{
    m_pGLWidget->getLayerMesh()->clear();
    m_pGLWidget->getTopLayerMesh()->clear();
    m_pGLWidget->getFirstLayerMesh()->clear();
}

void glWidgetContainer::updateLayerView(bool bStart)
{
    if (!m_pGCode)
        return;
    if (!bStart) {
        // Leaving the layer view or a dropped engine run: the preview goes,
        // with all its memory.
        stopLoader();
        clearToolpaths();
    }
    const bool load = m_iViewMode == GLWidget::viewLayers && !m_bSlicing && bStart;
    if (!m_sLayerNotice.isEmpty() && (!bStart || load)) {
        m_sLayerNotice.clear();
        showInfo();
    }
    if (load) {
        // A new load replaces a running one from the start.
        stopLoader();
        clearToolpaths();
        if (!QFileInfo::exists(m_pGCode->getGCodePath())) {
            // Nothing to load: said, not shown as an empty print.
            reportMissingGCode();
            m_pGLWidget->updateGL();
            return;
        }
        emit StartRenderingLayer();
        m_pGCode->setLayerCount(m_pLayerSlider->maximum());
        m_pGCode->setTargetMesh(prepareLoaderWriting() ? m_pGLWidget->getLayerMesh() : nullptr);
        m_loadClock.start();
        m_dFrameMsPerLayer = 0.0;
        m_bRendering = true;
        m_pGCode->start();
    }
}

void glWidgetContainer::reportMissingGCode()
{
    if (!m_bGCodeExpected)
        return; // nothing sliced yet: an empty view says enough
    m_sLayerNotice = tr("The layers cannot be shown: the sliced G-code %1 is gone. Change the "
                        "platform or the profile to slice again.")
                         .arg(QDir::toNativeSeparators(m_pGCode->getGCodePath()));
    showInfo();
    emit SetStatusMessage(m_sLayerNotice);
}

void glWidgetContainer::showInfo()
{
    if (!m_pInfoLabel)
        return;
    QString text = m_sSliceInfo;
    if (!m_sLayerNotice.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + m_sLayerNotice;
    m_pInfoLabel->setText(text);
}

bool glWidgetContainer::prepareLoaderWriting()
{
    if (!m_bLoaderWrites)
        return false;
    const qint64 bytes = QFileInfo(m_pGCode->getGCodePath()).size();
    if (bytes <= 0)
        return false; // the loader reports the missing file itself
    // Address space for the most segments a file of this size can hold;
    // memory is taken only as layers are written.
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    if (all->prepareArray(CGCodeReader::segmentBound(bytes)))
        return true;
    all->clear();
    return false;
}

void glWidgetContainer::setLayerCount(int layerCount)
{
    m_pLayerSlider->setRange(0, layerCount);
    m_pLayerSlider->setValue(0);
}

void glWidgetContainer::setInfo(const QString &str)
{
    m_sSliceInfo = str;
    showInfo();
}

void glWidgetContainer::setInfoString(int hours, int minutes, double meters, int gram)
{
    QString text;
    if (hours > 0)
        text = tr("%1 hours ").arg(hours);
    text += tr("%1 minutes\n%2 meters %3 gram").arg(minutes).arg(meters, 0, 'g', 6).arg(gram);
    if (m_pInfoLabel)
        m_pInfoLabel->setText(
            QStringLiteral("<html><head/><body><p>%1 </p></body></html>").arg(text));
}

void glWidgetContainer::sliceStart()
{
    m_bSlicing = true;
    m_bGCodeExpected = false;
    // The figures were those of the platform before this change.
    setInfo(QString());
}

void glWidgetContainer::sliceDone(bool bOk)
{
    m_bSlicing = false;
    m_bGCodeExpected = bOk;
    updateLayerView(bOk);
}

void glWidgetContainer::setPathCount(int pathCount)
{
    if (!m_bRendering) {
        m_pGCode->layerAdded();
        return;
    }
    for (CLayerMesh *m : { m_pGLWidget->getLayerMesh() }) {
        m->prepareArray(pathCount);
        if (m->hasError()) {
            errorAddingGCode(m->getErrorText());
            return;
        }
    }
    // The shown layer and the first layer are sized by their own layer.
    m_pGLWidget->getTopLayerMesh()->clear();
    m_pGLWidget->getFirstLayerMesh()->clear();
    m_pGCode->layerAdded();
}

void glWidgetContainer::addGCodeLayer(GCodeLayer *pLayer)
{
    if (!m_bRendering || !pLayer) {
        m_pGCode->layerAdded();
        return;
    }
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    all->addGCodeLayer(pLayer);
    CTopLayerMesh *first = m_pGLWidget->getFirstLayerMesh();
    if (first->getLastLayer() == 0 && first->getLayerCount() == 0) {
        if (first->prepareArray(CLayerMesh::segmentCount(*pLayer)))
            first->addGCodeLayer(pLayer);
    }
    const int shown = all->getLayerCount() - 1;
    {
        // The frame follows below; the slider only shows the position.
        const QSignalBlocker quiet(m_pLayerSlider);
        m_pLayerSlider->setValue(pLayer->number - 1);
    }
    m_iPendingLayer = shown;
    if (!m_pLayerTimer->isActive())
        m_pLayerTimer->start();
    m_pGCode->layerAdded();
}

void glWidgetContainer::addBuiltLayer(int number, int segments)
{
    if (!m_bRendering) {
        m_pGCode->layerAdded();
        return;
    }
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    all->appendWrittenLayer(number, segments);
    // The first layer's mesh is made from the first layer alone.
    if (all->getLayerCount() == 1)
        m_pGLWidget->getFirstLayerMesh()->showLayerOf(*all, 0);
    {
        const QSignalBlocker quiet(m_pLayerSlider);
        m_pLayerSlider->setValue(number - 1);
    }
    m_iPendingLayer = all->getLayerCount() - 1;
    if (!m_pLayerTimer->isActive())
        m_pLayerTimer->start();
    m_pGCode->layerAdded();
}

void glWidgetContainer::showPendingLayer()
{
    if (m_iPendingLayer < 0)
        return;
    const int loaded = m_iPendingLayer + 1;
    if (m_bRendering && frameWouldDelayTheEnd(loaded)) {
        m_pLayerTimer->start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_pGLWidget->setCurLayer(m_iPendingLayer, false);
    m_dFrameMsPerLayer = double(clock.nsecsElapsed()) / 1e6 / loaded;
}

// A frame costs about as much as the layers it draws. Once drawing them would
// take longer than the rest of the load is likely to, the frame is left out:
// the last layer's frame follows sooner. Until a frame has been timed, drawing
// a layer is taken to cost what loading it did.
bool glWidgetContainer::frameWouldDelayTheEnd(int loaded) const
{
    const int expected = m_pLayerSlider->maximum();
    if (expected <= 0 || loaded <= 0 || loaded >= expected)
        return false; // how much is left is not known
    const double elapsed = double(m_loadClock.nsecsElapsed()) / 1e6;
    const double loadPerLayer = elapsed / loaded;
    const double framePerLayer = m_dFrameMsPerLayer > 0.0 ? m_dFrameMsPerLayer : loadPerLayer;
    return framePerLayer * loaded > loadPerLayer * (expected - loaded);
}

void glWidgetContainer::errorAddingGCode(const QString &text)
{
    m_pGCode->stop();
    m_pGCode->layerAdded();
    // Reported here as the failure it is; the loader's end adds nothing.
    m_bRendering = false;
    m_pLayerTimer->stop();
    m_iPendingLayer = -1;
    clearToolpaths();
    QMessageBox::warning(nullptr, tr("Warning"), text, QMessageBox::Ok);
    emit SetProgress(100);
    emit SetStatusMessage(text);
    emit StopRenderingLayer(false);
}

void glWidgetContainer::setProgress(int progress)
{
    emit SetProgress(progress);
}

void glWidgetContainer::setStatusMessage(QString mes)
{
    emit SetStatusMessage(mes);
}

void glWidgetContainer::renderingLayerDone()
{
    // A load stopped or replaced meanwhile has been reported already.
    if (!m_bRendering || m_pGCode->isRunning())
        return;
    m_bRendering = false;
    m_pLayerTimer->stop();
    const bool ok = m_pGCode->loadResult() == CGCode::LoadSucceeded;
    emit SetProgress(100);
    if (ok) {
        const int last = m_pGLWidget->getLayerMesh()->getLayerCount() - 1;
        if (last >= 0)
            m_pGLWidget->setCurLayer(last, false);
        m_iPendingLayer = -1;
        emit SetStatusMessage(tr("Rendering layers done."));
    } else {
        m_iPendingLayer = -1;
        m_pGLWidget->updateGL();
        emit SetStatusMessage(tr("Rendering layers failed."));
        // Gone while it was read.
        if (!QFileInfo::exists(m_pGCode->getGCodePath()))
            reportMissingGCode();
    }
    emit StopRenderingLayer(ok);
}
