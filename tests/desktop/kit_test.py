#!/usr/bin/python3
"""The kit's own promises: a wait gives up saying what it saw, lets no
unexpected error pass for "not yet", and a session ends what it started.

usage: kit_test.py [unittest options]
"""
import os
import time
import unittest

import kit


class WaitFor(unittest.TestCase):
    def test_returns_the_first_true_value(self):
        answers = iter([None, False, kit.NotYet("warming up"), "ready"])
        self.assertEqual(kit.wait_for("an answer", lambda: next(answers), deadline=5), "ready")

    def test_an_unexpected_error_fails_at_once(self):
        def broken():
            raise TypeError("a fault in the probe")
        started = time.monotonic()
        with self.assertRaises(TypeError):
            kit.wait_for("a broken probe", broken, deadline=2)
        self.assertLess(time.monotonic() - started, 1)

    def test_giving_up_names_the_condition_and_what_was_seen_last(self):
        def still_wrong():
            raise OSError("not listening yet")
        with self.assertRaises(kit.Failure) as failure:
            kit.wait_for("the server", still_wrong, deadline=0.1, tolerate=(OSError,))
        self.assertIn("the server", str(failure.exception))
        self.assertIn("not listening yet", str(failure.exception))
        with self.assertRaises(kit.Failure) as failure:
            kit.wait_for("the window", lambda: kit.NotYet("at 10,20"), deadline=0.1)
        self.assertIn("at 10,20", str(failure.exception))


class SessionCleanUp(unittest.TestCase):
    def test_closing_ends_what_it_started(self):
        session = kit.Session("kit")
        session.start_xvfb()
        session.start_dbus()
        started = [process for _, process in session.started]
        runtime = session.runtime
        session.close()
        self.assertTrue(all(process.poll() is not None for process in started))
        self.assertEqual(kit._descendants(), [])
        self.assertFalse(os.path.exists(runtime))


if __name__ == "__main__":
    kit.main()
