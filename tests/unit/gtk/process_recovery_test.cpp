#include "gtk/process_recovery.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

using std::chrono::seconds;

TEST(ReloadBudget, AllowsAFewReloadsInAnyMinute) {
    ReloadBudget budget(3, std::chrono::minutes(1));
    const auto start = ReloadBudget::Clock::time_point{} + std::chrono::hours(1);
    struct Step {
        seconds at;
        bool allowed;
    };
    const Step steps[] = {
        {seconds(0), true},   {seconds(10), true},
        {seconds(20), true},  {seconds(30), false}, // a fourth within the minute
        {seconds(59), false},                       // the first still counts
        {seconds(60), true},                        // the first has left the window
        {seconds(61), false}, // the 10 s and 20 s ones and the last still count
        {seconds(80), true},
    };
    for (const auto& step : steps)
        EXPECT_EQ(budget.take(start + step.at), step.allowed) << step.at.count() << " s";
}

TEST(ProcessEndedPage, ShowsTheAddressAsText) {
    const auto page = process_ended_page("https://x.example/a?b=<script>&c=\"");
    EXPECT_NE(page.find("https://x.example/a?b=&lt;script&gt;&amp;c=&quot;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

} // namespace
} // namespace skiff::gtk
