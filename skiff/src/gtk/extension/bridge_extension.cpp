// The web-process half of the command bridge. On every window-object-cleared of every frame it
// defines the native call function in that frame's main-world context, bound to the document
// that is starting there: its page, its frame, its generation within the frame and its URL as
// the engine committed it. A call carries that URL and whether the frame is the main frame to the
// UI process; nothing page script can set enters it, and neither does the frame's address at the
// time of the call, which already names the next page while a leaving document's handlers run.
//
// A call is refused when the function's document is not its frame's current one (a page kept a
// frame's function and sent the frame elsewhere) or while that document is being left (pagehide
// until a pageshow restores it from the back/forward cache). Listeners of our own, added before
// any page script can run, follow those two events.
//
// What the calls of one web view are waiting for is bounded in bytes, not in calls: a burst of
// small calls waits its turn, a call that would pass the budget is refused.

#include "gtk/bridge_protocol.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/waiting_budget.hpp"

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
    std::uint64_t max_request_bytes = bridge::max_request_bytes;
    std::uint64_t max_waiting_bytes = bridge::max_waiting_bytes;
};

struct WindowBinding;

// One frame, shared by the records of its documents.
struct FrameRecord {
    WebKitFrame* frame = nullptr; // weak: cleared when the frame goes away
    std::uint32_t last_generation = 0;
    // The generation of the document the frame shows now.
    std::uint32_t current_generation = 0;
    // The binding of the last window object the frame was given.
    std::weak_ptr<WindowBinding> window;
};

// One document of a frame; the native function and our page-transition listeners hold it.
struct DocumentRecord {
    std::uint64_t page_id = 0;
    std::shared_ptr<FrameRecord> frame;
    std::uint32_t generation = 0;
    std::string url;
    bool main_frame = false;
    bool leaving = false;
};

// What the native function and our listeners of one window object act for: its document. The
// engine keeps a frame's window object for the next document in one case only, from the frame's
// initial empty document to a document of the same origin; the binding then moves on to it.
struct WindowBinding {
    std::shared_ptr<DocumentRecord> document;
};

// A call waiting for its reply.
struct PendingCall {
    GObjectRef<JSCValue> resolve;
    GObjectRef<JSCValue> reject;
    std::uint64_t page_id = 0;
    std::uint64_t charge = 0;
};

struct ExtensionState {
    WebKitWebExtension* extension = nullptr;
    Limits limits;
    std::unordered_map<std::uint64_t, std::shared_ptr<FrameRecord>> frames;
    WaitingBudget budget{max_waiting_bytes};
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
    state().budget.give_back(call->page_id, call->charge);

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

// Why the document cannot send a call now, or nothing when it can.
const char* refusal(const DocumentRecord& document, WebKitWebPage* page) {
    const FrameRecord& frame = *document.frame;
    if (frame.frame == nullptr || page == nullptr)
        return "the calling frame is gone";
    if (frame.current_generation != document.generation)
        return "this function belongs to an earlier document of its frame";
    if (document.leaving)
        return "the calling document is being unloaded";
    return nullptr;
}

struct CallArguments {
    const DocumentRecord* document;
    JSCValue* request;
};

void start_call(JSCValue* resolve, JSCValue* reject, gpointer data) {
    const auto& [document, request] = *static_cast<CallArguments*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(state().extension, document->page_id);
    if (const char* why = refusal(*document, page)) {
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
    const std::uint64_t size = std::string_view(text.get()).size();
    const Limits& limits = state().limits;
    if (size > limits.max_request_bytes) {
        reject_with(reject, "the command request is too large");
        return;
    }
    const std::uint64_t charge = size + call_overhead_bytes;
    if (!state().budget.take(document->page_id, charge)) {
        reject_with(reject, "the commands of this page waiting for a reply would hold more than " +
                                std::to_string(state().budget.limit()) + " bytes");
        return;
    }

    // GVariant strings must be valid UTF-8; most requests are, and need no second copy.
    std::string repaired;
    if (!g_utf8_validate(text.get(), -1, nullptr))
        repaired = valid_utf8(text.get());
    GVariant* params = g_variant_new(
        call_format, repaired.empty() ? text.get() : repaired.c_str(), document->url.c_str(),
        document->main_frame, static_cast<guint64>(webkit_frame_get_id(document->frame->frame)),
        document->generation);
    auto call = std::make_unique<PendingCall>(PendingCall{GObjectRef<JSCValue>::retain(resolve),
                                                          GObjectRef<JSCValue>::retain(reject),
                                                          document->page_id, charge});
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(call_message, params),
                                         nullptr, on_reply, call.release());
}

// The native function: one argument, the request text; returns a Promise.
JSCValue* native_call(JSCValue* request, gpointer data) {
    const auto& binding = **static_cast<std::shared_ptr<WindowBinding>*>(data);
    CallArguments arguments{binding.document.get(), request};
    return jsc_value_new_promise(jsc_value_get_context(request), start_call, &arguments);
}

void free_binding_ref(gpointer data) {
    std::unique_ptr<std::shared_ptr<WindowBinding>> ref(
        static_cast<std::shared_ptr<WindowBinding>*>(data));
}

// Only the engine's own page-transition events count: page script can dispatch look-alikes,
// but cannot set `isTrusted`, an unforgeable own property of every event.
bool trusted(JSCValue* event) {
    if (!jsc_value_is_object(event))
        return false;
    auto flag = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(event, "isTrusted"));
    return flag && jsc_value_is_boolean(flag.get()) && jsc_value_to_boolean(flag.get());
}

void on_page_hide(JSCValue* event, gpointer data) {
    DocumentRecord& document = *(*static_cast<std::shared_ptr<WindowBinding>*>(data))->document;
    if (trusted(event))
        document.leaving = true;
}

// Also the return of a document from the back/forward cache, which defines nothing anew.
void on_page_show(JSCValue* event, gpointer data) {
    DocumentRecord& document = *(*static_cast<std::shared_ptr<WindowBinding>*>(data))->document;
    if (!trusted(event))
        return;
    document.leaving = false;
    document.frame->current_generation = document.generation;
}

GObjectRef<JSCValue> bound_function(JSCContext* context, const char* name, GCallback callback,
                                    const std::shared_ptr<WindowBinding>& binding,
                                    GType return_type) {
    auto ref = std::make_unique<std::shared_ptr<WindowBinding>>(binding);
    return GObjectRef<JSCValue>::adopt(jsc_value_new_function(
        context, name, callback, ref.release(), free_binding_ref, return_type, 1, JSC_TYPE_VALUE));
}

// Runs first among the window's listeners of `event`: it is added before any page script runs,
// in the capture phase, and page script never holds it to remove it.
void listen(JSCContext* context, JSCValue* global, const char* event, GCallback callback,
            const std::shared_ptr<WindowBinding>& binding) {
    auto listener = bound_function(context, nullptr, callback, binding, G_TYPE_NONE);
    auto ignored = GObjectRef<JSCValue>::adopt(jsc_value_object_invoke_method(
        global, "addEventListener", G_TYPE_STRING, event, JSC_TYPE_VALUE, listener.get(),
        G_TYPE_BOOLEAN, TRUE, G_TYPE_NONE));
    jsc_context_clear_exception(context);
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
    record->current_generation = ++record->last_generation;

    // The document starting now: its URL is the engine's, read before any of its script runs.
    auto document = std::make_shared<DocumentRecord>(DocumentRecord{
        webkit_web_page_get_id(page), record, record->current_generation,
        valid_utf8(webkit_frame_get_uri(frame)), webkit_frame_is_main_frame(frame) != FALSE});

    auto context =
        GObjectRef<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    auto global = GObjectRef<JSCValue>::adopt(jsc_context_get_global_object(context.get()));
    const char* name = state().limits.function_name.c_str();

    // A window object kept for the next document already holds our function and listeners: no
    // page script can have put that name on it, as our property cannot be redefined.
    auto kept = record->window.lock();
    if (kept && jsc_value_object_has_property(global.get(), name)) {
        kept->document = std::move(document);
        return;
    }
    auto binding = std::make_shared<WindowBinding>(WindowBinding{std::move(document)});
    record->window = binding;
    listen(context.get(), global.get(), "pagehide", G_CALLBACK(on_page_hide), binding);
    listen(context.get(), global.get(), "pageshow", G_CALLBACK(on_page_show), binding);

    auto function =
        bound_function(context.get(), name, G_CALLBACK(native_call), binding, JSC_TYPE_VALUE);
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
        found->second->current_generation != generation)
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
    guint64 request_bytes = 0;
    guint64 waiting_bytes = 0;
    g_variant_get(variant, "(&stt)", &name, &request_bytes, &waiting_bytes);
    if (name != nullptr && *name != '\0')
        limits.function_name = name;
    limits.max_request_bytes = request_bytes;
    limits.max_waiting_bytes = waiting_bytes;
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
    state().budget.set_limit(state().limits.max_waiting_bytes);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
