"""The command bridge, from real pages: application commands reach the invoke hook with the
caller as the engine knows it, plug-in commands pass the access check first, and bad input from
a page gets an error reply while the program runs on."""

import json

import pytest

from harness.fixture import start_fixture
from harness.wait import wait_until

SITE_HOST_OPTION = ("--acl-site", "127.0.0.1:47443")


def results_by_index(site, tag: str, count: int) -> dict[int, dict]:
    def collected():
        found = {b["index"]: b for b in site.bodies("invoke") if b.get("tag") == tag}
        return found if len(found) == count else None

    return wait_until(collected, f"{count} results of the calls tagged {tag}", timeout=30)


def run_result(site, url: str) -> dict:
    """The value or error that the run page at `url` reported."""
    return site.wait_for(lambda b: b.get("event") == "run" and b["href"] == url,
                         f"the result of {url}", timeout=30)["body"]


def test_app_commands_reach_the_hook_and_unknown_ones_are_not_found(launch, fixture_bin, site):
    calls = [
        ["echo", {"text": "中文 \"quoted\"\nline", "n": 1}],
        ["caller", {}],
        ["nope", {}],
        ["Echo", {}],
        ["echo", None],
    ]
    url = site.invoke_page(calls, tag="app")
    fixture = start_fixture(launch, fixture_bin, url)
    results = results_by_index(site, "app", len(calls))

    assert results[0]["ok"] and results[0]["value"] == {"text": "中文 \"quoted\"\nline", "n": 1}
    assert results[1]["ok"]
    assert results[1]["value"] == {"window": "main", "webview": "main", "origin": url}
    assert results[2] == {**results[2], "ok": False, "error": "Command nope not found"}
    assert results[3] == {**results[3], "ok": False, "error": "Command Echo not found"}
    assert results[4]["ok"] and results[4]["value"] == {}  # no arguments: an empty object

    invoked = fixture.invocations("echo")[0]
    assert invoked["origin"] == url and invoked["window"] == "main"


def test_plugin_command_is_refused_without_access_data(launch, fixture_bin, site):
    calls = [["plugin:app|name", {}], ["plugin:nosuch|thing", {}]]
    fixture = start_fixture(launch, fixture_bin, site.invoke_page(calls, tag="noacl"))
    results = results_by_index(site, "noacl", len(calls))
    for index, (command, _) in enumerate(calls):
        assert results[index] == {**results[index], "ok": False,
                                  "error": f"Command {command} not allowed by ACL"}
    assert fixture.invocations() == []  # refused before any hook


@pytest.mark.parametrize("host, scheme, allowed", [
    ("127.0.0.1", "https", True),    # the site host of the access table
    ("localhost", "https", False),   # another origin
    ("127.0.0.1", "http", False),    # the same host without TLS
])
def test_plugin_command_is_checked_against_the_access_table(launch, fixture_bin, site, host,
                                                            scheme, allowed):
    calls = [["plugin:app|name", {}], ["plugin:app|nosuch", {}]]
    url = site.invoke_page(calls, tag="acl", host=host, scheme=scheme)
    start_fixture(launch, fixture_bin, url, *SITE_HOST_OPTION)
    results = results_by_index(site, "acl", len(calls))
    if allowed:
        assert results[0]["ok"], results[0]
        assert results[0]["value"] == "skiff-fixture"
        assert results[1] == {**results[1], "ok": False,
                              "error": "Command plugin:app|nosuch not allowed by ACL"}
    else:
        for index, (command, _) in enumerate(calls):
            assert results[index] == {**results[index], "ok": False,
                                      "error": f"Command {command} not allowed by ACL"}
        assert "skiff-fixture" not in json.dumps(results[0])


def test_frame_of_another_origin_is_its_own_caller(launch, fixture_bin, site):
    child = site.run_page("return await window.__SKIFF__.core.invoke('caller', {});",
                          host="localhost")
    top = site.frame_page(child)
    fixture = start_fixture(launch, fixture_bin, top)
    body = run_result(site, child)
    assert body["ok"], body
    assert body["value"]["origin"] == child
    assert body["top"] is False
    assert [e["origin"] for e in fixture.invocations("caller")] == [child]


def test_frame_of_another_origin_cannot_pass_a_plugin_check_of_its_parent(launch, fixture_bin,
                                                                          site):
    child = site.run_page("return await window.__SKIFF__.core.invoke('plugin:app|name', {});",
                          host="localhost")
    start_fixture(launch, fixture_bin, site.frame_page(child), *SITE_HOST_OPTION)
    body = run_result(site, child)
    assert body == {**body, "ok": False, "error": "Command plugin:app|name not allowed by ACL"}


def test_call_function_kept_from_an_earlier_document_is_refused(launch, fixture_bin, site):
    # A page keeps its frame's native call function, then sends the frame to another page and
    # calls the kept function: the call must not pass as coming from the new page.
    script = """
        const frame = document.createElement('iframe');
        frame.src = '/vtra/';
        document.body.appendChild(frame);
        await new Promise(r => frame.onload = r);
        const kept = frame.contentWindow.__skiff_ipc;
        if (typeof kept !== 'function') return 'no native call function in the frame';
        frame.src = '/service/';
        await new Promise(r => frame.onload = r);
        return await kept(JSON.stringify({cmd: 'caller', args: {}}));
    """
    url = site.run_page(script)
    fixture = start_fixture(launch, fixture_bin, url)
    body = run_result(site, url)
    # The Error comes from the frame's realm, so the run page reports it as text.
    assert body == {**body, "ok": False,
                    "error": "Error: this function belongs to an earlier document of its frame"}
    assert all(not e["origin"].endswith("/service/") for e in fixture.invocations("caller"))


NOT_AN_OBJECT = "command request is not a JSON object"
NO_NAME = "command name must be a string"
# (what the page sends, the exact error it gets): each from the layer that should answer it.
BAD_PAYLOADS = [
    ("not JSON", "return await window.__skiff_ipc('not json {');", NOT_AN_OBJECT),
    ("a JSON array", "return await window.__skiff_ipc('[1, 2]');", NOT_AN_OBJECT),
    ("no command name", "return await window.__skiff_ipc(JSON.stringify({args: {}}));", NO_NAME),
    ("a number as command name", "return await window.__SKIFF__.core.invoke(5, {});", NO_NAME),
    ("an object as command name",
     "return await window.__skiff_ipc(JSON.stringify({cmd: {x: 1}, args: {}}));", NO_NAME),
    ("arguments that are not an object",
     "return await window.__skiff_ipc(JSON.stringify({cmd: 'echo', args: [1, 2]}));",
     "command arguments must be a JSON object"),
    ("raw bytes that are not bytes",
     "return await window.__skiff_ipc(JSON.stringify({cmd: 'echo', raw: [1, 300]}));",
     "`raw` must be an array of bytes"),
    ("no argument at all", "return await window.__skiff_ipc();",
     "the command request must be a string"),
    ("a number instead of the request", "return await window.__skiff_ipc(42);",
     "the command request must be a string"),
    ("a huge payload",
     "return await window.__SKIFF__.core.invoke('echo', {big: 'x'.repeat(20 * 1024 * 1024)});",
     "the command request is too large"),
    ("arguments nested too deep",
     "return await window.__skiff_ipc('{\"cmd\":\"echo\",\"args\":{\"a\":' + "
     "'['.repeat(300) + ']'.repeat(300) + '}}');",
     "command request nests deeper than 256 levels"),
]


@pytest.mark.parametrize("payload, error", [p[1:] for p in BAD_PAYLOADS],
                         ids=[p[0] for p in BAD_PAYLOADS])
def test_bad_payload_gets_its_error_and_the_program_runs_on(launch, fixture_bin, site, payload,
                                                            error):
    url = site.run_page(payload)
    fixture = start_fixture(launch, fixture_bin, url)
    body = run_result(site, url)
    assert body == {**body, "ok": False, "error": error}
    assert fixture.invocations() == []
    # Still answering, from the page and from outside.
    fixture.command("navigate", site.invoke_page([["echo", {"after": True}]], tag="after"))
    assert results_by_index(site, "after", 1)[0]["value"] == {"after": True}
    assert "panicked" not in fixture.stderr()


def test_command_claimed_and_never_answered_gets_an_error_not_a_hang(launch, fixture_bin, site):
    url = site.run_page("""
        const outcome = [];
        for (const _ of [1, 2])
            try { outcome.push(await window.__SKIFF__.core.invoke('unanswered', {})); }
            catch (e) { outcome.push(e.message); }
        outcome.push(await window.__SKIFF__.core.invoke('echo', {still: 'here'}));
        return outcome;
    """)
    fixture = start_fixture(launch, fixture_bin, url)
    body = run_result(site, url)
    assert body["value"] == ["the command was dropped without an answer"] * 2 + [{"still": "here"}]
    assert [e["command"] for e in fixture.invocations()] == ["unanswered", "unanswered", "echo"]


def test_raw_bytes_reach_the_hook_as_bytes(launch, fixture_bin, site):
    url = site.run_page(
        "return await window.__SKIFF__.core.invoke('echo', new Uint8Array([1, 2, 250]));")
    fixture = start_fixture(launch, fixture_bin, url)
    run_result(site, url)
    assert fixture.invocations("echo")[0]["payload"] == {"raw_bytes": 3}


@pytest.mark.parametrize("count", [3000, 10000])
def test_flood_of_calls_leaves_each_answer_with_its_call(launch, fixture_bin, site, count):
    script = f"""
        const calls = [];
        for (let i = 0; i < {count}; i++)
            calls.push(window.__SKIFF__.core.invoke('echo', {{i}}).then(
                v => v.i === i ? 'right' : 'crossed', e => e.message));
        const counts = {{}};
        for (const o of await Promise.all(calls)) counts[o] = (counts[o] || 0) + 1;
        // Nothing of the flood is left counted against the page.
        counts.next = (await window.__SKIFF__.core.invoke('echo', {{next: 1}})).next;
        return counts;
    """
    url = site.run_page(script)
    fixture = start_fixture(launch, fixture_bin, url)
    body = run_result(site, url)
    assert body["ok"], body
    assert body["value"] == {"right": count, "next": 1}
    assert fixture.running() and fixture.command("ping") == "pong"
