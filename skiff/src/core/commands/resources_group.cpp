// Closing resources. A page's resources also end with its document: a new page in the window
// closes them, and its tray icons leave the tray.

#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "page_trays.hpp"

namespace skiff::detail::commands {
namespace {

class ResourcesGroup final : public CommandGroup {
  public:
    explicit ResourcesGroup(std::shared_ptr<ResourceTable> resources)
        : CommandGroup("resources",
                       {{"close", answer_with([this](const AppHandle& app, const Invocation& i) {
                             return close(*app.state(), i);
                         })}}),
          resources_(resources) {}

    void on_page_load(const WebviewWindow& window, const PageLoadInfo& info) override {
        if (info.phase != PageLoadPhase::started)
            return;
        auto app = window.app_handle();
        for (const auto& resource : resources_->take_all(window.label()))
            release_resource(*app.state(), resource);
    }

  private:
    Result<Json> close(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        SKIFF_TRY(resource, resources_->take(*rid, invocation.caller().window_label));
        release_resource(app, *resource);
        return nullptr;
    }

    std::shared_ptr<ResourceTable> resources_;
};

} // namespace

std::shared_ptr<Plugin> make_resources_group(std::shared_ptr<ResourceTable> resources) {
    return std::make_shared<ResourcesGroup>(std::move(resources));
}

} // namespace skiff::detail::commands
