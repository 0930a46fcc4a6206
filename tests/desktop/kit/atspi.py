"""The program as a screen reader works it (pyatspi)."""

from .session import Keymap, Session
from .waiting import NotYet, check

# 4567 put in the memory and the display cleared: no one is to hear 4567 now.
MEMORY_4567 = [("quattro", "4,"), ("cinque", "45,"), ("sei", "456,"), ("sette", "4567,"),
               ("memoria più", "4567,"), ("cancella tutto", "0,")]


class Accessibility:
    """The program as a screen reader works it. pyatspi connects to the
    accessibility bus of the first session that uses it, for the life of the
    script: one session per script, programs as many as needed."""

    def __init__(self, session, keymap):
        session.publish_environment()
        import pyatspi
        self.pyatspi = pyatspi
        self.session = session
        self.keymap = keymap

    def application(self):
        """The running program on the accessibility bus."""
        pid = self.session.program.pid

        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == "calcolatrice" and app.get_process_id() == pid:
                    return app
            return None

        return self.session.wait_for("the application 'calcolatrice' on the accessibility bus", find)

    def descendants(self, root, predicate=lambda _: True):
        return self.pyatspi.utils.findAllDescendants(root, predicate)

    def keys(self, app):
        """The push buttons of the window by name: every key and OFF as the
        key map names them, and no others, each with a Press action."""
        expected = set(self.keymap.spoken_names("key", "off"))
        seen = []

        def all_there():
            seen[:] = self.descendants(app, lambda a: a.getRole() == self.pyatspi.ROLE_PUSH_BUTTON)
            return len(seen) >= len(expected) or NotYet(sorted(b.name for b in seen))

        self.session.wait_for("the calculator's keys", all_there)
        by_name = {}
        for button in seen:
            check(button.name not in by_name, f"two push buttons are named {button.name!r}")
            self.press_action(button)
            by_name[button.name] = button
        check(set(by_name) == expected, f"push buttons differ: missing {sorted(expected - set(by_name))}, "
              f"unexpected {sorted(set(by_name) - expected)}")
        return by_name

    def display(self, app):
        """The display: the one accessible described as 'display', a label."""
        displays = self.descendants(app, lambda a: a.description == "display")
        check(len(displays) == 1, f"expected one accessible described as 'display', found {len(displays)}")
        check(displays[0].getRole() == self.pyatspi.ROLE_LABEL,
              f"the display's role is {displays[0].getRoleName()!r}, not label")
        return displays[0]

    @staticmethod
    def read(accessible):
        """The accessible's name, asked afresh."""
        accessible.clearCache()
        return accessible.name

    def has_state(self, accessible, state):
        accessible.clearCache()
        return accessible.getState().contains(getattr(self.pyatspi, "STATE_" + state))

    def press_action(self, accessible):
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"{accessible.name!r} has no Press action (actions: {names})")
        return action, names.index("Press")

    def press(self, button):
        """Presses the button through its Press action and returns once the
        press is over. A push button's Press is Qt's animated click: held
        down at once, clicked from a timer a moment later; once it is no
        longer down, the click, and whatever it does short of a nested
        event loop, has run."""
        action, index = self.press_action(button)
        check(action.doAction(index), f"the Press action of {button.name!r} was refused")
        self.session.wait_for(f"the press of {button.name!r} to end",
                              lambda: not self.has_state(button, "PRESSED"))

    def press_reading(self, keys, display, steps):
        """Presses each named key in turn and checks the display after it:
        steps are (key name, display text) pairs."""
        for number, (key, shown) in enumerate(steps, 1):
            self.press(keys[key])
            now = self.read(display)
            check(now == shown, f"step {number}: the display reads {now!r} after {key!r}, not {shown!r}")

    def end_with_off(self, keys):
        """Presses OFF once, then only waits for the program to end: nothing
        more goes over the bus to a program that is ending."""
        action, index = self.press_action(keys[self.keymap.spoken_names("off")[0]])
        action.doAction(index)
        status = self.session.wait_for_exit("OFF was pressed")
        check(status == 0, f"OFF ended the program with status {status}")

    def holders_of(self, app, number):
        """The descriptions (or roles) of the program's accessible objects
        whose name, description, text or value holds the number."""
        found = []
        for accessible in [app, *self.descendants(app)]:
            accessible.clearCache()
            said = [accessible.name or "", accessible.description or ""]
            try:
                said.append(accessible.queryText().getText(0, -1))
            except NotImplementedError:
                pass
            try:
                said.append(str(accessible.queryValue().currentValue))
            except NotImplementedError:
                pass
            if any(number in text for text in said):
                found.append(accessible.description or accessible.getRoleName())
        return found

    def other_windows(self, app):
        """The program's windows besides the calculator's own frame, asked afresh."""
        app.clearCache()
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return [w for w in windows if w.getRole() != self.pyatspi.ROLE_FRAME]


def accessible_session(name, keymap_tool, display):
    """A session for a script whose scenarios work the program through
    AT-SPI, one program each: a display server ("xvfb" or "weston"), a
    private session bus, and the Accessibility that speaks on it."""
    session = Session(name)
    try:
        session.start_dbus()
        {"xvfb": session.start_xvfb, "weston": session.start_weston}[display]()
        return session, Accessibility(session, Keymap(keymap_tool))
    except BaseException:
        session.close()
        raise
