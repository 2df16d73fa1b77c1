/*
 * Declares the window backend used by the headless platform, one object per window label. It keeps
 * the shared World, the event sink and its label, and finds its WindowRecord in the World by that
 * label on each call. Every operation passes through attempt, which either fails the call as the
 * test asked or logs it, before the record changes. Only the minimised flag is kept in the object
 * itself rather than in the record.
 */
#pragma once

#include "headless_platform.hpp"

namespace skiff::headless {

// A window that records every operation in the world and fails the ones the test names.
class HeadlessWindow final : public detail::WindowBackend {
  public:
    // The World must already hold a record under label; sink is stored by reference and must
    // outlive the window.
    HeadlessWindow(std::shared_ptr<World> world, detail::EventSink& sink, std::string label);

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> close() override;
    Result<void> set_focus() override;
    Result<void> maximize() override;
    Result<void> unmaximize() override;
    Result<void> minimize() override;
    Result<void> set_title(const std::string& title) override;
    Result<void> set_maximizable(bool maximizable) override;
    Result<void> set_resizable(bool resizable) override;
    Result<void> set_fullscreen(bool fullscreen) override;
    Result<void> set_outer_position(PhysicalPosition position) override;

    Result<std::string> title() override;
    Result<bool> is_visible() override;
    Result<bool> is_maximizable() override;
    Result<bool> is_maximized() override;
    Result<bool> is_minimizable() override;
    Result<bool> is_minimized() override;
    Result<bool> is_resizable() override;
    Result<bool> is_fullscreen() override;
    Result<bool> is_focused() override;
    Result<bool> is_decorated() override;
    Result<bool> is_closable() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<PhysicalPosition> outer_position() override;
    Result<PhysicalSize> outer_size() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalSize> inner_size() override;
    Result<double> scale_factor() override;

    Result<void> run_script(const std::string& script) override;
    Result<void> with_native_webview(NativeWebviewClosure& closure) override;
    Result<std::string> url() override;
    Result<void> navigate(const std::string& url) override;
    Result<void> toggle_devtools() override;

  private:
    // Looks the record up afresh on each call, so a replaced record is picked up.
    WindowRecord& record();
    // Records `operation`, or fails it when the test said so.
    Result<void> attempt(std::string_view operation);

    // The World is shared with the platform and with any web views the window hands out.
    std::shared_ptr<World> world_;
    detail::EventSink& sink_;
    std::string label_;
    // Per-backend state: a new backend for the same label starts unminimised.
    bool minimized_ = false;
};

} // namespace skiff::headless
