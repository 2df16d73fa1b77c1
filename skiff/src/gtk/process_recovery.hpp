#pragma once

// What a window does when the engine's web process of its page ends (killed, crashed, or over
// its memory limit): it loads the page again, a few times a minute at most; beyond that it shows
// a plain local page saying so, from which a reload of the page starts over.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// A sliding window of reloads: at most `limit` within any `period`.
class ReloadBudget {
  public:
    using Clock = std::chrono::steady_clock;

    ReloadBudget(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

    // Whether a reload at `now` is within the budget; one that is counts against it.
    bool take(Clock::time_point now);

  private:
    std::size_t limit_;
    Clock::duration period_;
    std::deque<Clock::time_point> taken_;
};

// The page shown in place of `page_url` once the budget is spent. Plain HTML of its own, no
// script, no resource to fetch.
std::string process_ended_page(std::string_view page_url);

// Loads `page_url` again in `view` when `budget` allows, else shows process_ended_page under the
// page's own address, so that the page's reload (the tray's refresh) loads the page itself.
void recover_page(WebKitWebView* view, const std::string& page_url, ReloadBudget& budget);

} // namespace skiff::gtk
