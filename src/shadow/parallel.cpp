// A small pool of worker threads that take the chunks of one job at a time from a shared counter.
#include "shadow/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// How long a worker that found no chunk left keeps looking for the next job before it sleeps.
// A light's silhouette is two jobs back to back, and waking a sleeping thread can take longer
// than a whole pass over a mesh of 10^5 polygons.
constexpr std::chrono::microseconds spinTime(200);

struct Pool
{
    // Guards the job and stopping. Chunks are claimed under it one at a time: a few per thread
    // per job, so it is never held long enough to matter.
    std::mutex lock;
    const std::function<void(int)>* work = nullptr;
    int chunks = 0;
    int next = 0;    // the first chunk nobody has claimed
    int helpers = 0; // workers 0 .. helpers - 1 may take part
    unsigned job = 0;
    bool stopping = false;

    // The job number, published after the job: what workers watch, spinning and then asleep.
    std::atomic<unsigned> started{0};
    // Chunks not yet finished; the caller returns when it reaches 0.
    std::atomic<int> unfinished{0};

    std::vector<std::thread> workers;
    std::mutex callers; // one job at a time

    ~Pool()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        started.fetch_add(1, std::memory_order_release);
        started.notify_all();
        for (std::thread& t : workers)
        {
            t.join();
        }
    }
};

// Runs chunks of job number job while any are left that this thread may take.
void takeChunks(Pool& pool, unsigned job, int worker)
{
    for (;;)
    {
        const std::function<void(int)>* work;
        int k;
        {
            const std::lock_guard<std::mutex> guard(pool.lock);
            if (pool.job != job || pool.next >= pool.chunks || worker >= pool.helpers)
            {
                return;
            }
            work = pool.work;
            k = pool.next++;
        }
        // A claimed chunk keeps the job unfinished, so its caller is still waiting and work
        // still points at a live function.
        (*work)(k);
        pool.unfinished.fetch_sub(1, std::memory_order_release);
    }
}

void serve(Pool& pool, int worker)
{
    unsigned seen = 0;
    for (;;)
    {
        unsigned now = pool.started.load(std::memory_order_acquire);
        const auto giveUp = std::chrono::steady_clock::now() + spinTime;
        while (now == seen && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::yield();
            now = pool.started.load(std::memory_order_acquire);
        }
        while (now == seen)
        {
            pool.started.wait(seen, std::memory_order_acquire);
            now = pool.started.load(std::memory_order_acquire);
        }
        seen = now;
        {
            const std::lock_guard<std::mutex> guard(pool.lock);
            if (pool.stopping)
            {
                return;
            }
        }
        takeChunks(pool, now, worker);
    }
}

Pool& thePool()
{
    // Destroyed at exit, after main: the workers are told to stop and joined.
    static Pool pool;
    return pool;
}
} // namespace

int hardwareThreads()
{
    // Asked once: the answer comes from the system, at the cost of a call into it.
    static const int count = int(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

void runChunks(int chunks, int threads, const std::function<void(int)>& work)
{
    const int count = threads >= 1 ? threads : hardwareThreads();
    if (chunks <= 0)
    {
        return;
    }
    if (count == 1 || chunks == 1)
    {
        for (int k = 0; k < chunks; k++)
        {
            work(k);
        }
        return;
    }

    Pool& pool = thePool();
    const std::lock_guard<std::mutex> oneJob(pool.callers);
    const int helpers = (count < chunks ? count : chunks) - 1;
    unsigned job;
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        while (int(pool.workers.size()) < helpers)
        {
            const int worker = int(pool.workers.size());
            pool.workers.emplace_back([&pool, worker] { serve(pool, worker); });
        }
        pool.work = &work;
        pool.chunks = chunks;
        pool.next = 0;
        pool.helpers = helpers;
        pool.unfinished.store(chunks, std::memory_order_relaxed);
        job = ++pool.job;
    }
    pool.started.store(job, std::memory_order_release);
    pool.started.notify_all();

    takeChunks(pool, job, -1);
    // What is left is running on workers that are awake: it ends soon.
    while (pool.unfinished.load(std::memory_order_acquire) != 0)
    {
        std::this_thread::yield();
    }
}
