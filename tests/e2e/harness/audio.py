"""The desktop's sound server (PulseAudio with a null sink), where the engine's mute state of a
playing page shows as the mute flag of its stream."""

import os
import shutil
import struct
import subprocess

from .procs import Background
from .wait import wait_until


def start_sound_server(env: dict, log_path: str) -> Background | None:
    """Starts PulseAudio on `env`'s XDG_RUNTIME_DIR; None when it is not installed."""
    if shutil.which("pulseaudio") is None or shutil.which("pactl") is None:
        return None
    server = Background(
        "pulseaudio",
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--use-pid-file=no", "-L", "module-native-protocol-unix",
         "-L", "module-null-sink sink_name=e2e", "--log-target=stderr"],
        env, log_path)
    wait_until(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True,
                                      timeout=10).returncode == 0, "the sound server")
    return server


def sink_inputs(env: dict) -> list[dict]:
    """Each playing stream: its fields ("Mute", "Corked", ...) and properties
    ("application.process.binary", ...), all as text."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True,
                         text=True, timeout=10).stdout
    streams, current = [], None
    for line in out.splitlines():
        if line.startswith("Sink Input #"):
            current = {}
            streams.append(current)
        elif current is not None and ": " in line and not line.startswith("\t\t"):
            key, _, value = line.strip().partition(": ")
            current[key] = value
        elif current is not None and " = " in line:
            key, _, value = line.strip().partition(" = ")
            current[key] = value.strip('"')
    return streams


def streams_of_binary(env: dict, binary: str) -> list[dict]:
    return [s for s in sink_inputs(env)
            if os.path.basename(s.get("application.process.binary", "")) == binary]


def loudest_sample(env: dict, seconds: float = 0.5) -> int:
    """The loudest sample that reaches the null sink over `seconds`: 0 when nothing sounds, be it
    muted, corked or stopped."""
    recorded = subprocess.run(
        ["timeout", str(seconds), "parec", "-d", "e2e.monitor", "--raw", "--format=s16le",
         "--channels=1", "--rate=22050"], env=env, capture_output=True, timeout=10 + seconds).stdout
    count = len(recorded) // 2
    return max((abs(s) for s in struct.unpack(f"<{count}h", recorded[:count * 2])), default=0)
