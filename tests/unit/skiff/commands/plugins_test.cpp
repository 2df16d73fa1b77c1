/*
 * Drives the dialog, notification, positioner and shell plug-ins through `PageApi`. The headless
 * harness records dialogs, file dialogs, notifications and started processes instead of showing or
 * running them, and responders decide the answers. `send` hands a command straight to the app
 * state without waiting. Tests then step the loop with `run_until`, answer a waiting dialog with
 * `answer_dialog`, and watch the shared reply fill in.
 */
#include "core/app_state.hpp"
#include "page_api.hpp"

namespace skiff {
namespace {

using testing::PageApi;

TEST(DialogCommands, ConfirmAndAskAnswerTheChoice) {
    PageApi api;
    // Records keep piling up across both rounds, so record 0 is the first confirm and record 1 is
    // the first ask.
    for (bool choice : {true, false}) {
        api.harness.set_dialog_responder([=](const headless::DialogRecord&) { return choice; });
        EXPECT_EQ(api.ok("plugin:dialog|confirm", {{"message", "Sure?"}}), choice);
        EXPECT_EQ(api.ok("plugin:dialog|ask", {{"message", "Really?"}, {"kind", "warning"}}),
                  choice);
    }
    const auto& confirm = api.harness.dialogs()[0];
    EXPECT_EQ(confirm.dialog.text, "Sure?");
    // With no title given, the dialog shows the app's name.
    EXPECT_EQ(confirm.shown_title, "Testapp");
    EXPECT_TRUE(confirm.dialog.has_cancel);
    // Confirm has a cancel button but no custom OK label; ask labels its buttons Yes and No.
    EXPECT_FALSE(confirm.dialog.ok_label);
    const auto& ask = api.harness.dialogs()[1];
    EXPECT_EQ(ask.dialog.kind, dialog::MessageKind::warning);
    EXPECT_EQ(ask.dialog.ok_label, "Yes");
    EXPECT_EQ(ask.dialog.cancel_label, "No");
}

// Sends a command and returns at once; the reply comes in later.
std::shared_ptr<headless::Reply> send(PageApi& api, std::string_view command, const Json& args) {
    // The reply is shared, so the callback can fill it in after `send` has returned; the lambda's
    // copy of the pointer keeps it alive until then.
    auto reply = std::make_shared<headless::Reply>();
    api.harness.app().state()->page_command({"main", std::string(testing::local_page), true},
                                            Json{{"cmd", command}, {"args", args}}.dump(),
                                            InvokeReply([reply](Result<Json> value) {
                                                reply->answered = true;
                                                reply->value = std::move(value);
                                            }));
    return reply;
}

TEST(DialogCommands, MessageHasOneButtonAndAnswersOnceClosed) {
    PageApi api;
    // Returning nullopt leaves the dialog open, so the test decides when it closes with
    // `answer_dialog`.
    api.harness.set_dialog_responder([](const headless::DialogRecord&) { return std::nullopt; });
    // The dialog waits on a worker: the loop answers other commands meanwhile.
    auto reply = send(api, "plugin:dialog|message",
                      {{"message", "Hi"}, {"title", "T"}, {"kind", "Error"}, {"okLabel", "Fine"}});
    // The message dialog is open but still unanswered, and another command is answered right away.
    ASSERT_TRUE(api.harness.run_until([&] { return api.harness.dialogs().size() == 1; }));
    EXPECT_EQ(api.ok("plugin:window|title"), "Test");
    EXPECT_FALSE(reply->answered);
    // Only closing the dialog makes the reply arrive; a message dialog answers null, whichever
    // button was used.
    api.harness.answer_dialog(0, true);
    ASSERT_TRUE(api.harness.run_until([&] { return reply->answered; }));
    ASSERT_TRUE(reply->value);
    EXPECT_EQ(*reply->value, nullptr);
    const auto& shown = api.harness.dialogs()[0];
    EXPECT_EQ(shown.shown_title, "T");
    // "Error" from the page is read as the error kind; the page's title and OK label replace the
    // defaults, and there is no cancel button.
    EXPECT_EQ(shown.dialog.kind, dialog::MessageKind::error);
    EXPECT_EQ(shown.dialog.ok_label, "Fine");
    EXPECT_FALSE(shown.dialog.has_cancel);
}

// Like a page's own alert and confirm, a page's dialogs come one after another, and a page that
// keeps asking is refused rather than flooding the screen.
TEST(DialogCommands, APagesDialogsComeOneAfterAnother) {
    PageApi api;
    api.harness.set_dialog_responder([](const headless::DialogRecord&) { return std::nullopt; });
    std::vector<std::shared_ptr<headless::Reply>> replies;
    // Nine confirms are sent at once. One is shown, seven wait, and the ninth is refused at once,
    // before any dialog is answered.
    for (int i = 0; i < 9; ++i)
        replies.push_back(send(api, "plugin:dialog|confirm", {{"message", std::to_string(i)}}));
    ASSERT_TRUE(api.harness.run_until([&] { return api.harness.dialogs().size() == 1; }));
    ASSERT_TRUE(replies[8]->answered);
    EXPECT_EQ(replies[8]->value.error().text(),
              "too many dialogs of this page are waiting to be shown");

    api.harness.answer_dialog(0, true);
    // The next dialog appears only after the shown one is answered, in the order the commands were
    // sent.
    ASSERT_TRUE(api.harness.run_until([&] { return api.harness.dialogs().size() == 2; }));
    EXPECT_EQ(api.harness.dialogs()[1].dialog.text, "1");
    api.harness.answer_dialog(1, false);
    ASSERT_TRUE(api.harness.run_until([&] { return replies[1]->answered; }));
    EXPECT_EQ(*replies[0]->value, true);
    EXPECT_EQ(*replies[1]->value, false);
    EXPECT_FALSE(replies[2]->answered);
    // Dialog record `i` belongs to reply `i`; each one appears only after the previous one was
    // answered.
    for (std::size_t i = 2; i < 8; ++i) {
        ASSERT_TRUE(api.harness.run_until([&] { return api.harness.dialogs().size() == i + 1; }));
        api.harness.answer_dialog(i, true);
    }
    ASSERT_TRUE(api.harness.run_until([&] { return replies[7]->answered; }));
}

TEST(DialogCommands, BadArgumentsShowNoDialog) {
    PageApi api;
    // Bad arguments are refused before anything is shown, and the error names the bad field.
    EXPECT_NE(api.error("plugin:dialog|confirm", {{"message", "x"}, {"kind", "loud"}}).find("kind"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:dialog|message", {{"message", 3}}).find("message"),
              std::string::npos);
    EXPECT_TRUE(api.harness.dialogs().empty());
}

TEST(DialogCommands, FileChoosersAnswerPathsOrNull) {
    PageApi api;
    // The responder captures `chosen` by reference, so the `reset` below changes later answers.
    std::optional<std::vector<std::string>> chosen = std::vector<std::string>{"/a.png", "/b.png"};
    api.harness.set_file_dialog_responder([&](const dialog::FileDialog&) { return chosen; });
    Json images{{"name", "Images"}, {"extensions", {"png", "jpg"}}};
    Json options{{"multiple", true}, {"title", "Pick"}, {"filters", Json::array({images})}};
    // With `multiple` the answer is an array of every path; without it only the first path comes
    // back, from open and from save alike, and no choice gives null.
    EXPECT_EQ(api.ok("plugin:dialog|open", {{"options", options}}), (Json{"/a.png", "/b.png"}));
    EXPECT_EQ(api.ok("plugin:dialog|open"), "/a.png");
    EXPECT_EQ(api.ok("plugin:dialog|save", {{"options", {{"defaultPath", "/home/u/x.txt"}}}}),
              "/a.png");
    chosen.reset();
    EXPECT_EQ(api.ok("plugin:dialog|save"), nullptr);

    const auto& shown = api.harness.file_dialogs();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].multiple);
    EXPECT_EQ(shown[0].title, "Pick");
    ASSERT_EQ(shown[0].filters.size(), 1u);
    EXPECT_EQ(shown[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));
    EXPECT_EQ(shown[2].mode, dialog::FileDialogMode::save);
    EXPECT_EQ(shown[2].default_path, "/home/u/x.txt");
    // A filter without `extensions` is refused with an error that mentions "filters".
    EXPECT_NE(api.error("plugin:dialog|open", {{"options", {{"filters", {{{"name", "x"}}}}}}})
                  .find("filters"),
              std::string::npos);
}

TEST(NotificationCommands, NotifyShowsAndTheRestAnswersHonestly) {
    PageApi api;
    // Permission is reported as granted by all three permission commands.
    EXPECT_EQ(api.ok("plugin:notification|is_permission_granted"), true);
    EXPECT_EQ(api.ok("plugin:notification|request_permission"), "granted");
    EXPECT_EQ(api.ok("plugin:notification|permission_state"), "granted");
    api.ok("plugin:notification|notify", {{"options", {{"title", "Hi"}, {"body", "there"}}}});
    api.ok("plugin:notification|show", {{"options", {{"title", "Only title"}}}});
    api.ok("plugin:notification|batch",
           {{"notifications", {{{"title", "1"}}, {{"title", "2"}, {"body", "b"}}}}});
    // Each notification is recorded as title, newline, body; a missing body leaves nothing after
    // the newline.
    EXPECT_EQ(api.harness.notifications(),
              (std::vector<std::string>{"Hi\nthere", "Only title\n", "1\n", "2\nb"}));
    EXPECT_NE(api.error("plugin:notification|notify", {{"options", {{"body", "no title"}}}})
                  .find("needs a `title`"),
              std::string::npos);
    // These commands always fail, with one of the two endings checked below.
    for (auto command :
         {"cancel", "get_pending", "get_active", "remove_active", "register_action_types",
          "register_listener", "create_channel", "delete_channel", "list_channels"}) {
        auto text = api.error(std::string("plugin:notification|") + command);
        EXPECT_TRUE(text.ends_with("not supported on this platform") ||
                    text.ends_with("cannot be listed or removed on this platform"))
            << command << ": " << text;
    }
}

TEST(PositionerCommands, MoveWindowPlacesTheCallingWindow) {
    PageApi api;
    // The monitor starts at x 100 and is 1000×800; the window is 600×430. BottomRight gives x
    // 100+1000-600 = 500 and y 800-430 = 370. Center gives x 100+(1000-600)/2 = 300 and y
    // (800-430)/2 = 185.
    api.harness.set_monitor({"m", {100, 0}, {1000, 800}, 1.0});
    // Called from "other", so only "other" moves.
    api.ok("plugin:positioner|move_window", {{"position", "BottomRight"}}, "other");
    EXPECT_EQ(api.harness.window("other").outer_position, (PhysicalPosition{500, 370}));
    api.ok("plugin:positioner|move_window", {{"position", "Center"}});
    EXPECT_EQ(api.harness.window("main").outer_position, (PhysicalPosition{300, 185}));
    EXPECT_NE(api.error("plugin:positioner|move_window", {{"position", "TrayCenter"}})
                  .find("unknown position `TrayCenter`"),
              std::string::npos);
}

TEST(ShellOpen, OpensOnlyWebMailAndPhoneAddresses) {
    PageApi api;
    // Each address is opened with xdg-open and one argument after normalizing: a space becomes
    // %20, a bare host gets a trailing slash, and an upper-case scheme and host become lower case.
    // mailto and tel pass through unchanged.
    for (auto address : {"https://example.com/a b?q=1", "http://example.com",
                         "mailto:a@example.com", "tel:+86-10-1234", "HTTPS://EXAMPLE.COM"})
        api.ok("plugin:shell|open", {{"path", address}});
    std::vector<std::string> opened;
    for (const auto& process : api.harness.processes()) {
        EXPECT_EQ(process.program, "xdg-open");
        ASSERT_EQ(process.args.size(), 1u);
        opened.push_back(process.args[0]);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a%20b?q=1",
                                                "http://example.com/", "mailto:a@example.com",
                                                "tel:+86-10-1234", "https://example.com/"}));
}

TEST(ShellOpen, RefusesEverythingElse) {
    PageApi api;
    // Other schemes, a plain file path, text that looks like a command option, and an empty string
    // are all refused with the same message.
    for (auto address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm",
                         "-e /bin/sh", "data:text/html,x", "ftp://example.com", "", "smb://host/x"})
        EXPECT_NE(api.error("plugin:shell|open", {{"path", address}})
                      .find("the shell opens only http, https, mailto and tel addresses"),
                  std::string::npos)
            << address;
    // Naming a program with `with` is refused, even for an allowed address.
    EXPECT_NE(api.error("plugin:shell|open", {{"path", "https://example.com"}, {"with", "firefox"}})
                  .find("not a chosen program"),
              std::string::npos);
    EXPECT_TRUE(api.harness.processes().empty());
    // When the process cannot start, the command fails with the program's name in the error.
    api.harness.fail_process_start(true);
    EXPECT_EQ(api.error("plugin:shell|open", {{"path", "https://example.com"}}),
              "cannot start `xdg-open`");
}

} // namespace
} // namespace skiff
