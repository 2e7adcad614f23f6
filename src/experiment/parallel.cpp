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

void RunInParallel(const TExperiment& experiment, const std::vector<std::int64_t>& pending,
                   int jobs, const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick) {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> workers;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), pending.size());
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        TRunner runner(experiment);
        for (std::size_t i = next++; i < pending.size(); i = next++) {
          try {
            TRunResult result = runner.Run(pending[i]);
            const std::lock_guard lock(mutex);
            done(std::move(result));
            ++finished;
          } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next = pending.size();
            finished = pending.size();
          }
          changed.notify_all();
        }
      });
    }
    std::unique_lock lock(mutex);
    while (finished < pending.size()) {
      changed.wait_for(lock, std::chrono::milliseconds(250));
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace rechtecke
