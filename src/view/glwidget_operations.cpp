#include "glwidget.h"

#include "cscenepositions.h"
#include "csplitthread.h"
#include "csupportobject.h"
#include "glwidget_p.h"
#include "mesh.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "printableobject.h"
#include "profile.h"
#include "progressdialog.h"
#include "scene.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <thread>

using namespace GLWidgetPrivate;

namespace {

// The name of copy i: "." becomes "_i." everywhere, so /data/my.models/part.stl
// gives /data/my_1.models/part_1.stl.
QString copyName(QString name, int i)
{
    return name.replace(QLatin1String("."), QStringLiteral("_%1.").arg(i));
}

// Puts the first `used` vertices of the mesh (initial, placed and normals) in
// the order the split wrote them: `regrouped` holds the initial vertices in
// that order, `order` the source triangle of each written triangle. The
// regrouped array is used up as scratch space.
void regroupMesh(mesh *m, int used, QVector<glm::vec3> &regrouped, const QVector<int> &order)
{
    QVector<glm::vec3> &initial = *m->getInitVertexes();
    QVector<glm::vec3> &placed = *m->getTransformedVertexes();
    QVector<glm::vec3> &normals = *m->getNormals();
    const bool whole = initial.size() == used && placed.size() == used && normals.size() == used;
    auto gather = [&](QVector<glm::vec3> &array, QVector<glm::vec3> &scratch) {
        const glm::vec3 *from = array.constData();
        glm::vec3 *to = scratch.data();
        const int *source = order.constData();
        inSlices(used / 3, 4096, [=](int first, int end) {
            for (int t = first; t < end; ++t) {
                const glm::vec3 *f = from + 3 * size_t(source[t]);
                to[3 * t] = f[0];
                to[3 * t + 1] = f[1];
                to[3 * t + 2] = f[2];
            }
        });
        if (whole)
            array.swap(scratch);
        else
            std::copy(scratch.constBegin(), scratch.constBegin() + used, array.begin());
    };
    if (whole)
        initial.swap(regrouped);
    else
        std::copy(regrouped.constBegin(), regrouped.constBegin() + used, initial.begin());
    gather(placed, regrouped);
    gather(normals, regrouped);
}

} // namespace

// ---- model operations the manipulators ask for --------------------------

void GLWidget::rotateModel(int val, char axis)
{
    if (!m_selected)
        return;
    qDebug() << Q_FUNC_INFO << "rotation angle of" << axis << val;
    emit ChangeModel(changeRotate, float(val), 0.0f, 0.0f, axis);
    m_selected->setRotation(float(val), axis, true);
    updateGL();
    if (sender() == m_rotater)
        emit Rotation(val, axis);
}

void GLWidget::scaleModel(double val, char axis)
{
    if (!m_selected)
        return;
    qDebug() << Q_FUNC_INFO << "Model was scaled on" << axis << val;
    emit ChangeModel(changeScale, float(val), 0.0f, 0.0f, axis);
    const bool uniform = axis == 'a' || axis == 'A';
    m_selected->setScale(float(val), axis, uniform, true);
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    makeCurrent();
    m_scaler->setObjectCenterPos(centre);
    m_selected->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    m_selected->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
    updateGL();
    if (sender() == m_scaler)
        emit Scale(val, val, val);
}

// The scale box around the selected object as it now stands.
void GLWidget::refreshScaler()
{
    if (!m_selected)
        return;
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    makeCurrent();
    m_scaler->setObjectCenterPos(centre);
    m_selected->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    m_selected->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
}

// The placement pass, then new buffers for every object: for a change of the
// selected object's shape as well as of the places the pass moved.
void GLWidget::pushFreeAndUploadAll()
{
    if (m_scene)
        m_scene->pushFree(false);
    updateAllObject();
}

// The placement pass, then new buffers for every object it moved (the view
// only re-uploads the selected object by itself).
void GLWidget::pushFreeAndRefresh()
{
    if (!m_scene)
        return;
    QVector<glm::vec2> before;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        float x = 0, y = 0;
        m_scene->getObjectByInd(i)->getPosition(&x, &y);
        before.append(glm::vec2(x, y));
    }
    m_scene->pushFree(false);
    makeCurrent();
    for (int i = 0; i < before.size() && i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        float x = 0, y = 0;
        obj->getPosition(&x, &y);
        if (glm::vec2(x, y) == before.at(i))
            continue;
        for (int k = 0; k < obj->getMeshCount(); ++k) {
            if (!reupload(obj->getMeshByInd(k)))
                break;
        }
        for (int k = 0; k < obj->getSupportCount(); ++k)
            reupload(obj->getSupportObjByInd(k)->getMesh());
    }
}

void GLWidget::layFlat()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "lay flat";
    float x = 0, y = 0, z = 0;
    obj->layFlat(false, &x, &y, &z);
    emit ChangeModel(changeLayFlat, x, y, z, 0);
    if (obj)
        obj->layFlat(true, &x, &y, &z);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::resetRotation()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "reset rotation";
    emit ChangeModel(changeResetRotate, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setRotation(0.0f, 0.0f, 0.0f, true);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::translateModel(double val, char axis)
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "Model was translated on" << axis << val;
    emit ChangeModel(changeMove, float(val), 0.0f, 0.0f, axis);
    if (!obj)
        return;
    float x = 0, y = 0;
    obj->getPosition(&x, &y);
    if (axis == 'x' || axis == 'X')
        obj->setPosition(float(val), y, true);
    else if (axis == 'y' || axis == 'Y')
        obj->setPosition(x, float(val), true);
    updateGL();
}

void GLWidget::resetTranslation()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "Reset Translation";
    emit ChangeModel(changeResetMove, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setPosition(0.0f, 0.0f, true);
    // The push may move other objects too: they need their buffers again.
    pushFreeAndRefresh();
    updateGL();
}

void GLWidget::resetScale()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "reset scale";
    emit ChangeModel(changeResetScale, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setScale(1.0f, 1.0f, 1.0f, true);
    refreshScaler();
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::toMax()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "scale to the platform";
    emit ChangeModel(changeScaleToMax, 0.0f, 0.0f, 0.0f, 0);
    if (!obj)
        return;
    const glm::vec3 machine = m_camera.machineSize();
    float size[3] = { machine.x, machine.y, machine.z };
    obj->scaleUpTo(size);
    refreshScaler();
    float s = 1.0f;
    obj->getScale(&s, nullptr, nullptr);
    emit Scale(s, s, s);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::multiplyModel(int count)
{
    ++m_uCloneCounter;
    QPointer<printableObject> source = m_selected;
    if (source && m_scene) {
        qDebug() << Q_FUNC_INFO << "Multiply model" << count;
        const QString name = source->getFileName();
        for (int i = 1; i <= count && source; ++i) {
            emit PrepareAddingObgect();
            const CScenePositions before = CScenePositions::capture(m_scene);
            printableObject *copy = m_scene->createNewObject(QString());
            copy->copyObject(source, -1, -1);
            if (source->getMeshCount() > 1) {
                // copyObject brings the last mesh only: a model merged for
                // dual extrusion keeps all of its parts.
                while (copy->getMeshCount() > 0)
                    copy->deleteLastMesh();
                copy->addMesh(source, false);
            }
            copy->setFileName(copyName(name, i));
            m_scene->appendNewObject(copy, false);
            if (!checkPlatform(copy)) {
                // Placing it centred the arrangement anew: the objects go
                // back to where they stood without it.
                removeFromScene(copy);
                before.restore(m_scene);
                break;
            }
            copy->setCopiedFromID(source->getID());
            emit ChangeObjectCount(changeMultiply, m_uCloneCounter, copy);
        }
    }
    updateAllObject();
}

void GLWidget::splitModel()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj || !m_scene)
        return;
    mesh *first = obj->getMeshByInd(0);
    if (!first)
        return;
    // The parts are copied from the object's last mesh: a model of several
    // meshes (merged for dual extrusion) would mix them up.
    if (obj->getMeshCount() > 1) {
        qDebug() << Q_FUNC_INFO << "a model merged for dual extrusion is not split";
        return;
    }
    int used = std::min(first->getVertexCount(), first->getInitVertexes()->size());
    used -= used % 3;
    if (used < 6)
        return;
    qDebug() << Q_FUNC_INFO << "Splitting the model into parts";

    // The worker reads its own share of the vertices (a later change of the
    // mesh copies them away from it) and writes into arrays only it touches;
    // they all live until it has ended.
    struct Job
    {
        QVector<glm::vec3> input;
        QVector<glm::vec3> regrouped;
        QVector<int> boundaries;
        QVector<int> order;
    };
    auto job = std::make_unique<Job>();
    const QVector<glm::vec3> &initial = *first->getInitVertexes();
    job->input = used == initial.size() ? initial : initial.mid(0, used);

    int result = QDialog::Rejected;
    bool complete = false;
    {
        CSplitThread thread(&job->input, &job->regrouped, &job->boundaries);
        thread.setTriangleOrder(&job->order);
        CProgressDialog dialog(m_profile && m_profile->isUsingStyle(), nullptr);
        connect(&thread, &CSplitThread::progress, &dialog, &CProgressDialog::setValue);
        connect(&thread, &CSplitThread::setText, &dialog, &CProgressDialog::setLabelText);
        connect(&dialog, &CProgressDialog::CancelRequested, &thread, &CSplitThread::stop,
                Qt::DirectConnection);
        dialog.setWorker(&thread);
        dialog.setLabelText(tr("Splitting the model into parts..."));
        thread.start();
        dialog.setWindowTitle(tr("Please Wait"));
        // The model does not change while the worker runs: the view is drawn
        // again once, with the parts, rather than each time the dialog uncovers it.
        m_bHoldFrames = true;
        result = dialog.exec();
        m_bHoldFrames = false;
        update();
        if (result != QDialog::Accepted)
            thread.stop();
        disconnect(&thread, nullptr, &dialog, nullptr);
        // Accepted at 100 while the worker may still be finishing: nothing it
        // wrote is read before it has ended.
        thread.wait();
        complete = !thread.wasStopped() && !thread.hasFailed();
    }
    // The dialog's event loop ran meanwhile: the object must still be the one split.
    auto inUse = [](const mesh *m) {
        const int n = std::min(m->getVertexCount(), m->getInitVertexes()->size());
        return n - n % 3;
    };
    if (result != QDialog::Accepted || !complete || job->boundaries.size() < 3 || !obj
        || m_scene->indexOfObject(obj) < 0 || obj->getMeshCount() != 1
        || obj->getMeshByInd(0) != first || inUse(first) != used
        || job->order.size() != used / 3)
        return;

    const QVector<int> boundaries = job->boundaries;
    emit PrepareAddingObgect();
    if (!obj || m_scene->indexOfObject(obj) < 0)
        return;
    QVector<printableObject *> parts { obj };
    job->input = QVector<glm::vec3>(); // the mesh's vertices are no longer shared
    regroupMesh(first, used, job->regrouped, job->order);
    // The worker's arrays (tens of MB for a large model) go back to the system
    // beside the copying below.
    std::thread freeing([spent = std::move(job)]() mutable { spent.reset(); });
    first->setVetexCount(boundaries.at(1));
    // The object now shows its first part: bounds, size and centre are that part's.
    obj->fitBoundsToVertices();
    for (int k = 1; k + 1 < boundaries.size(); ++k)
        parts.append(m_scene->createNewObject(QString()));
    // Each part fills only itself and reads the object split, which nothing
    // changes meanwhile.
    printableObject *source = obj;
    printableObject *const *made = parts.constData();
    inSlices(parts.size() - 1, 2, [made, &boundaries, source](int first, int end) {
        for (int k = first + 1; k <= end; ++k) {
            made[k]->copyObject(source, boundaries.at(k), boundaries.at(k + 1));
            made[k]->fitBoundsToVertices(false); // laid out when placed
        }
    });
    m_scene->appendNewObjects(parts.mid(1));
    freeing.join();

    m_selected = nullptr;
    m_hovered = nullptr;
    // New buffers for the object split (the parts make theirs when drawn, at
    // the repaint this asks for).
    updateAllObject();
    update();
    emit ChangeModelIndex(-1);
    emit SplitModel(parts, boundaries);
}

void GLWidget::mergeModel()
{
    QPointer<printableObject> obj = m_selected;
    QPointer<printableObject> target = m_previousSelected;
    if (!m_scene || !obj || !target || obj == target || m_scene->indexOfObject(obj) < 0
        || m_scene->indexOfObject(target) < 0)
        return;
    qDebug() << Q_FUNC_INFO << "Dual extrusion merge";
    emit ChangeModel(changeDualMerge, 0.0f, 0.0f, 0.0f, 0);
    if (obj && target && m_scene->indexOfObject(obj) >= 0 && m_scene->indexOfObject(target) >= 0)
        m_scene->merge(target, obj);
    removeFromScene(obj);
    m_selected = nullptr;
    m_hovered = nullptr;
    // The target was laid out again with its new meshes: its old ones moved.
    updateAllObject();
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}

void GLWidget::deleteModel()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj || !m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "Delete model";
    emit ChangeModel(changeDelete, 0.0f, 0.0f, 0.0f, 0);
    removeFromScene(obj);
    m_selected = nullptr;
    m_hovered = nullptr;
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}

void GLWidget::clearPlatform()
{
    if (!m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "Clear platform";
    emit ChangeModel(changeClearPlatform, 0.0f, 0.0f, 0.0f, 0);
    for (int i = 0; i < m_scene->getObjectCount(); ++i)
        releaseObject(m_scene->getObjectByInd(i));
    m_scene->removeAllObjects();
    m_selected = nullptr;
    m_hovered = nullptr;
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}
