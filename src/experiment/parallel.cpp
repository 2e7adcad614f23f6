#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "runner.h"

namespace rechtecke {

void RunInParallel(const TExperiment& experiment, const std::vector<bool>& todo, int jobs,
                   const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick) {
  const auto total = static_cast<std::size_t>(std::count(todo.begin(), todo.end(), true));
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};  // the next place in the shard to look at
  std::size_t finished = 0;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> workers;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), total);
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        TRunner runner(experiment);
        for (std::size_t place = next++; place < todo.size(); place = next++) {
          if (!todo[place]) continue;
          try {
            TRunResult result = runner.Run(experiment.ShardRun(static_cast<std::int64_t>(place)));
            const std::lock_guard lock(mutex);
            done(std::move(result));
            ++finished;
          } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            // Moving the counter to the end keeps the other workers from starting new runs, and
            // the full count ends the waiting loop.
            next = todo.size();
            finished = total;
          }
          changed.notify_all();
        }
      });
    }
    // Declared after the workers, so it is released before they are joined; otherwise a worker
    // waiting for the mutex would never end.
    std::unique_lock lock(mutex);
    while (finished < total) {
      changed.wait_for(lock, std::chrono::milliseconds(250));
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace rechtecke
