#include "parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "experiment/runner.h"

namespace rechtecke {

void RunInParallel(const TExperiment& experiment, const std::vector<bool>& todo, int jobs,
                   const std::function<void(TRunResult&&)>& done,
                   const std::function<void()>& tick) {
  const auto total = static_cast<std::size_t>(std::count(todo.begin(), todo.end(), true));
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), total);
  // Results wait here until every earlier run is handed on, so that `done`
  // sees them in run order. A run that takes long holds the others back:
  // past this many waiting, no thread starts another run until it ends.
  const std::size_t maxWaiting = 64 * std::max<std::size_t>(count, 1);
  const auto nextToDo = [&todo](std::size_t place) {
    while (place < todo.size() && !todo[place]) ++place;
    return place;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = nextToDo(0);  // the next place to run
  std::size_t handOn = next;       // the next place to hand on
  std::map<std::size_t, TRunResult> waiting;
  std::size_t finished = 0;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> workers;
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        TRunner runner(experiment);
        for (;;) {
          std::size_t place = 0;
          {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return waiting.size() < maxWaiting || next >= todo.size(); });
            if (next >= todo.size()) return;
            place = next;
            next = nextToDo(next + 1);
          }
          try {
            TRunResult result = runner.Run(experiment.ShardRun(static_cast<std::int64_t>(place)));
            const std::lock_guard lock(mutex);
            waiting.emplace(place, std::move(result));
            for (auto first = waiting.begin(); first != waiting.end() && first->first == handOn;
                 first = waiting.begin()) {
              done(std::move(first->second));
              waiting.erase(first);
              handOn = nextToDo(handOn + 1);
              ++finished;
            }
          } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next = todo.size();
            finished = total;
          }
          changed.notify_all();
        }
      });
    }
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
