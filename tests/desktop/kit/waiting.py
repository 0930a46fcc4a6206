"""One way to fail and one way to wait. A wait names what it waits for,
tolerates only the errors it is told to, and says what it saw last when it
gives up."""

import time

DEADLINE_SECONDS = 30  # bounds each wait; a healthy wait takes a fraction of a second
POLL_SECONDS = 0.02


class Failure(AssertionError):
    """A check that did not hold; unittest reports it as a failure."""


def check(condition, message):
    if not condition:
        raise Failure(message)


class NotYet:
    """What a probe returns while its condition does not hold yet, saying
    what it saw; false, so a probe may also just return None or False."""

    def __init__(self, seen):
        self.seen = seen

    def __bool__(self):
        return False

    def __repr__(self):
        return str(self.seen)


def wait_for(what, probe, deadline=DEADLINE_SECONDS, tolerate=()):
    """Polls probe() until it returns a true value, and returns that value.

    what names the awaited condition (or is a function that names it).
    Only exceptions of the types in tolerate count as "not yet"; any other
    propagates at once, a Failure included. Giving up, the Failure says what
    the probe returned or raised last."""
    end = time.monotonic() + deadline
    last = "nothing"
    while True:
        try:
            result = probe()
        except tolerate as error:
            last = f"{type(error).__name__}: {error}"
        else:
            if result:
                return result
            last = repr(result)
        if time.monotonic() > end:
            name = what() if callable(what) else what
            raise Failure(f"gave up waiting for {name} after {deadline} s; last seen: {last}")
        time.sleep(POLL_SECONDS)
