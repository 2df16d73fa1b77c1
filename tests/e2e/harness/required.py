"""What a run needs. Under CI (CI=true) a missing program or service fails the test that needs
it; elsewhere the test is skipped with the reason."""

import os

import pytest


def under_ci() -> bool:
    return os.environ.get("CI") == "true"


def missing(reason: str):
    if under_ci():
        pytest.fail(f"{reason}: required under CI", pytrace=False)
    pytest.skip(reason)
