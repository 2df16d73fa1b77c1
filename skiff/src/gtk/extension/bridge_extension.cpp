// The web-process half of the command bridge. On every window-object-cleared of every frame it
// defines the native call function in that frame's main-world context, bound to the page, the
// frame and the frame's document generation. A call carries the engine's own view of the caller
// (the frame's URL and whether it is the main frame) to the UI process; nothing page script can
// set enters that. A function kept from an earlier document of the same frame is refused: without
// that check a page could keep a frame's function, navigate the frame elsewhere, and call in the
// name of the new document.

#include "gtk/bridge_protocol.hpp"
#include "gtk/glib_ptr.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <webkit2/webkit-web-extension.h>

namespace skiff::gtk::bridge {
namespace {

struct Limits {
    std::string function_name = native_function;
    std::uint32_t max_in_flight = max_calls_in_flight;
    std::uint64_t max_request_bytes = bridge::max_request_bytes;
};

// Shared by every binding of one frame; outlives the frame while calls are pending.
struct FrameRecord {
    WebKitFrame* frame = nullptr; // weak: cleared when the frame goes away
    std::uint32_t generation = 0;
    std::uint32_t in_flight = 0;
};

// What one defined function is bound to.
struct Binding {
    std::uint64_t page_id = 0;
    std::uint32_t generation = 0;
    std::shared_ptr<FrameRecord> frame;
};

// A call waiting for its reply.
struct PendingCall {
    GObjectRef<JSCValue> resolve;
    GObjectRef<JSCValue> reject;
    std::shared_ptr<FrameRecord> frame;
};

struct ExtensionState {
    WebKitWebExtension* extension = nullptr;
    Limits limits;
    std::unordered_map<std::uint64_t, std::shared_ptr<FrameRecord>> frames;
};

// The module lives as long as the web process.
ExtensionState& state() {
    static ExtensionState instance;
    return instance;
}

std::string valid_utf8(const char* text) {
    if (text == nullptr)
        return {};
    GCharPtr valid(g_utf8_make_valid(text, -1));
    return valid.get();
}

// Rejects with an Error whose message is `text`.
void reject_with(JSCValue* reject, std::string_view text) {
    JSCContext* context = jsc_value_get_context(reject);
    const std::string message(text);
    GObjectRef<JSCValue> error;
    auto constructor = GObjectRef<JSCValue>::adopt(jsc_context_get_value(context, "Error"));
    if (constructor && jsc_value_is_constructor(constructor.get()))
        error = GObjectRef<JSCValue>::adopt(jsc_value_constructor_call(
            constructor.get(), G_TYPE_STRING, message.c_str(), G_TYPE_NONE));
    if (!error)
        error = GObjectRef<JSCValue>::adopt(jsc_value_new_string(context, message.c_str()));
    auto ignored = GObjectRef<JSCValue>::adopt(
        jsc_value_function_call(reject, JSC_TYPE_VALUE, error.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
}

void resolve_with_json(const PendingCall& call, const char* json) {
    JSCContext* context = jsc_value_get_context(call.resolve.get());
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_from_json(context, json));
    if (!value || jsc_context_get_exception(context) != nullptr) {
        jsc_context_clear_exception(context);
        reject_with(call.reject.get(), "the reply is not JSON");
        return;
    }
    auto ignored = GObjectRef<JSCValue>::adopt(
        jsc_value_function_call(call.resolve.get(), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    if (call->frame->in_flight > 0)
        --call->frame->in_flight;

    GError* raw_error = nullptr;
    auto reply = GObjectRef<WebKitUserMessage>::adopt(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &raw_error));
    GErrorPtr error(raw_error);
    if (!reply) {
        reject_with(call->reject.get(), error ? error->message : "the command got no reply");
        return;
    }
    GVariant* params = webkit_user_message_get_parameters(reply.get());
    if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE(reply_format))) {
        reject_with(call->reject.get(), "malformed reply");
        return;
    }
    gboolean ok = FALSE;
    const char* text = nullptr;
    g_variant_get(params, "(b&s)", &ok, &text);
    if (ok)
        resolve_with_json(*call, text);
    else
        reject_with(call->reject.get(), text);
}

// Why a call cannot be sent, or nothing when it can.
const char* refusal(const Binding& binding, WebKitWebPage* page) {
    const FrameRecord& frame = *binding.frame;
    if (frame.frame == nullptr || page == nullptr)
        return "the calling frame is gone";
    if (frame.generation != binding.generation)
        return "this function belongs to an earlier document of its frame";
    if (frame.in_flight >= state().limits.max_in_flight)
        return "too many commands are waiting for a reply";
    return nullptr;
}

struct CallArguments {
    const Binding* binding;
    JSCValue* request;
};

void start_call(JSCValue* resolve, JSCValue* reject, gpointer data) {
    const auto& [binding, request] = *static_cast<CallArguments*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(state().extension, binding->page_id);
    if (const char* why = refusal(*binding, page)) {
        reject_with(reject, why);
        return;
    }
    if (!jsc_value_is_string(request)) {
        reject_with(reject, "the command request must be a string");
        return;
    }
    GCharPtr text(jsc_value_to_string(request));
    if (text == nullptr) {
        reject_with(reject, "the command request cannot be read");
        return;
    }
    if (std::string_view(text.get()).size() > state().limits.max_request_bytes) {
        reject_with(reject, "the command request is too large");
        return;
    }
    FrameRecord& frame = *binding->frame;
    const std::string request_text = valid_utf8(text.get());
    const std::string frame_url = valid_utf8(webkit_frame_get_uri(frame.frame));
    GVariant* params =
        g_variant_new(call_format, request_text.c_str(), frame_url.c_str(),
                      webkit_frame_is_main_frame(frame.frame),
                      static_cast<guint64>(webkit_frame_get_id(frame.frame)), binding->generation);
    ++frame.in_flight;
    auto call = std::make_unique<PendingCall>(PendingCall{GObjectRef<JSCValue>::retain(resolve),
                                                          GObjectRef<JSCValue>::retain(reject),
                                                          binding->frame});
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(call_message, params),
                                         nullptr, on_reply, call.release());
}

// The native function: one argument, the request text; returns a Promise.
JSCValue* native_call(JSCValue* request, gpointer data) {
    CallArguments arguments{static_cast<const Binding*>(data), request};
    return jsc_value_new_promise(jsc_value_get_context(request), start_call, &arguments);
}

void free_binding(gpointer data) {
    std::unique_ptr<Binding> binding(static_cast<Binding*>(data));
}

void frame_gone(gpointer data, GObject*) {
    const auto id = static_cast<std::uint64_t>(GPOINTER_TO_SIZE(data));
    auto& frames = state().frames;
    if (auto found = frames.find(id); found != frames.end()) {
        found->second->frame = nullptr;
        frames.erase(found);
    }
}

std::shared_ptr<FrameRecord>& frame_record(WebKitFrame* frame) {
    const std::uint64_t id = webkit_frame_get_id(frame);
    auto& record = state().frames[id];
    if (!record) {
        record = std::make_shared<FrameRecord>();
        record->frame = frame;
        g_object_weak_ref(G_OBJECT(frame), frame_gone, GSIZE_TO_POINTER(id));
    }
    return record;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    std::shared_ptr<FrameRecord>& record = frame_record(frame);
    ++record->generation;

    auto binding = std::make_unique<Binding>(
        Binding{webkit_web_page_get_id(page), record->generation, record});
    auto context =
        GObjectRef<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    const char* name = state().limits.function_name.c_str();
    auto function = GObjectRef<JSCValue>::adopt(
        jsc_value_new_function(context.get(), name, G_CALLBACK(native_call), binding.release(),
                               free_binding, JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE));
    auto global = GObjectRef<JSCValue>::adopt(jsc_context_get_global_object(context.get()));
    // No flag: read-only, non-configurable, not enumerable.
    jsc_value_object_define_property_data(global.get(), name, JSCValuePropertyFlags{},
                                          function.get());
}

// Runs a script the UI process addressed to one document of one frame; a frame that has gone or
// moved on to another document gets nothing.
gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), run_message) != 0)
        return FALSE;
    GVariant* params = webkit_user_message_get_parameters(message);
    if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE(run_format)))
        return TRUE;
    guint64 frame_id = 0;
    guint32 generation = 0;
    const char* script = nullptr;
    g_variant_get(params, "(tu&s)", &frame_id, &generation, &script);
    auto found = state().frames.find(frame_id);
    if (found == state().frames.end() || found->second->frame == nullptr ||
        found->second->generation != generation)
        return TRUE;
    auto context = GObjectRef<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(
        found->second->frame, webkit_script_world_get_default()));
    auto ignored = GObjectRef<JSCValue>::adopt(jsc_context_evaluate(context.get(), script, -1));
    jsc_context_clear_exception(context.get());
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

Limits limits_from(const GVariant* data) {
    Limits limits;
    auto* variant = const_cast<GVariant*>(data);
    if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE(init_data_format)))
        return limits;
    const char* name = nullptr;
    guint32 in_flight = 0;
    guint64 bytes = 0;
    g_variant_get(variant, "(&sut)", &name, &in_flight, &bytes);
    if (name != nullptr && *name != '\0')
        limits.function_name = name;
    limits.max_in_flight = in_flight;
    limits.max_request_bytes = bytes;
    return limits;
}

} // namespace
} // namespace skiff::gtk::bridge

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                               const GVariant* user_data) {
    using namespace skiff::gtk::bridge;
    state().extension = extension;
    state().limits = limits_from(user_data);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
