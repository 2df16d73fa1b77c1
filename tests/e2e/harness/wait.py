"""Polling with a time-out. Time-outs are generous limits for a condition to come about, never a
measure of speed."""

import time

DEFAULT_TIMEOUT = 15.0


class WaitTimeout(AssertionError):
    pass


def wait_until(predicate, what: str, timeout: float = DEFAULT_TIMEOUT, interval: float = 0.05):
    """Calls `predicate` until it returns a true value, and returns that value."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            last_error = None
        except (OSError, ValueError, LookupError) as error:
            value, last_error = None, error
        if value:
            return value
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


def holds_for(predicate, seconds: float, interval: float = 0.1) -> bool:
    """Whether `predicate` stays true for `seconds`: the check for "nothing happens", which can
    only be made by watching for a while."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(interval)
    return bool(predicate())
