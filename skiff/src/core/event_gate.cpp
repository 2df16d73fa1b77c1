#include "app_state.hpp"

namespace skiff::detail {

void EventGate::deliver(std::function<void()> event) {
    if (closed_)
        return;
    if (holds_ > 0 || !deferred_.empty()) {
        deferred_.push_back(std::move(event));
        return;
    }
    event();
}

void EventGate::hold() {
    ++holds_;
}

void EventGate::release() {
    if (--holds_ > 0 || deferred_.empty())
        return;
    // The held-back events run from the loop, after whatever released the gate has returned.
    post_([this] { drain(); });
}

void EventGate::close() {
    closed_ = true;
    deferred_.clear();
}

void EventGate::drain() {
    while (!closed_ && holds_ == 0 && !deferred_.empty()) {
        auto event = std::move(deferred_.front());
        deferred_.pop_front();
        event();
    }
}

} // namespace skiff::detail
