#pragma once

#include "clayermesh.h"
#include "gcodelayer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes parsed layers into the all-layers toolpath mesh on a few worker
// threads while the loader goes on reading, and gives them back in file
// order once written. Each layer has its own range of segments, so the
// workers never write the same place; the mesh's arrays must keep their size
// until the builder is gone. Used by one thread (the loader).
class CLayerBuilder
{
public:
    struct Written
    {
        int number = 0;
        int segments = 0;
    };

    // Batches queued and not yet started before add() waits: the parsed
    // paths waiting for a worker are all the memory the builder holds.
    static constexpr int kMaxWaiting = 8;

    CLayerBuilder(CLayerMesh *mesh, const CLayerMesh::Palette &palette, int threads);
    // Drops the layers not yet started and joins the workers.
    ~CLayerBuilder();
    CLayerBuilder(const CLayerBuilder &) = delete;
    CLayerBuilder &operator=(const CLayerBuilder &) = delete;

    // Worker threads for this machine: a few, leaving the reader and the
    // main thread their cores.
    static int threadCount();

    // A layer to be written from segment `first` on, at most `segments`.
    struct Piece
    {
        GCodeLayer layer;
        int first = 0;
        int segments = 0;
    };
    // Queues layers to be written by one worker: a handful at a time, as
    // waking a worker for every small layer costs more than writing it.
    void add(std::vector<Piece> pieces);
    // The layers written since the last call, in the order they were added;
    // with `all`, after waiting for every queued one.
    std::vector<Written> takeWritten(bool all);

private:
    struct Job
    {
        std::vector<Piece> pieces;
        bool done = false;
    };
    void write(Job &job);
    void work();

    CLayerMesh *m_mesh;
    const CLayerMesh::Palette m_palette;
    std::mutex m_lock;
    std::condition_variable m_wake; // a job came, or the end
    std::condition_variable m_done; // a job started or finished
    // In file order, from the oldest not yet taken back; m_next is the first
    // not yet started.
    std::deque<Job> m_jobs;
    size_t m_next = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};
