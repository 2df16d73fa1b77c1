/*
 * Drives the command bridge through a test harness. Each invoke passes a window label, the calling
 * page's URL and a request text, and gets back a reply with a value or an error. The recording
 * builder adds an echo plugin and an invoke hook that logs every application command it is handed,
 * so tests can show what reached the hook. Together the tests fix the bridge's order: request
 * shape and depth come first, then the access check for plugin commands, then argument reading,
 * then dispatch. They also cover raw bytes, how the caller's origin is classified, argument error
 * texts, and that a reply is answered only once.
 */
#include "skiff/invoke.hpp"
#include "test_app.hpp"

#include <gtest/gtest.h>
#include <string>

namespace skiff {
namespace {

// A remote page that echo_authority's URL pattern admits.
constexpr auto page = "https://game.example/play";

// A plug-in that answers its one command with the grants it was given.
class EchoPlugin final : public Plugin {
  public:
    // The name "echo" puts this plugin's commands under keys of the form plugin:echo|....
    std::string_view name() const override { return "echo"; }
    bool handle_command(const AppHandle&, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant> grants) override {
        // Returning false for any other command leaves it unhandled. say answers with its text
        // argument, or "?" when string_arg fails, and with the number of grants it was given.
        if (command != "say")
            return false;
        invocation.resolve(
            {{"said", invocation.string_arg("text").value_or("?")}, {"grants", grants.size()}});
        return true;
    }
};

std::unique_ptr<acl::Authority> echo_authority() {
    acl::ResolvedAccess resolved;
    resolved.allowed_commands["plugin:echo|say"] = {
        acl::CommandGrant{acl::LocalContext{}, {*GlobPattern::compile("main")}, {}, {}},
        acl::CommandGrant{acl::RemoteContext{*UrlPattern::compile("https://game.example/*")},
                          {*GlobPattern::compile("main")},
                          {},
                          {}}};
    return std::make_unique<acl::Authority>(acl::build_access_authority({}, std::move(resolved)));
}

struct Recorded {
    std::vector<std::string> commands;
};

// The hook logs each command before deciding, so even a declined name is recorded; recorded is
// captured by reference and must outlive the harness. Only hello is answered, with "hi". Returning
// false leaves the bridge to report the command as not found.
Builder recording_builder(Recorded& recorded) {
    return builder_new()
        .add_plugin(std::make_unique<EchoPlugin>())
        .invoke_handler([&recorded](Invocation invocation) {
            recorded.commands.push_back(invocation.command());
            if (invocation.command() != "hello")
                return false;
            invocation.resolve("hi");
            return true;
        });
}

// Expects an answered reply and returns its error text, or an empty string when it holds a value,
// so a success compares equal to "".
std::string error_of(const headless::Reply& reply) {
    EXPECT_TRUE(reply.answered);
    return reply.value ? "" : reply.value.error().text();
}

TEST(Bridge, ApplicationCommandsGoToTheInvokeHook) {
    Recorded recorded;
    auto harness = testing::start(recording_builder(recorded));
    auto reply = harness.invoke("main", page, R"({"cmd":"hello","args":{}})");
    ASSERT_TRUE(reply.value);
    EXPECT_EQ(*reply.value, "hi");
    // Hello differs only in case: it reaches the hook, is declined there, and is still logged.
    EXPECT_EQ(error_of(harness.invoke("main", page, R"({"cmd":"Hello"})")),
              "Command Hello not found");
    EXPECT_EQ(recorded.commands, (std::vector<std::string>{"hello", "Hello"}));
}

TEST(Bridge, PluginCommandsNeverReachTheInvokeHook) {
    Recorded recorded;
    auto harness = testing::start(recording_builder(recorded));
    // Without echo_authority in the context, every plugin: name is refused, echo's own say
    // included. "plugin:" and "plugin:echo", which have no bar, get the same refusal.
    for (auto command : {"plugin:echo|say", "plugin:nothing|here", "plugin:", "plugin:echo"})
        EXPECT_EQ(error_of(harness.invoke("main", page,
                                          Json{{"cmd", command}, {"args", Json::object()}}.dump())),
                  std::string("Command ") + command + " not allowed by ACL");
    EXPECT_TRUE(recorded.commands.empty());
}

TEST(Bridge, AllowedPluginCommandsRunWithTheGrantsThatMatched) {
    Recorded recorded;
    auto context = testing::test_context();
    // The remote and the local page each match one of echo_authority's two grants, so the plugin
    // sees one grant either way.
    context.access_authority = echo_authority();
    auto harness = testing::start(recording_builder(recorded), std::move(context));

    auto remote = harness.invoke("main", page, R"({"cmd":"plugin:echo|say","args":{"text":"a"}})");
    ASSERT_TRUE(remote.value) << remote.value.error().text();
    EXPECT_EQ(*remote.value, (Json{{"said", "a"}, {"grants", 1}}));

    auto local = harness.invoke("main", "skiff://localhost/index.html",
                                R"({"cmd":"plugin:echo|say","args":{"text":"b"}})");
    ASSERT_TRUE(local.value);
    EXPECT_EQ((*local.value)["grants"], 1);

    // A page outside the grant's pattern is refused, and so is an echo command the table never
    // names.
    EXPECT_EQ(error_of(harness.invoke("main", "https://elsewhere.example/",
                                      R"({"cmd":"plugin:echo|say"})")),
              "Command plugin:echo|say not allowed by ACL");
    EXPECT_EQ(error_of(harness.invoke("main", page, R"({"cmd":"plugin:echo|shout"})")),
              "Command plugin:echo|shout not allowed by ACL");
    EXPECT_TRUE(recorded.commands.empty());
}

TEST(Bridge, BadRequestsAreAnsweredWithAnErrorAndTheProgramRunsOn) {
    Recorded recorded;
    auto harness = testing::start(recording_builder(recorded));
    struct Case {
        std::string request;
        std::string error;
    };
    const Case cases[] = {
        {"not json", "command request is not a JSON object"},
        {"[1,2]", "command request is not a JSON object"},
        {R"({"args":{}})", "command name must be a string"},
        {R"({"cmd":42})", "command name must be a string"},
        {R"({"cmd":"hello","args":[1]})", "command arguments must be a JSON object"},
        {R"({"cmd":"hello","args":"x"})", "command arguments must be a JSON object"},
        {R"({"cmd":"hello","raw":[1,256]})", "`raw` must be an array of bytes"},
        {R"({"cmd":"hello","raw":"abc"})", "`raw` must be an array of bytes"},
    };
    for (const auto& [request, error] : cases)
        EXPECT_EQ(error_of(harness.invoke("main", page, request)), error) << request;

    // 17 << 20 is 17,825,792 bytes of 'a' inside the x argument, enough for the bridge to report a
    // size limit. The test does not depend on the limit's exact value.
    std::string huge = R"({"cmd":"hello","args":{"x":")" + std::string(17 << 20, 'a') + "\"}}";
    EXPECT_NE(error_of(harness.invoke("main", page, huge)).find("exceeds the limit"),
              std::string::npos);
    // None of the malformed or oversized requests reached the hook, and a plain request still
    // succeeds afterwards.
    EXPECT_TRUE(recorded.commands.empty());
    EXPECT_TRUE(harness.invoke("main", page, R"({"cmd":"hello"})").value);
}

// `depth` containers nested as the value of "args".x, inside the request's own object and "args".
std::string nested_request(std::string_view command, std::size_t depth, bool objects) {
    // With objects each level is {"a": ... }, otherwise [ ... ]; the innermost value is the number
    // 1.
    std::string open = objects ? R"({"a":)" : "[";
    std::string close = objects ? "}" : "]";
    std::string text = R"({"cmd":")" + std::string(command) + R"(","args":{"x":)";
    // Reserving the final size once saves the million-level cases from growing the string again
    // and again. The 8 leaves room for the 1 and the two closing braces.
    text.reserve(text.size() + depth * (open.size() + close.size()) + 8);
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += "1";
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text + "}}";
}

TEST(Bridge, DeepRequestsAreRefusedBeforeAnythingIsBuiltOrChecked) {
    Recorded recorded;
    auto context = testing::test_context();
    context.access_authority = echo_authority();
    auto harness = testing::start(recording_builder(recorded), std::move(context));
    // The expected texts are compared whole, so this wording must match the bridge's message
    // exactly.
    const std::string too_deep = "command request nests deeper than 256 levels";
    struct Case {
        std::string command;
        std::size_t depth;
        bool objects;
        std::string error;
    };
    // The request's object and "args" are two levels; 254 more make the deepest accepted.
    const Case cases[] = {
        {"hello", 254, false, ""},
        {"hello", 255, true, too_deep},
        {"hello", 1'000'000, false, too_deep},
        {"hello", 100'000, true, too_deep},
        // Refused for its depth whatever its name, before the access check or the hook.
        {"plugin:echo|say", 1'000'000, false, too_deep},
        {"plugin:nothing|here", 100'000, true, too_deep},
        {"no such command", 500'000, false, too_deep},
    };
    // Only the depth-254 hello passes and reaches the hook. Every deeper request, plugin or not,
    // fails with the depth error before its name matters.
    for (const auto& [command, depth, objects, error] : cases) {
        auto reply = harness.invoke("main", page, nested_request(command, depth, objects));
        EXPECT_EQ(error_of(reply), error) << command << " " << depth;
    }
    // Deep and not even well-formed: still the depth is what is reported.
    EXPECT_EQ(error_of(harness.invoke("main", page, std::string(300, '['))), too_deep);
    // The depth-254 hello is the only logged entry: none of the refused requests reached the hook.
    EXPECT_EQ(recorded.commands, std::vector<std::string>{"hello"});
    // The same nesting is fine below the limit, and the program runs on.
    EXPECT_TRUE(harness.invoke("main", page, R"({"cmd":"hello"})").value);
}

TEST(Bridge, TheCommandIsCheckedBeforeItsArgumentsAreRead) {
    Recorded recorded;
    auto context = testing::test_context();
    context.access_authority = echo_authority();
    auto harness = testing::start(recording_builder(recorded), std::move(context));
    // A refused caller learns nothing about its arguments; an allowed one gets their error.
    EXPECT_EQ(error_of(harness.invoke("main", "https://elsewhere.example/",
                                      R"({"cmd":"plugin:echo|say","args":[1]})")),
              "Command plugin:echo|say not allowed by ACL");
    // From a permitted page the same request passes the check and then fails on its array
    // arguments.
    EXPECT_EQ(error_of(harness.invoke("main", page, R"({"cmd":"plugin:echo|say","args":[1]})")),
              "command arguments must be a JSON object");
    // The name the check saw is the one that runs: with "cmd" twice, the last counts both times.
    EXPECT_EQ(error_of(harness.invoke("main", "https://elsewhere.example/",
                                      R"({"cmd":"hello","cmd":"plugin:echo|say"})")),
              "Command plugin:echo|say not allowed by ACL");
    // With hello last, the duplicate key resolves to hello, which the hook answers with "hi".
    auto last = harness.invoke("main", page, R"({"cmd":"plugin:echo|say","cmd":"hello"})");
    ASSERT_TRUE(last.value);
    EXPECT_EQ(*last.value, "hi");
    // A "cmd" inside the arguments is not the command.
    EXPECT_EQ(error_of(harness.invoke("main", page, R"({"args":{"cmd":"hello"}})")),
              "command name must be a string");
}

TEST(Bridge, RawBytesReachTheHookAsBytes) {
    std::optional<InvokePayload> seen;
    auto harness = testing::start(builder_new().invoke_handler([&](Invocation invocation) {
        // The hook keeps the payload and rejects with the error string_arg gives for raw bytes, so
        // the reply shows that error text.
        seen = invocation.payload();
        invocation.reject(invocation.string_arg("name").error().text());
        return true;
    }));
    auto reply = harness.invoke("main", page, R"({"cmd":"greet","raw":[1,2,255]})");
    ASSERT_TRUE(seen);
    // Byte values up to 255 come through unchanged as RawBytes.
    EXPECT_EQ(std::get<RawBytes>(*seen), (RawBytes{1, 2, 255}));
    EXPECT_EQ(error_of(reply), "invalid args `name` for command `greet`: command greet expected "
                               "JSON arguments, got raw bytes");
}

TEST(Bridge, TheCallerIsTheFrameTheEngineNamed) {
    std::vector<Caller> callers;
    auto harness = testing::start(builder_new().invoke_handler([&](Invocation invocation) {
        callers.push_back(invocation.caller());
        invocation.resolve(nullptr);
        return true;
    }));
    // Only the origin skiff://localhost is the shell's own; any other host or a port is not.
    const std::pair<const char*, bool> urls[] = {
        {"skiff://localhost/index.html", true},
        {"skiff://localhost/", true},
        {"https://localhost:8443/frame.html?x=1", false},
        {"skiff://evil.example/index.html", false},
        {"skiff://localhost.evil.example/", false},
        {"skiff://localhost:8080/index.html", false},
        {"skiff:/index.html", false},
    };
    // Every parsable URL, local or not, gets through to the hook. Only an address that does not
    // parse is refused before the hook.
    for (const auto& [url, local] : urls)
        EXPECT_TRUE(harness.invoke("main", url, R"({"cmd":"who"})").value) << url;
    EXPECT_EQ(error_of(harness.invoke("main", "not a url", R"({"cmd":"who"})")),
              "the calling page's address `not a url` is not a URL");
    // The refused address adds no caller, so callers lines up with urls one for one.
    ASSERT_EQ(callers.size(), std::size(urls));
    for (std::size_t i = 0; i < std::size(urls); ++i) {
        EXPECT_EQ(callers[i].origin.is_local(), urls[i].second) << urls[i].first;
        if (!urls[i].second) {
            // A non-local origin keeps the page address, and href() gives back exactly the text
            // that was invoked with.
            EXPECT_EQ(callers[i].origin.url()->href(), urls[i].first);
        }
    }
    // The window label given to invoke becomes the caller's window_label.
    EXPECT_EQ(callers[2].window_label, "main");
}

TEST(InvokeArguments, ErrorsNameTheKeyTheCommandAndTheCause) {
    // Builds an Invocation directly, without a harness, with a local main caller and a reply that
    // drops its answer, to read string_arg's error texts.
    auto invocation = [](Json args) {
        return Invocation("greet", std::move(args),
                          Caller{"main", "main", acl::Origin::local(), {}},
                          InvokeReply([](Result<Json>) {}));
    };
    EXPECT_EQ(invocation({{"name", "x"}}).string_arg("name").value(), "x");
    EXPECT_EQ(invocation(Json::object()).string_arg("name").error().text(),
              "invalid args `name` for command `greet`: command greet missing required key name");
    EXPECT_EQ(invocation({{"name", 5}}).string_arg("name").error().text(),
              "invalid args `name` for command `greet`: invalid type: integer `5`, expected a "
              "string");
    EXPECT_EQ(invocation({{"name", nullptr}}).string_arg("name").error().text(),
              "invalid args `name` for command `greet`: invalid type: null, expected a string");
}

// Copies of an InvokeReply share one answered state. The first resolve reaches the callback, while
// the copy's later reject and the second resolve are dropped.
TEST(InvokeReply, OnlyTheFirstAnswerCounts) {
    std::vector<std::string> answers;
    InvokeReply reply([&](Result<Json> value) {
        answers.push_back(value ? value->dump() : value.error().text());
    });
    auto copy = reply;
    reply.resolve(1);
    copy.reject("late");
    reply.resolve(2);
    EXPECT_EQ(answers, std::vector<std::string>{"1"});
    EXPECT_TRUE(copy.answered());
}

} // namespace
} // namespace skiff
