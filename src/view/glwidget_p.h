#pragma once

// Helpers GLWidget's sources share: a mesh's renderer and its re-upload, and
// passes over large meshes split across a few threads.

#include "mesh.h"
#include "vborender.h"

#include <QThread>
#include <QVector>

#include <glm/glm.hpp>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace GLWidgetPrivate {

inline float *floats(QVector<glm::vec3> *v)
{
    return v->isEmpty() ? nullptr : &v->data()->x;
}

// Makes a mesh's renderer on first use; the mesh owns it from then on.
inline vboRender *rendererOf(mesh *m)
{
    if (!m->getVBO() && m->getVertexCount() > 0)
        m->setVBO(new vboRender(floats(m->getTransformedVertexes()), m->getVertexCount(),
                                floats(m->getNormals())));
    return m->getVBO();
}

// Re-uploads a mesh's renderer from its current arrays; false when it has
// none or the driver keeps no buffers.
inline bool reupload(mesh *m)
{
    vboRender *r = m ? m->getVBO() : nullptr;
    if (!r)
        return true;
    return r->updateArray(floats(m->getTransformedVertexes()), floats(m->getNormals()), nullptr,
                          m->getVertexCount());
}

// Runs work(begin, end) over [0, count) in a few slices side by side (at
// least `grain` items each), this thread taking one; returns when all are
// done. For memory-bound passes over large meshes (the split's copying, the
// overhang marks), which one core does not keep up with.
inline void inSlices(int count, int grain, const std::function<void(int, int)> &work)
{
    const int slices
        = std::max(1, std::min({ count / std::max(1, grain), QThread::idealThreadCount(), 4 }));
    std::vector<std::thread> helpers;
    for (int k = 1; k < slices; ++k)
        helpers.emplace_back(work, int(qint64(count) * k / slices),
                             int(qint64(count) * (k + 1) / slices));
    work(0, int(qint64(count) / slices));
    for (std::thread &t : helpers)
        t.join();
}

} // namespace GLWidgetPrivate
