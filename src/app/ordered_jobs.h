#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace coil {

// Runs work(0) .. work(count - 1) on `threads` threads and hands each result to emit(i, result)
// on the calling thread, in the order of i, as soon as it and all before it are done: the same
// calls to emit as one thread would make. Workers run at most a few items ahead of emit, so
// memory stays bounded however long the run. An exception thrown by work reaches the caller.
template <class Result>
void RunInOrder(int count, int threads, const std::function<Result(int)>& work,
                const std::function<void(int, Result&)>& emit) {
  if (threads <= 1) {
    for (int i = 0; i < count; ++i) {
      Result result = work(i);
      emit(i, result);
    }
    return;
  }
  const int window = threads * 4;  // items taken but not yet emitted
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, Result> done;
  std::exception_ptr failure;
  int next = 0;     // the next item a worker takes
  int emitted = 0;  // items handed to emit
  bool stop = false;

  auto worker = [&] {
    for (;;) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stop || next >= count || next - emitted < window; });
      if (stop || next >= count) return;
      const int i = next++;
      lock.unlock();
      try {
        Result result = work(i);
        lock.lock();
        done.emplace(i, std::move(result));
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);

  for (int i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return failure || done.contains(i); });
    if (failure) break;
    Result result = std::move(done.at(i));
    done.erase(i);
    lock.unlock();
    emit(i, result);
    lock.lock();
    emitted = i + 1;
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  pool.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

}  // namespace coil
