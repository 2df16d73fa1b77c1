#pragma once

// The bytes that the calls of each web page hold while they wait for their reply, against one
// limit per page. Header-only: the web-process extension is built without the backend.

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace skiff::gtk::bridge {

class WaitingBudget {
  public:
    explicit WaitingBudget(std::uint64_t limit) : limit_(limit) {}

    // Charges `bytes` to `page`; false, with nothing charged, when that would pass the limit.
    bool take(std::uint64_t page, std::uint64_t bytes) {
        const std::uint64_t held = waiting(page);
        if (bytes > limit_ || held > limit_ - bytes)
            return false;
        waiting_[page] = held + bytes;
        return true;
    }

    void give_back(std::uint64_t page, std::uint64_t bytes) {
        auto found = waiting_.find(page);
        if (found == waiting_.end())
            return;
        found->second -= std::min(found->second, bytes);
        if (found->second == 0)
            waiting_.erase(found);
    }

    std::uint64_t waiting(std::uint64_t page) const {
        auto found = waiting_.find(page);
        return found == waiting_.end() ? 0 : found->second;
    }

    std::uint64_t limit() const { return limit_; }
    void set_limit(std::uint64_t limit) { limit_ = limit; }

  private:
    std::uint64_t limit_;
    std::unordered_map<std::uint64_t, std::uint64_t> waiting_;
};

} // namespace skiff::gtk::bridge
