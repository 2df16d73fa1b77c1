"""The stand-in site itself, which every other test leans on: its certificate's names, where
logging in leads, and its record of reports. No display needed."""

import json
import ssl
import urllib.error
import urllib.request

import pytest


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def fetch(site, url: str, data: bytes | None = None, method: str | None = None,
          headers: dict | None = None):
    """(status, headers, body) without following redirects."""
    opener = urllib.request.build_opener(NoRedirect(),
                                         urllib.request.HTTPSHandler(context=site.context))
    try:
        request = urllib.request.Request(url, data=data, method=method, headers=headers or {})
        with opener.open(request, timeout=10) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


@pytest.mark.parametrize("host", ["127.0.0.1", "localhost"])
def test_certificate_holds_both_names_and_the_plain_port_serves_the_same_pages(site, host):
    status, _, body = fetch(site, site.url("/vtra/client/login.php", host=host))
    assert status == 200 and "进入游戏".encode() in body
    status, _, plain = fetch(site, site.url("/vtra/client/login.php", host=host, scheme="http"))
    assert status == 200 and plain == body


def test_certificate_is_refused_without_the_test_trust(site):
    with pytest.raises(urllib.error.URLError) as refused:
        urllib.request.urlopen(site.url("/vtra/"), context=ssl.create_default_context(),
                               timeout=10)
    assert isinstance(refused.value.reason, ssl.SSLCertVerificationError)


@pytest.mark.parametrize("form, control, location", [
    ("user=a&domain=s7&query=", None, "/vtra/client/game.php?a=1&is_client=1&domain=s7"),
    ("user=a&domain=s9&query=", None, "/vtra/client/game.php?a=1&is_client=1&domain=s9"),
    ("user=a&domain=s7&query=is_client%3D1%26x%3D2", None, "/vtra/client/game.php?is_client=1&x=2"),
    ("user=a&domain=s7&query=", ("query", "is_client=1&domain=sss"),
     "/vtra/client/game.php?is_client=1&domain=sss"),
    ("user=a&domain=s7&query=", ("location", "/test/run.html#x"), "/test/run.html#x"),
])
def test_logging_in_leads_to_the_game_page_asked_for(site, form, control, location):
    if control and control[0] == "query":
        site.set_login_query(control[1])
    if control and control[0] == "location":
        site.set_login_location(control[1])
    status, headers, _ = fetch(site, site.url("/vtra/client/login.php"), form.encode())
    assert status == 303 and headers["Location"] == location


def test_game_page_shows_its_query_and_any_path_is_a_page(site):
    status, _, body = fetch(site, site.url("/vtra/client/game.php?a=1&is_client=1&domain=s7"))
    assert status == 200 and b"a=1&amp;is_client=1&amp;domain=s7" in body
    assert fetch(site, site.url("/some/other/path?x=1"))[0] == 200
    assert fetch(site, site.url("/status/404"))[0] == 404


def test_reports_are_recorded_with_their_origin_and_cleared(site):
    fetch(site, site.url("/report", host="localhost"), json.dumps({"event": "e", "n": 1}).encode())
    fetch(site, site.url("/report", scheme="http"), b"plain text")
    records = site.reports()
    assert [r["body"] for r in records] == [{"event": "e", "n": 1}, "plain text"]
    assert [(r["scheme"], r["host"]) for r in records] == [
        ("https", f"localhost:{site.https_port}"), ("http", f"127.0.0.1:{site.http_port}")]
    site.clear()
    assert site.reports() == []
    assert fetch(site, site.url("/report"), b"x" * (2 << 20))[0] == 413


@pytest.mark.parametrize("asked, status, part", [
    (None, 200, slice(None)),
    ("bytes=44-", 206, slice(44, None)),
    ("bytes=0-9", 206, slice(0, 10)),
    ("bytes=-10", 206, slice(-10, None)),
    ("bytes=2-4,6-8", 206, slice(2, 5)),
    ("pages=1-2", 200, slice(None)),
    ("bytes=999999999-", 416, slice(0, 0)),
])
def test_tone_is_served_whole_or_in_the_byte_range_asked_for(site, asked, status, part):
    # The engine's media player loops a sound by asking for a range from its start.
    whole = fetch(site, site.url("/test/tone.wav"))[2]
    got_status, headers, body = fetch(site, site.url("/test/tone.wav"),
                                      headers={"Range": asked} if asked else None)
    assert (got_status, body) == (status, whole[part])
    if status == 206:
        first = len(whole) - len(body) if asked.startswith("bytes=-") else part.start
        assert headers["Content-Range"] == f"bytes {first}-{first + len(body) - 1}/{len(whole)}"
