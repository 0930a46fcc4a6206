"""Real pointer input on a Wayland compositor, given the way a device gives
it: a small Wayland client of the tests' own, speaking the wire protocol
itself, that makes a virtual pointer where the compositor offers one
(wlroots' zwlr_virtual_pointer_v1 on sway, KDE's org_kde_kwin_fake_input on
kwin_wayland); mutter takes pointer input through its RemoteDesktop D-Bus
interface. Every driver moves the pointer to a place on the screen, presses
and releases the left button, and makes a round trip with the compositor:
once it returns, the compositor has dealt with everything sent before.

Opcodes are those of the protocols' XML (wayland.xml; wlr-protocols'
wlr-virtual-pointer-unstable-v1.xml; plasma-wayland-protocols'
fake-input.xml)."""

import os
import socket
import struct
import time

from .waiting import DEADLINE_SECONDS, Failure, check

BTN_LEFT = 0x110
KEYS = {"Return": 28, "Escape": 1}  # evdev key codes

# A keymap for a virtual keyboard, compiled by the compositor from its own
# XKB data: an ordinary PC keyboard with the US layout.
KEYMAP = (b'xkb_keymap { xkb_keycodes { include "evdev+aliases(qwerty)" }; xkb_types { include "complete" }; '
          b'xkb_compat { include "complete" }; xkb_symbols { include "pc+us+inet(evdev)" }; };\0')


def _fixed(value):
    return int(round(value * 256))


class WireClient:
    """A Wayland connection that sends requests and reads only what it needs
    of the events: the registry's globals, sync callbacks and errors."""

    def __init__(self, socket_path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(socket_path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.outgoing = b""
        self.globals = {}  # interface -> (name, version)
        self.done = set()
        self.registry = self.new_id()
        self.request(1, 1, "n", self.registry)  # wl_display.get_registry
        self.round_trip()

    def close(self):
        self.socket.close()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def request(self, obj, opcode, signature, *args, flush=True):
        """Queues a request; signature letters: u uint, i int, f fixed,
        s string, o object (0 for null), n new id."""
        body = b""
        for kind, arg in zip(signature, args):
            if kind in "uon":
                body += struct.pack("<I", arg)
            elif kind == "i":
                body += struct.pack("<i", arg)
            elif kind == "f":
                body += struct.pack("<i", _fixed(arg))
            elif kind == "s":
                data = arg.encode() + b"\0"
                body += struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
        self.outgoing += struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body
        if flush:
            self.flush()

    def flush(self, fds=()):
        if fds:
            self.socket.sendmsg([self.outgoing], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack(f"<{len(fds)}i", *fds))])
        else:
            self.socket.sendall(self.outgoing)
        self.outgoing = b""

    def bind(self, interface, version):
        check(interface in self.globals, f"the compositor offers no {interface} "
              f"(it offers {sorted(self.globals)})")
        name, offered = self.globals[interface]
        new = self.new_id()
        # wl_registry.bind: a new id without a type goes as interface, version, id.
        self.request(self.registry, 0, "usun", name, interface, min(version, offered), new)
        return new

    def round_trip(self):
        """wl_display.sync: returns once the compositor has answered, so
        has dealt with every request sent before."""
        callback = self.new_id()
        self.request(1, 0, "n", callback)
        end = time.monotonic() + DEADLINE_SECONDS
        while callback not in self.done:
            left = end - time.monotonic()
            check(left > 0, f"the compositor did not answer a sync within {DEADLINE_SECONDS} s")
            self.socket.settimeout(left)
            chunk = self.socket.recv(65536)
            check(chunk != b"", "the compositor closed the connection of the tests' pointer")
            self.buffer += chunk
            self._read_events()
        self.done.discard(callback)

    def _read_events(self):
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                return
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                failed, code = struct.unpack_from("<II", body)
                length = struct.unpack_from("<I", body, 8)[0]
                raise Failure(f"the compositor refused a request of the tests' pointer on object {failed}, "
                              f"code {code}: {body[12:12 + length - 1].decode(errors='replace')}")
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)
            elif opcode == 0 and obj not in (1, self.registry):  # wl_callback.done
                self.done.add(obj)


def _millis():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


class _WireDevice:
    """An input device of the tests' own, over its own connection to the
    compositor (self.wire)."""

    def flush(self):
        self.wire.flush()

    def round_trip(self):
        self.wire.round_trip()

    def close(self):
        self.wire.close()


class VirtualPointer(_WireDevice):
    """A pointer device of the tests' own on a wlroots compositor (sway):
    zwlr_virtual_pointer_v1, absolute motion over the whole output."""

    def __init__(self, socket_path, screen):
        self.wire = WireClient(socket_path)
        self.screen = screen
        manager = self.wire.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self.wire.new_id()
        self.wire.request(manager, 0, "on", 0, self.pointer)  # create_virtual_pointer(seat: default)
        self.wire.round_trip()

    def _frame(self, flush):
        self.wire.request(self.pointer, 4, "", flush=flush)

    def move(self, x, y, flush=True):
        width, height = self.screen
        self.wire.request(self.pointer, 1, "uuuuu", _millis(), int(x), int(y), width, height, flush=False)
        self._frame(flush)

    def button(self, down, flush=True):
        self.wire.request(self.pointer, 2, "uuu", _millis(), BTN_LEFT, 1 if down else 0, flush=False)
        self._frame(flush)


class VirtualKeyboard(_WireDevice):
    """A keyboard of the tests' own on a wlroots compositor:
    zwp_virtual_keyboard_v1 with an ordinary keymap."""

    def __init__(self, socket_path):
        self.wire = WireClient(socket_path)
        seat = self.wire.bind("wl_seat", 1)
        manager = self.wire.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self.wire.new_id()
        self.wire.request(manager, 0, "on", seat, self.keyboard)  # create_virtual_keyboard
        keymap = os.memfd_create("calc-keymap")
        try:
            os.write(keymap, KEYMAP)
            # keymap(format xkb_v1, fd, size): the fd goes beside the message.
            self.wire.request(self.keyboard, 0, "uu", 1, len(KEYMAP), flush=False)
            self.wire.flush(fds=(keymap,))
        finally:
            os.close(keymap)
        self.wire.round_trip()

    def tap(self, name):
        """Presses and releases a key (Return, Escape)."""
        for state in (1, 0):
            self.wire.request(self.keyboard, 1, "uuu", _millis(), KEYS[name], state, flush=False)
        self.wire.flush()
        self.wire.round_trip()


class FakeInput(_WireDevice):
    """KDE's fake input on kwin_wayland (org_kde_kwin_fake_input, version
    4 for absolute motion). kwin takes it only from a client that has
    authenticated, which it grants without asking when started with
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1."""

    def __init__(self, socket_path, screen):
        self.wire = WireClient(socket_path)
        self.screen = screen
        self.fake = self.wire.bind("org_kde_kwin_fake_input", 4)
        self.wire.request(self.fake, 0, "ss", "calcolatrice tests", "pointer input for the tests")
        self.wire.round_trip()

    def move(self, x, y, flush=True):
        self.wire.request(self.fake, 9, "ff", x, y, flush=flush)  # pointer_motion_absolute

    def button(self, down, flush=True):
        self.wire.request(self.fake, 2, "uu", BTN_LEFT, 1 if down else 0, flush=flush)

    def tap(self, name):
        """Presses and releases a key (Return, Escape): keyboard_key."""
        for state in (1, 0):
            self.wire.request(self.fake, 10, "uu", KEYS[name], state, flush=False)
        self.wire.flush()
        self.wire.round_trip()

