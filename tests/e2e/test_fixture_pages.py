"""The web view: page-load events, scripts run in the page, the engine's mute state, the trusted
test certificate, and the shell's own local pages under skiff://localhost/."""

import os
import subprocess

import pytest

from harness.fixture import start_fixture
from harness.tls_probe import TlsProbe
from harness.wait import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))


def test_every_navigation_reports_started_then_finished_with_its_url(launch, fixture_bin, site):
    start = site.url("/vtra/client/login.php")
    fixture = start_fixture(launch, fixture_bin, start)
    fixture.wait_loaded(start)
    assert fixture.page_loads()[:2] == [("started", start), ("finished", start)]

    game = site.url("/vtra/client/game.php?a=1&is_client=1&domain=s7")
    fixture.command("navigate", game)
    fixture.wait_loaded(game)
    assert fixture.page_loads()[2:4] == [("started", game), ("finished", game)]
    assert all(e["window"] == "main" for e in fixture.events("page-load"))

    # A navigation the page starts itself (the login form, answered with a redirect) ends on
    # the game page too.
    fixture.command("navigate", start)
    wait_until(lambda: fixture.page_loads().count(("finished", start)) == 2,
               "the login page to load again")
    count = len(fixture.page_loads())
    fixture.command("run_script", 'document.getElementById("login").submit();')
    default_game = site.url("/vtra/client/game.php?a=1&is_client=1&domain=s7")
    wait_until(lambda: ("finished", default_game) in fixture.page_loads()[count:],
               "the game page after logging in")
    # Both events carry the page reached, not the address before the redirect.
    assert fixture.page_loads()[count:] == [("started", default_game), ("finished", default_game)]

    count = len(fixture.page_loads())
    base = site.url("/vtra/")
    fixture.command("navigate", site.url("/redirect?to=/vtra/"))
    fixture.wait_loaded(base)
    assert fixture.page_loads()[count:] == [("started", base), ("finished", base)]


def test_run_script_reaches_the_page(launch, fixture_bin, site):
    fixture = start_fixture(launch, fixture_bin, site.url("/vtra/"))
    fixture.wait_loaded(site.url("/vtra/"))
    fixture.command("run_script", 'siteReport({event: "ran", text: "中文 \\"q\\""});')
    body = site.wait_for_event("ran")
    assert body["text"] == '中文 "q"' and body["href"] == site.url("/vtra/")


def test_engine_mute_state_follows_the_native_webview(launch, fixture_bin, site):
    fixture = start_fixture(launch, fixture_bin, site.url("/test/audio.html"))
    assert fixture.query()["muted"] is False
    fixture.command("set_muted", True)
    assert fixture.query()["muted"] is True
    fixture.command("set_muted", False)
    assert fixture.query()["muted"] is False


@pytest.mark.parametrize("host", ["127.0.0.1", "localhost"])
def test_test_certificate_is_trusted_for_each_name_it_holds(launch, fixture_bin, site, host):
    url = site.url("/vtra/", host=host)
    fixture = start_fixture(launch, fixture_bin, url)
    record = site.wait_for(lambda b: b.get("event") == "load" and b["href"] == url,
                           f"the page at {host} to load")
    assert record["host"] == f"{host}:{site.https_port}" and record["scheme"] == "https"
    assert fixture.query()["url"] == url


@pytest.mark.parametrize("server", ["trusted", "a name it does not hold", "another certificate"])
def test_trust_goes_to_that_certificate_for_its_own_names_only(launch, fixture_bin, site,
                                                               cert_dir, tmp_path, server):
    if server == "another certificate":
        other = str(tmp_path / "other-cert")
        subprocess.run([os.path.join(HERE, "..", "site", "make-cert.sh"), other], check=True)
        # Made just now, for the same names: only the certificate differs.
        probe = TlsProbe("127.0.0.1", f"{other}/cert.pem", f"{other}/key.pem")
    else:
        # 127.0.0.2 reaches this host too, but the certificate does not name it.
        host = "127.0.0.1" if server == "trusted" else "127.0.0.2"
        probe = TlsProbe(host, f"{cert_dir}/cert.pem", f"{cert_dir}/key.pem")
    try:
        fixture = start_fixture(launch, fixture_bin, probe.url("/probe/"))
        wait_until(probe.handshakes, "the web view to connect to the server")
        if server == "trusted":
            wait_until(probe.requests, "the page's request")
            assert probe.requests()[0].startswith("GET /probe/ ")
            return
        # A page the build trusts loads after the refused one: had anything been sent over the
        # refused connection, it would have been sent by then.
        fixture.command("navigate", site.url("/vtra/"))
        fixture.wait_loaded(site.url("/vtra/"))
        assert probe.requests() == []
        assert all(h.startswith("failed") for h in probe.handshakes()), probe.handshakes()
    finally:
        probe.close()


def test_local_pages_are_served_with_types_and_a_404_for_a_miss(launch, fixture_bin):
    fixture = start_fixture(launch, fixture_bin, "app:index.html")
    fixture.wait_loaded("skiff://localhost/index.html")
    report = wait_until(lambda: fixture.invocations("echo"), "the local page's report")[0]
    assert report["origin"] == "local"
    payload = report["payload"]
    assert "error" not in payload, payload
    assert payload["data_status"] == 200
    assert payload["data_type"].startswith("application/json")
    assert payload["data"] == {"local": True, "text": "本地"}
    assert payload["style_type"].startswith("text/css")
    assert payload["missing_status"] == 404
    assert payload["csp"] is None  # no policy configured, so no content-security header


def test_missing_local_page_loads_as_an_error_page_without_a_crash(launch, fixture_bin):
    fixture = start_fixture(launch, fixture_bin, "app:index.html")
    fixture.wait_loaded("skiff://localhost/index.html")
    fixture.command("navigate", "skiff://localhost/nowhere/missing.html")
    fixture.wait_loaded("skiff://localhost/nowhere/missing.html")
    assert fixture.command("run_script", "void 0") is None
    assert fixture.running()
