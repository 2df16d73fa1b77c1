/*
 * Tests the event commands through PageApi, which sends plugin:event requests from a named window,
 * main when none is given, and collects the callbacks each window then receives. listen registers
 * a handler id for an event, with an optional target, and returns a listener id. emit and emit_to
 * deliver a payload to the matching listeners as a callback with the event name, listener id and
 * payload, and unlisten removes a listener. The tests also check name and token validation, that
 * payloads stay data inside the generated callback script, and that a new page load drops that
 * window's listeners.
 */
#include "core/app_state.hpp"
#include "page_api.hpp"

namespace skiff {
namespace {

using testing::CallbackCall;
using testing::PageApi;

Json listen_args(std::string_view event, std::uint64_t handler, Json target = nullptr) {
    Json args{{"event", event}, {"handler", handler}};
    // A null target leaves the key out of the arguments altogether.
    if (!target.is_null())
        args["target"] = std::move(target);
    return args;
}

std::vector<std::uint64_t> handlers_called(PageApi& api, std::string_view window) {
    // Collects the handler ids of the callbacks the window received, in the order callbacks()
    // lists them.
    std::vector<std::uint64_t> ids;
    for (const auto& call : api.callbacks(window))
        ids.push_back(call.id);
    return ids;
}

TEST(Events, AnEmitReachesEveryListenerOfTheEventInEveryWindow) {
    PageApi api;
    auto args = listen_args("score", 7);
    // The document token given at listen comes back on that listener's callback; a listener
    // without one gets none.
    args["document"] = "doc-1";
    auto main_id = api.ok("plugin:event|listen", args);
    auto other_id = api.ok("plugin:event|listen", listen_args("score", 2), "other");
    api.ok("plugin:event|listen", listen_args("other-event", 9));
    EXPECT_NE(main_id, other_id);

    // Emitted from window other, yet main's listener fires too; other-event's handler 9 does not.
    api.ok("plugin:event|emit", {{"event", "score"}, {"payload", {{"points", 3}}}}, "other");

    auto main_calls = api.callbacks("main");
    ASSERT_EQ(main_calls.size(), 1u);
    EXPECT_EQ(main_calls[0].id, 7u);
    EXPECT_EQ(main_calls[0].document, "doc-1");
    EXPECT_EQ(main_calls[0].payload,
              (Json{{"event", "score"}, {"id", main_id}, {"payload", {{"points", 3}}}}));
    auto other_calls = api.callbacks("other");
    ASSERT_EQ(other_calls.size(), 1u);
    EXPECT_EQ(other_calls[0].id, 2u);
    EXPECT_FALSE(other_calls[0].document);
    EXPECT_EQ(other_calls[0].payload["payload"], (Json{{"points", 3}}));
}

TEST(Events, EmitToReachesTheListenersOfItsTarget) {
    struct Case {
        Json target;
        std::vector<std::uint64_t> main, other;
    };
    // Handler 1 listens in main with no target, 2 in main with an App target, and 3 in other. App
    // reaches only 2. A Window label reaches only the untargeted listener in that window.
    // WebviewWindow main reaches both main listeners, and an unknown label reaches none.
    const Case cases[] = {
        {{{"kind", "Any"}}, {1, 2}, {3}},
        {{{"kind", "App"}}, {2}, {}},
        {{{"kind", "Window"}, {"label", "other"}}, {}, {3}},
        {{{"kind", "WebviewWindow"}, {"label", "main"}}, {1, 2}, {}},
        {{{"kind", "AnyLabel"}, {"label", "nowhere"}}, {}, {}},
    };
    for (const auto& c : cases) {
        PageApi api;
        api.ok("plugin:event|listen", listen_args("tick", 1));
        api.ok("plugin:event|listen", listen_args("tick", 2, {{"kind", "App"}}));
        api.ok("plugin:event|listen", listen_args("tick", 3), "other");
        api.ok("plugin:event|emit_to", {{"event", "tick"}, {"target", c.target}});
        EXPECT_EQ(handlers_called(api, "main"), c.main) << c.target.dump();
        EXPECT_EQ(handlers_called(api, "other"), c.other) << c.target.dump();
    }
}

TEST(Events, UnlistenEndsOnlyTheCallersOwnListener) {
    PageApi api;
    auto id = api.ok("plugin:event|listen", listen_args("tick", 4));
    // Another window cannot end it, and ending an unknown id is harmless.
    api.ok("plugin:event|unlisten", {{"event", "tick"}, {"eventId", id}}, "other");
    api.ok("plugin:event|unlisten", {{"event", "tick"}, {"eventId", 999}});
    api.ok("plugin:event|emit", {{"event", "tick"}});
    EXPECT_EQ(handlers_called(api, "main"), (std::vector<std::uint64_t>{4}));

    api.ok("plugin:event|unlisten", {{"event", "tick"}, {"eventId", id}});
    api.ok("plugin:event|emit", {{"event", "tick"}});
    EXPECT_TRUE(handlers_called(api, "main").empty());
}

TEST(Events, NamesTargetsAndTokensAreChecked) {
    PageApi api;
    // An empty name, a space, a quote or markup each fail with an error about event names.
    for (auto name : {"", "two words", "quote\"", "</script>"})
        EXPECT_NE(api.error("plugin:event|listen", listen_args(name, 1)).find("event names"),
                  std::string::npos)
            << name;
    EXPECT_NE(api.error("plugin:event|listen", listen_args("a", 1, {{"kind", "Window"}}))
                  .find("needs a `label`"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:event|emit_to", {{"event", "a"}, {"target", {{"kind", "Moon"}}}})
                  .find("unknown target kind `Moon`"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:event|emit_to", {{"event", "a"}}).find("missing required key"),
              std::string::npos);
    auto args = listen_args("a", 1);
    // A document token that would close the script's string literal is refused with an error about
    // the document token.
    args["document"] = "x\"); alert(1); (\"";
    EXPECT_NE(api.error("plugin:event|listen", args).find("document token"), std::string::npos);
}

// Payloads of any content reach the page as data: the script stays one call.
TEST(Events, PayloadsCannotBreakOutOfTheCallbackScript) {
    PageApi api;
    api.ok("plugin:event|listen", listen_args("chat", 5));
    const Json payload = {{"text", "\"); alert(1); //\u2028</script>"}};
    api.ok("plugin:event|emit", {{"event", "chat"}, {"payload", payload}});
    auto scripts = api.new_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    // The separator stands in the payload as a raw character, yet neither a newline nor the
    // payload's U+2028 in its UTF-8 form appears in the script. Reading the script back still
    // gives the exact payload.
    EXPECT_EQ(scripts[0].find('\n'), std::string::npos);
    EXPECT_EQ(scripts[0].find("\xE2\x80\xA8"), std::string::npos);
    auto call = testing::read_callback_script(scripts[0]);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->payload["payload"], payload);
}

TEST(Events, ANewPageEndsTheListenersOfTheWindowsOldOne) {
    PageApi api;
    api.ok("plugin:event|listen", listen_args("tick", 1));
    api.ok("plugin:event|listen", listen_args("tick", 2), "other");
    auto group = api.harness.app().state()->command_target("event");
    auto main = *api.harness.app().find_webview_window("main");
    // Telling the event group directly that a new page started loading in main drops main's
    // listeners only, so handler 2 in other still fires.
    group->on_page_load(main, {*Url::parse("skiff://localhost/next.html"), PageLoadPhase::started});
    api.ok("plugin:event|emit", {{"event", "tick"}});
    EXPECT_TRUE(handlers_called(api, "main").empty());
    EXPECT_EQ(handlers_called(api, "other"), (std::vector<std::uint64_t>{2}));
}

} // namespace
} // namespace skiff
