"""Wayland compositors for a session."""

import os
import select
import socket
import subprocess
import time

from .waiting import DEADLINE_SECONDS, check


def start_weston(session):
    """weston's headless compositor with its desktop shell. It tells it
    is ready the way it tells systemd: READY=1 in a datagram to the
    socket named by NOTIFY_SOCKET, once its shell and modules are loaded
    and its listening socket is made."""
    notify_path = os.path.join(session.runtime, "weston-ready")
    log_path = os.path.join(session.runtime, "weston.log")
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as ready:
        ready.bind(notify_path)
        weston = session._started("weston", subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=calc-wayland", "--no-config",
             "--idle-time=0", "--width=640", "--height=480", "--modules=systemd-notify.so",
             f"--log={log_path}"],
            env=dict(session.env, NOTIFY_SOCKET=notify_path), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        end = time.monotonic() + DEADLINE_SECONDS
        while True:
            check(weston.poll() is None,
                  f"weston ended at start with status {weston.returncode}:\n" + session.read_file(log_path))
            left = end - time.monotonic()
            check(left > 0, f"weston was not ready within {DEADLINE_SECONDS} s:\n" + session.read_file(log_path))
            readable, _, _ = select.select([ready], [], [], min(left, 0.5))
            if readable and b"READY=1" in ready.recv(4096).split(b"\n"):
                break
    session.env["WAYLAND_DISPLAY"] = "calc-wayland"
    return weston
