/*
 * Receives call messages from the web-process extension, checks their name, shape and size, and
 * hands the request to the event sink together with a reply callback. The callback holds a shared
 * PendingReply, which answers its message at most once: the first answer takes the message out
 * under a lock, and later answers or the destructor find it empty. Answers go to the process-wide
 * ReplyBatch, which queues them and posts one loop task per batch to send them all. Malformed or
 * oversized calls are answered at once and never reach the sink.
 */
#include "gtk/command_bridge.hpp"

#include "gtk/bridge_protocol.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/loop_tasks.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiff::gtk {
namespace {

// Converts the text to valid UTF-8 first. The converted buffer, owned by GCharPtr, is freed once
// the reply has been built and sent.
void send_reply(WebKitUserMessage* message, bool ok, std::string_view text) {
    // GVariant strings must be valid UTF-8, and error texts may come from anywhere.
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    webkit_user_message_send_reply(
        message, webkit_user_message_new(bridge::reply_message,
                                         g_variant_new(bridge::reply_format, ok, valid.get())));
}

// Answers waiting to be sent. Whichever thread answers, they are sent together on the event loop's
// next turn: a burst of calls costs one wake-up of the loop, not one per answer.
class ReplyBatch {
  public:
    static ReplyBatch& instance() {
        static ReplyBatch batch;
        return batch;
    }

    void add(GObjectRef<WebKitUserMessage> message, bool ok, std::string text) {
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            first = waiting_.empty();
            waiting_.push_back({std::move(message), ok, std::move(text)});
        }
        // Only the add that finds the queue empty posts a task, and later adds join that batch
        // until send_all runs. For example, three answers from two threads cost one post and one
        // send_all that sends all three.
        if (first)
            post_to_loop([this] { send_all(); });
    }

  private:
    struct Answer {
        GObjectRef<WebKitUserMessage> message;
        bool ok;
        std::string text;
    };

    void send_all() {
        std::vector<Answer> answers;
        {
            std::lock_guard lock(mutex_);
            // The swap is done under the lock and the sending outside it, so other threads can add
            // answers, and post the next batch, while this batch is being sent.
            answers.swap(waiting_);
        }
        for (const auto& answer : answers)
            send_reply(answer.message.get(), answer.ok, answer.text);
    }

    std::mutex mutex_;
    std::vector<Answer> waiting_;
};

// The call message until it is answered. The message is touched, answered and released on the
// event loop only, whichever thread answers; dropping the last copy unanswered still answers.
class PendingReply {
  public:
    explicit PendingReply(GObjectRef<WebKitUserMessage> message) : message_(std::move(message)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // This is how a reply callback that is dropped without being called still gives the page an
    // error. After a real answer message_ is empty, so this call does nothing.
    ~PendingReply() { answer(false, "the command was dropped without an answer"); }

    void answer(Result<Json> result) {
        if (result)
            answer(true, result->dump(-1, ' ', false, Json::error_handler_t::replace));
        else
            answer(false, result.error().text());
    }

  private:
    void answer(bool ok, std::string text) {
        GObjectRef<WebKitUserMessage> message;
        {
            std::lock_guard lock(mutex_);
            // Taking the message out under the lock means it is answered only once, even if two
            // threads answer at the same time.
            message = std::exchange(message_, {});
        }
        if (!message)
            return;
        ReplyBatch::instance().add(std::move(message), ok, std::move(text));
    }

    std::mutex mutex_;
    GObjectRef<WebKitUserMessage> message_;
};

} // namespace

bool deliver_page_command(detail::EventSink& sink, const std::string& window_label,
                          WebKitUserMessage* message) {
    // Messages with other names are left to the caller, which this function tells by returning
    // false.
    if (g_strcmp0(webkit_user_message_get_name(message), bridge::call_message) != 0)
        return false;
    GVariant* params = webkit_user_message_get_parameters(message);
    if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE(bridge::call_format))) {
        send_reply(message, false, "malformed command message");
        return true;
    }
    const char* request = nullptr;
    const char* frame_url = nullptr;
    gboolean main_frame = FALSE;
    guint64 frame_id = 0;
    guint32 generation = 0;
    // The &s format borrows the strings from params without copying them.
    g_variant_get(params, "(&s&sbtu)", &request, &frame_url, &main_frame, &frame_id, &generation);
    const std::string_view request_text(request);
    // The extension checks this same limit before sending, and this check repeats it on arrival.
    if (request_text.size() > bridge::max_request_bytes) {
        send_reply(message, false, "the command request is too large");
        return true;
    }

    // Every copy of the reply callback shares this one PendingReply, so the fallback answer comes
    // only when the last copy goes.
    auto pending = std::make_shared<PendingReply>(GObjectRef<WebKitUserMessage>::retain(message));
    InvokeReply reply([pending](Result<Json> result) { pending->answer(std::move(result)); });
    const detail::CommandSource source{window_label, frame_url, main_frame != FALSE, frame_id,
                                       generation};
    sink.page_command(source, request_text, std::move(reply));
    return true;
}

// Returns a floating GVariant of (function name, max request bytes, max waiting bytes).
GVariant* bridge_initialization_data() {
    return g_variant_new(bridge::init_data_format, bridge::native_function,
                         static_cast<guint64>(bridge::max_request_bytes),
                         static_cast<guint64>(bridge::max_waiting_bytes));
}

} // namespace skiff::gtk
