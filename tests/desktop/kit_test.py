#!/usr/bin/python3
"""The kit's own promises: a wait gives up saying what it saw, lets no
unexpected error pass for "not yet", and a session ends what it started.

usage: kit_test.py KEYMAP_TOOL [unittest options]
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


class KeymapTool(unittest.TestCase):
    """What calcolatrice-keymap prints, which every script clicks by: a few
    controls' places, written out here from the window's drawing."""

    EXPECTED = {  # name: left, top, width, height, kind, spoken
        "face": (-8, -8, 249, 345, "face", ""),
        "Readout": (24, 24, 184, 33, "display", "display"),
        "off": (88, 88, 37, 24, "off", "spegni"),
        "memory": (24, 88, 41, 25, "memory", ""),
        "number7": (56, 168, 41, 25, "key", "sette"),
        "operator1": (176, 224, 41, 65, "key", "più"),
        "cancelentry": (16, 264, 41, 25, "key", "cancella numero"),
    }

    def test_places_kinds_and_names(self):
        keymap = kit.Keymap(kit.ARGS["keymap"])
        for name, (left, top, width, height, kind, spoken) in self.EXPECTED.items():
            control = keymap[name]
            self.assertEqual((control.rect, control.kind, control.spoken),
                             ((left, top, width, height), kind, spoken), name)
        self.assertEqual(len(keymap.spoken_names("key")), 23)


if __name__ == "__main__":
    kit.main("keymap")
