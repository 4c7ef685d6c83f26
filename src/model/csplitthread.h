#pragma once

#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <glm/glm.hpp>

// Splits a triangle list into the parts that are connected through shared
// vertices (exact coordinates) and writes the triangles out part by part.
// Parts come in the order of their lowest-numbered triangle; within a part the
// triangles are in breadth-first order from that triangle, neighbours in
// increasing index order.
//
// The three vectors belong to the caller and must not be touched while the
// thread runs. The output is resized to the input's length; the part starts
// receive the vertex index of each part followed by the total written.
class CSplitThread : public QThread
{
    Q_OBJECT
public:
    CSplitThread(QVector<glm::vec3> *input, QVector<glm::vec3> *output, QVector<int> *partStarts);
    // Stops and joins a running split: the thread is never destroyed while running.
    ~CSplitThread() override;

    // Optional, set before start(): receives for each written triangle the
    // index it had in the input, so that arrays kept beside the vertices
    // (placed vertices, normals) can be put in the same order.
    void setTriangleOrder(QVector<int> *order) { m_pOrder = order; }

    void stop();
    // True when the last run ended early because stop() was called.
    bool wasStopped() const { return m_bStopped.load(); }
    // True when the last run could not get the memory it needed; the part
    // starts then hold only 0 and the model stays whole.
    bool hasFailed() const { return m_bFailed.load(); }
    // True when triangles a and b share a vertex (exact equality).
    bool checkFacet(int a, int b) const;

signals:
    void progress(int value);
    void setText(QString text);
    // Emitted from the worker when a run ends early on request; the results are incomplete.
    void splitStopped();

protected:
    void run() override;

private:
    void split();
    bool weldVertices(int triangles, std::vector<int> &ids, int &uniqueCount);
    void emitProgress(int value);

    QVector<glm::vec3> *m_pInput;
    QVector<glm::vec3> *m_pOutput;
    QVector<int> *m_pPartStarts;
    QVector<int> *m_pOrder = nullptr;
    std::atomic<bool> m_bStop { false };
    std::atomic<bool> m_bStopped { false };
    std::atomic<bool> m_bFailed { false };
    int m_iLastProgress = 0;
};
