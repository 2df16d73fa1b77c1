#include "gtk/process_recovery.hpp"

#include "gtk/glib_ptr.hpp"

namespace skiff::gtk {

bool ReloadBudget::take(Clock::time_point now) {
    while (!taken_.empty() && now - taken_.front() >= period_)
        taken_.pop_front();
    if (taken_.size() >= limit_)
        return false;
    taken_.push_back(now);
    return true;
}

std::string process_ended_page(std::string_view page_url) {
    GCharPtr escaped(g_markup_escape_text(page_url.data(), static_cast<gssize>(page_url.size())));
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面已停止</title>"
        "<style>body{font-family:sans-serif;margin:3em;color:#222;background:#fff}"
        "p.address{color:#666;word-break:break-all}</style></head><body>"
        "<h1>页面已停止</h1>"
        "<p>页面多次意外停止，已不再自动重新载入。请使用托盘菜单的「刷新」重试。</p>"
        "<p class=\"address\">";
    html += escaped.get();
    html += "</p></body></html>";
    return html;
}

void recover_page(WebKitWebView* view, const std::string& page_url, ReloadBudget& budget) {
    if (budget.take(ReloadBudget::Clock::now())) {
        webkit_web_view_load_uri(view, page_url.c_str());
        return;
    }
    // Under the page's own address as its base too: a reload asks for that address, where with
    // no base it would load an empty page.
    webkit_web_view_load_alternate_html(view, process_ended_page(page_url).c_str(),
                                        page_url.c_str(), page_url.c_str());
}

} // namespace skiff::gtk
