/*
 * Implements the window backend of the headless platform on top of the shared World. Each mutating
 * call first goes through attempt, which fails the call when the test named it for this label and
 * otherwise appends the operation's name to the window's record before the state changes. Queries
 * go through the same check, so they are logged and can be failed too, and answer from the record
 * or from fixed values. A short-lived native and engine web view pair lets closures reach the
 * muting state stored in the same record.
 */
#include "headless_window.hpp"

#include <fmt/core.h>

namespace skiff::headless {
namespace {

// Engine-level web view whose only state is the muted flag in the window's record.
class HeadlessEngineWebview final : public EngineWebview {
  public:
    HeadlessEngineWebview(std::shared_ptr<World> world, std::string label)
        : world_(std::move(world)), label_(std::move(label)) {}

    // Nothing native exists headlessly, so the handle is always null.
    void* handle() const override { return nullptr; }

    // A failure named set_muted leaves the flag untouched; unlike window operations, this call is
    // not appended to the operations log.
    Result<void> set_muted(bool muted) override {
        if (world_->fails(label_, "set_muted"))
            return fail("set_muted failed");
        // map::at throws std::out_of_range when the label has no record, so the record must exist
        // before the web view is used.
        world_->windows.at(label_).muted = muted;
        return {};
    }

    // Neither checked against the failure set nor logged.
    Result<bool> is_muted() const override { return world_->windows.at(label_).muted; }

  private:
    std::shared_ptr<World> world_;
    std::string label_;
};

class HeadlessNativeWebview final : public NativeWebview {
  public:
    // world_ and label_ are copied from the parameters before engine_ takes them by move; this
    // only works because members initialise in declaration order, and moving engine_ above them
    // would leave them empty.
    HeadlessNativeWebview(std::shared_ptr<World> world, std::string label)
        : world_(world), label_(label), engine_(std::move(world), std::move(label)) {}

    // Fails when the test names engine_webview, letting it exercise code that cannot reach the
    // engine.
    Result<std::reference_wrapper<EngineWebview>> engine_webview() const override {
        if (world_->fails(label_, "engine_webview"))
            return fail("the engine's web view cannot be obtained");
        return std::ref(const_cast<HeadlessEngineWebview&>(engine_));
    }

  private:
    std::shared_ptr<World> world_;
    std::string label_;
    HeadlessEngineWebview engine_;
};

} // namespace

// The sink is kept by reference, so it must outlive the window.
HeadlessWindow::HeadlessWindow(std::shared_ptr<World> world, detail::EventSink& sink,
                               std::string label)
    : world_(std::move(world)), sink_(sink), label_(std::move(label)) {}

// Throws std::out_of_range if the window's record was removed from the World.
WindowRecord& HeadlessWindow::record() {
    return world_->windows.at(label_);
}

// The failure check comes first, so a failed operation never appears in the record's operations
// list. Example: failing "show" on `main` returns "show failed on window `main`" and logs nothing.
Result<void> HeadlessWindow::attempt(std::string_view operation) {
    if (world_->fails(label_, operation))
        return fail(fmt::format("{} failed on window `{}`", operation, label_));
    record().operations.emplace_back(operation);
    return {};
}

// Returns early from the enclosing method with attempt's error; only on success does the method go
// on to change state.
#define SKIFF_ATTEMPT(name)                                                                        \
    if (auto attempted = attempt(name); !attempted)                                                \
        return std::unexpected(attempted.error());

// Showing also ends a minimised state, which lives in this backend rather than in the record.
Result<void> HeadlessWindow::show() {
    SKIFF_ATTEMPT("show");
    record().visible = true;
    minimized_ = false;
    return {};
}

// A hidden window cannot keep focus.
Result<void> HeadlessWindow::hide() {
    SKIFF_ATTEMPT("hide");
    record().visible = false;
    record().focused = false;
    return {};
}

// The sink hears of the destruction only after the record says destroyed, so a handler reading the
// World sees the final state.
Result<void> HeadlessWindow::close() {
    SKIFF_ATTEMPT("close");
    record().visible = false;
    record().destroyed = true;
    sink_.window_destroyed(label_);
    return {};
}

// Clearing every record first leaves this window the only focused one in the World.
Result<void> HeadlessWindow::set_focus() {
    SKIFF_ATTEMPT("set_focus");
    for (auto& [label, window] : world_->windows)
        window.focused = false;
    record().focused = true;
    return {};
}

// The operation is logged even when a non-maximizable window stays as it was.
Result<void> HeadlessWindow::maximize() {
    SKIFF_ATTEMPT("maximize");
    // Like a window manager, the maximise only takes on a window that allows it.
    if (record().maximizable)
        record().maximized = true;
    return {};
}

Result<void> HeadlessWindow::unmaximize() {
    SKIFF_ATTEMPT("unmaximize");
    record().maximized = false;
    return {};
}

// Only the backend's flag changes; the record has no minimised field, so tests read it through
// is_minimized.
Result<void> HeadlessWindow::minimize() {
    SKIFF_ATTEMPT("minimize");
    minimized_ = true;
    return {};
}

Result<void> HeadlessWindow::set_title(const std::string& title) {
    SKIFF_ATTEMPT("set_title");
    record().title = title;
    return {};
}

Result<void> HeadlessWindow::set_maximizable(bool maximizable) {
    SKIFF_ATTEMPT("set_maximizable");
    record().maximizable = maximizable;
    return {};
}

Result<void> HeadlessWindow::set_resizable(bool resizable) {
    SKIFF_ATTEMPT("set_resizable");
    record().resizable = resizable;
    return {};
}

Result<void> HeadlessWindow::set_fullscreen(bool fullscreen) {
    SKIFF_ATTEMPT("set_fullscreen");
    record().fullscreen = fullscreen;
    return {};
}

Result<void> HeadlessWindow::set_outer_position(PhysicalPosition position) {
    SKIFF_ATTEMPT("set_outer_position");
    record().outer_position = position;
    return {};
}

// Like SKIFF_ATTEMPT, but returns the expression as the query's result, so every query is logged
// and can be made to fail by name.
#define SKIFF_QUERY(name, expression)                                                              \
    SKIFF_ATTEMPT(name);                                                                           \
    return expression;

// Each query below reads the record at call time; none caches a value.
Result<std::string> HeadlessWindow::title(){
    SKIFF_QUERY("title", record().title)} Result<bool> HeadlessWindow::is_visible(){
    SKIFF_QUERY("is_visible", record().visible)} Result<bool> HeadlessWindow::is_maximizable(){
    SKIFF_QUERY("is_maximizable",
                record().maximizable)} Result<bool> HeadlessWindow::is_maximized(){
    SKIFF_QUERY("is_maximized", record().maximized)} Result<bool> HeadlessWindow::is_minimizable(){
    // Minimizable, decorated and closable are fixed at true, and the scale factor at 1.0, whatever
    // the window definition.
    SKIFF_QUERY("is_minimizable", true)} Result<bool> HeadlessWindow::is_minimized(){
    SKIFF_QUERY("is_minimized", minimized_)} Result<bool> HeadlessWindow::is_resizable(){
    SKIFF_QUERY("is_resizable", record().resizable)} Result<bool> HeadlessWindow::is_fullscreen(){
    SKIFF_QUERY("is_fullscreen", record().fullscreen)} Result<bool> HeadlessWindow::is_focused(){
    SKIFF_QUERY("is_focused", record().focused)} Result<bool> HeadlessWindow::is_decorated(){
    SKIFF_QUERY("is_decorated", true)} Result<bool> HeadlessWindow::is_closable(){
    SKIFF_QUERY("is_closable",
                true)} Result<std::optional<Monitor>> HeadlessWindow::current_monitor(){
    SKIFF_QUERY("current_monitor",
                std::optional<Monitor>(
                    world_->monitor))} Result<PhysicalPosition> HeadlessWindow::outer_position(){
    SKIFF_QUERY("outer_position",
                record().outer_position)} Result<PhysicalSize> HeadlessWindow::outer_size(){
    // Outer size is inner size plus the World's frame. Example: inner 800×600 with
    // frame_horizontal 2 and frame_vertical 30 gives 802×630.
    SKIFF_QUERY(
        "outer_size",
        (PhysicalSize{
            record().inner_size.width + world_->frame_horizontal,
            record().inner_size.height +
                world_
                    ->frame_vertical}))} Result<PhysicalPosition> HeadlessWindow::inner_position(){
    // No frame offset is modelled, so the inner position always equals the outer one.
    SKIFF_QUERY("inner_position",
                record().outer_position)} Result<PhysicalSize> HeadlessWindow::inner_size(){
    SKIFF_QUERY("inner_size", record().inner_size)} Result<double> HeadlessWindow::scale_factor(){
    SKIFF_QUERY("scale_factor", 1.0)}

// Scripts are stored in order and never run.
Result<void> HeadlessWindow::run_script(const std::string& script) {
    SKIFF_ATTEMPT("run_script");
    record().scripts.push_back(script);
    return {};
}

// The native web view is a local, so it and the engine reference it gives out exist only during
// the closure call.
Result<void> HeadlessWindow::with_native_webview(NativeWebviewClosure& closure) {
    SKIFF_ATTEMPT("with_native_webview");
    HeadlessNativeWebview native(world_, label_);
    closure(native);
    return {};
}

Result<std::string> HeadlessWindow::url(){SKIFF_QUERY("url", record().url)}

// Only stores the address; nothing is loaded.
Result<void> HeadlessWindow::navigate(const std::string& url) {
    SKIFF_ATTEMPT("navigate");
    record().url = url;
    return {};
}

// Each call flips the flag, so two calls restore it.
Result<void> HeadlessWindow::toggle_devtools() {
    SKIFF_ATTEMPT("toggle_devtools");
    record().devtools_open = !record().devtools_open;
    return {};
}

#undef SKIFF_QUERY
#undef SKIFF_ATTEMPT

} // namespace skiff::headless
