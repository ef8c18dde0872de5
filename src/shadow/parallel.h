// Work split over the machine's cores: one set of worker threads, started on first use and
// kept for the run, that share out the numbered chunks of one job at a time.
#pragma once

#include <functional>

// std::thread::hardware_concurrency, at least 1.
int hardwareThreads();

// Runs work(0) .. work(chunks - 1), each exactly once, on at most threads threads (threads < 1
// means hardwareThreads()), the calling thread among them, and returns once every chunk has
// finished; what the chunks wrote is then visible to the caller. Chunks run in no set order
// and may run side by side, so each must write only what is its own. A worker that is asleep
// when the job starts may never join it: the caller alone can run every chunk, so a job never
// waits for a thread to wake. Calls from several threads are served one job at a time; a chunk
// must not call runChunks itself.
void runChunks(int chunks, int threads, const std::function<void(int)>& work);
