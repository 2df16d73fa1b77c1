"""The stand-in site as the tests see it: started on its fixed ports, its record of reports read
over HTTPS with the test certificate."""

import json
import os
import ssl
import sys
import urllib.parse
import urllib.request

from .procs import Background
from .wait import wait_until

SITE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "site")
HTTPS_PORT = 47443
HTTP_PORT = 47080


class Site:
    def __init__(self, cert_dir: str, log_dir: str, https_port: int = HTTPS_PORT,
                 http_port: int = HTTP_PORT):
        self.cert_dir = cert_dir
        self.log_dir = log_dir
        self.https_port = https_port
        self.http_port = http_port
        self.process: Background | None = None
        self.context = ssl.create_default_context(cafile=os.path.join(cert_dir, "cert.pem"))

    # -- life ------------------------------------------------------------------------------------
    def start(self) -> "Site":
        self.process = Background(
            "site",
            [sys.executable, os.path.join(SITE_DIR, "server.py"), "--cert", self.cert_dir,
             "--https-port", str(self.https_port), "--http-port", str(self.http_port),
             "--log", os.path.join(self.log_dir, "site-requests.log")],
            dict(os.environ), os.path.join(self.log_dir, "site.log"))

        def ready() -> bool:
            if not self.process.running():
                with open(os.path.join(self.log_dir, "site.log"), errors="replace") as log:
                    text = log.read()[-500:]
                hint = (f" (the build names the fixed ports {self.https_port} and {self.http_port};"
                        " is another end-to-end run using them?)" if "in use" in text else "")
                raise RuntimeError(f"the stand-in site stopped: {text.strip()}{hint}")
            try:
                self.reports()
                return True
            except OSError:
                return False

        wait_until(ready, "the stand-in site to listen")
        return self

    def stop(self) -> None:
        if self.process is not None:
            self.process.stop()
            self.process = None

    # -- addresses -------------------------------------------------------------------------------
    @property
    def host(self) -> str:
        """What the test build's VANTORRA_SITE_HOST names."""
        return f"127.0.0.1:{self.https_port}"

    def url(self, path: str, host: str = "127.0.0.1", scheme: str = "https") -> str:
        port = self.https_port if scheme == "https" else self.http_port
        return f"{scheme}://{host}:{port}{path}"

    def other_origin_url(self, path: str) -> str:
        """The same server under another host name: another origin, and another site."""
        return self.url(path, host="localhost")

    def run_page(self, script: str, host: str = "127.0.0.1", scheme: str = "https") -> str:
        """A page that runs `script` (an async function body) and reports its value or error."""
        return self.url("/test/run.html", host, scheme) + "#" + urllib.parse.quote(script, safe="")

    def invoke_page(self, calls: list, tag: str = "t", parallel: bool = False,
                    host: str = "127.0.0.1", scheme: str = "https") -> str:
        """A page that calls each [command, args] through the shell's page API and reports each
        result."""
        spec = json.dumps({"tag": tag, "parallel": parallel, "calls": calls})
        return self.url("/test/invoke.html", host, scheme) + "#" + urllib.parse.quote(spec, safe="")

    def frame_page(self, child_url: str) -> str:
        return self.url("/test/frame.html?src=" + urllib.parse.quote(child_url, safe=""))

    # -- the record ------------------------------------------------------------------------------
    def _request(self, method: str, path: str, body: bytes | None = None) -> bytes:
        request = urllib.request.Request(self.url(path), data=body, method=method)
        with urllib.request.urlopen(request, context=self.context, timeout=10) as response:
            return response.read()

    def reports(self) -> list[dict]:
        """Everything pages reported, oldest first: each with host, scheme, origin, referer and
        the page's body."""
        return json.loads(self._request("GET", "/reports"))

    def bodies(self, event: str | None = None) -> list:
        return [r["body"] for r in self.reports()
                if event is None or (isinstance(r["body"], dict) and r["body"].get("event") == event)]

    def clear(self) -> None:
        self._request("POST", "/reports/clear", b"")

    def set_login_query(self, query: str) -> None:
        """The game-page query that the login form's next submission leads to."""
        self._request("POST", "/control/login-query", query.encode("utf-8"))

    def set_login_location(self, location: str) -> None:
        """Where the login form's next submission leads instead of a game page (a path with
        query and fragment); empty for the game page."""
        self._request("POST", "/control/login-location", location.encode("utf-8"))

    def wait_for(self, predicate, what: str, timeout: float = 20.0) -> dict:
        """The first report whose body satisfies `predicate`."""
        def find():
            for record in self.reports():
                body = record["body"]
                if isinstance(body, dict) and predicate(body):
                    return record
            return None

        return wait_until(find, what, timeout)

    def wait_for_event(self, event: str, timeout: float = 20.0, **fields) -> dict:
        def matches(body: dict) -> bool:
            return body.get("event") == event and all(body.get(k) == v for k, v in fields.items())

        return self.wait_for(matches, f"a page report {event} {fields or ''}", timeout)["body"]
