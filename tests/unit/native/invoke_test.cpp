/*
 * Tests the greet command through the harness's invoke path and directly through handle_invoke.
 * Requests are JSON objects with cmd and args. Each case runs from both the site's login page and
 * the local index page and must be answered, either with the name echoed unchanged or with the
 * exact error text.
 */
#include "build_settings.hpp"
#include "invoke.hpp"
#include "skiff/json.hpp"
#include "vantorra_test_app.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vantorra {
namespace {

// Serialises one invoke request as the JSON text the harness takes.
std::string request(std::string_view command, const skiff::Json& args) {
    return skiff::Json{{"cmd", command}, {"args", args}}.dump();
}

TEST(Greet, AnswersTheTextUnchangedAndRejectsAnythingElse) {
    auto app = test::start_program();
    const std::string login_page =
        "https://" + std::string(settings::site_host) + "/vtra/client/login.php";
    struct Case {
        std::string command;
        skiff::Json args;
        std::optional<std::string> answer; // none: rejected with `error`
        std::string error;
    };
    // Unknown keys are ignored, and empty, non-ASCII, quoted and control-character names come back
    // exactly. Command names match exactly with no trimming or case folding, so a trailing space
    // shows up as two spaces in the error text.
    const Case cases[] = {
        {"greet", {{"name", ""}}, "", ""},
        {"greet", {{"name", "双线 游戏"}}, "双线 游戏", ""},
        {"greet", {{"name", "say \"hi\"\nand 'bye'\r\n"}}, "say \"hi\"\nand 'bye'\r\n", ""},
        {"greet", {{"name", "{}"}, {"other", 1}}, "{}", ""},
        {"greet", skiff::Json::object(), std::nullopt,
         "invalid args `name` for command `greet`: command greet missing required key name"},
        {"Greet", {{"name", "x"}}, std::nullopt, "Command Greet not found"},
        {"greet ", {{"name", "x"}}, std::nullopt, "Command greet  not found"},
        {"gree", {{"name", "x"}}, std::nullopt, "Command gree not found"},
    };
    for (const auto& [command, args, answer, error] : cases) {
        // The same answers are required from a remote site frame and from a local frame.
        for (const std::string& frame : {login_page, std::string("skiff://localhost/index.html")}) {
            const auto reply = app.invoke("main", frame, request(command, args));
            ASSERT_TRUE(reply.answered) << command << " " << args;
            if (answer) {
                ASSERT_TRUE(reply.value) << reply.value.error().text();
                EXPECT_EQ(*reply.value, skiff::Json(*answer));
            } else {
                // The message is streamed only on failure, when a value came back by mistake, and
                // shows that value.
                ASSERT_FALSE(reply.value) << *reply.value;
                EXPECT_EQ(reply.value.error().text(), error);
            }
        }
    }
}

TEST(Greet, NonStringNameIsAnArgumentError) {
    auto app = test::start_program();
    // Number, null and array names each fail argument parsing; only the fixed prefix of the error
    // is checked, and the length check demands that some reason follows it.
    for (const auto& name : {skiff::Json(7), skiff::Json(nullptr), skiff::Json::array({"a"})}) {
        const auto reply =
            app.invoke("main", "skiff://localhost/index.html", request("greet", {{"name", name}}));
        ASSERT_FALSE(reply.value) << name;
        EXPECT_TRUE(
            reply.value.error().text().starts_with("invalid args `name` for command `greet`: "))
            << reply.value.error().text();
        EXPECT_GT(reply.value.error().text().size(),
                  std::string_view("invalid args `name` for command `greet`: ").size());
    }
}

TEST(Greet, RawBytesCallIsRejectedAndHandled) {
    std::optional<skiff::Result<skiff::Json>> answer;
    // The arguments arrive as raw bytes instead of JSON; the reply callback stores whatever result
    // handle_invoke sends back.
    skiff::Invocation invocation(
        "greet", skiff::RawBytes{'n', 'a', 'm', 'e'},
        skiff::Caller{"main", "main", skiff::acl::Origin::local(), {}},
        skiff::InvokeReply([&](skiff::Result<skiff::Json> result) { answer = std::move(result); }));

    // handle_invoke reports the call as handled and answers through the callback with the same
    // argument error.
    EXPECT_TRUE(handle_invoke(std::move(invocation)));
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_TRUE(answer->error().text().starts_with("invalid args `name` for command `greet`: "));
}

} // namespace
} // namespace vantorra
