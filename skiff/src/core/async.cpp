#include "skiff/async.hpp"

#include "thread_name.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace skiff {
namespace {

// Workers start on first use and live as long as the process; a task that blocks (a dialog
// awaiting its answer) holds one worker, so the pool grows when every worker is busy.
class WorkerPool {
  public:
    void spawn(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(task));
        if (idle_ == 0)
            start_worker();
        else
            ready_.notify_one();
    }

  private:
    void start_worker() {
        auto number = ++started_;
        std::thread([this, number] { work(number); }).detach();
    }

    void work(unsigned number) {
        detail::set_thread_name("skiff-worker-" + std::to_string(number));
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            auto task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    unsigned idle_ = 0;
    unsigned started_ = 0;
};

WorkerPool& pool() {
    // Never destroyed: detached workers may still wait on it while the process exits.
    static auto* instance = std::make_unique<WorkerPool>().release();
    return *instance;
}

} // namespace

TaskHandle spawn_async_task(std::function<void()> task) {
    pool().spawn(std::move(task));
    return {};
}

} // namespace skiff
