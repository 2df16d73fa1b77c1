#include "gtk/loop_tasks.hpp"

#include <glib.h>
#include <memory>

namespace skiff::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
}

} // namespace

void post_to_loop(std::function<void()> task) {
    // Attaching a source to the default context wakes it, whichever thread does it.
    auto owned = std::make_unique<Task>(std::move(task));
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), free_task);
}

void run_on_loop(std::function<void()> task) {
    if (g_main_context_is_owner(g_main_context_default()))
        task();
    else
        post_to_loop(std::move(task));
}

} // namespace skiff::gtk
