"""A session bus that can start no service: neither a notification service nor a second
accessibility bus, whose launcher would take over the desktop's accessibility socket."""

import contextlib
import subprocess

from harness.procs import stop_pid

CONFIG = """<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


@contextlib.contextmanager
def silent_session_bus(directory, env):
    """Yields the address of a fresh session bus in `directory`; stops it afterwards."""
    config = directory / "silent-bus.conf"
    config.write_text(CONFIG.format(dir=directory))
    address, pid = subprocess.run(
        ["dbus-daemon", f"--config-file={config}", "--fork", "--print-address=1",
         "--print-pid=1"], capture_output=True, text=True, check=True,
        env=env).stdout.split("\n")[:2]
    try:
        yield address
    finally:
        stop_pid(int(pid))
