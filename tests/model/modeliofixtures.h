#pragma once

// Small helpers shared by the model file, loader and scene tests.

#include "mesh.h"
#include "meshfixtures.h"
#include "printableobject.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace ModelIo {

// Fills obj's last mesh with the triangles and finishes it as a loader does.
inline void fill(printableObject *obj, const TestSupport::Triangles &t)
{
    mesh *m = obj->getLastMesh();
    const int faces = int(t.size() / 9);
    m->prepareFaceCount(faces);
    std::vector<float> v(t);
    for (int f = 0; f < faces; ++f)
        m->addFace(v.data() + 9 * f);
    obj->postProcessAfterLoad();
}

inline printableObject *makeObject(const TestSupport::Triangles &t,
                                   const QString &name = QStringLiteral("/models/test.stl"))
{
    auto *obj = new printableObject(name);
    fill(obj, t);
    return obj;
}

// Collects the debug log while it lives (any thread).
class LogCapture
{
public:
    LogCapture()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        for (const QString &l : lines()) {
            if (l.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (LogCapture *self = s_self) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << msg;
        }
    }
    static inline LogCapture *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace ModelIo
