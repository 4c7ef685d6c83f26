#include "clayerbuilder.h"

#include <QThread>

#include <algorithm>
#include <system_error>

CLayerBuilder::CLayerBuilder(CLayerMesh *mesh, const CLayerMesh::Palette &palette, int threads)
    : m_mesh(mesh), m_palette(palette)
{
    try {
        for (int i = 0; i < std::max(1, threads); ++i)
            m_threads.emplace_back(&CLayerBuilder::work, this);
    } catch (const std::system_error &) {
        // Fewer workers, or none: add() then writes each layer itself.
    }
}

CLayerBuilder::~CLayerBuilder()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_jobs.erase(m_jobs.begin() + std::ptrdiff_t(m_next), m_jobs.end());
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int CLayerBuilder::threadCount()
{
    return std::clamp(QThread::idealThreadCount() - 2, 1, 3);
}

void CLayerBuilder::write(Job &job)
{
    for (Piece &p : job.pieces)
        p.segments = m_mesh->writeLayer(p.layer, p.first, p.segments, m_palette);
}

void CLayerBuilder::add(std::vector<Piece> pieces)
{
    Job job;
    job.pieces = std::move(pieces);
    if (m_threads.empty()) {
        write(job);
        job.done = true;
        std::lock_guard<std::mutex> lock(m_lock);
        m_jobs.push_back(std::move(job));
        ++m_next;
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_done.wait(lock, [this] { return m_jobs.size() - m_next < size_t(kMaxWaiting); });
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

std::vector<CLayerBuilder::Written> CLayerBuilder::takeWritten(bool all)
{
    std::vector<Written> written;
    std::unique_lock<std::mutex> lock(m_lock);
    if (all)
        m_done.wait(lock, [this] {
            return std::all_of(m_jobs.begin(), m_jobs.end(), [](const Job &j) { return j.done; });
        });
    // The paths of the written layers are freed here, on the reading thread,
    // whose next layers take their memory again at once.
    std::deque<Job> finished;
    while (!m_jobs.empty() && m_jobs.front().done) {
        for (const Piece &p : m_jobs.front().pieces)
            written.push_back({ p.layer.number, p.segments });
        finished.push_back(std::move(m_jobs.front()));
        m_jobs.pop_front();
        --m_next;
    }
    lock.unlock();
    return written;
}

void CLayerBuilder::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_next < m_jobs.size(); });
        if (m_next >= m_jobs.size())
            return; // the end, nothing left to start
        // Elements of a deque stay where they are while others come and go
        // at its ends.
        Job &job = m_jobs[m_next++];
        m_done.notify_all();
        lock.unlock();
        write(job);
        lock.lock();
        job.done = true;
        m_done.notify_all();
    }
}
