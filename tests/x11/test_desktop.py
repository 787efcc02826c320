#!/usr/bin/env python3
"""Drives the built ostrana program in a real X server (Xvfb + openbox) as a user would.

Usage: test_desktop.py PATH_TO_OSTRANA [--screenshot OUT.png] [unittest options]

Every case copies the executable into a fresh directory with its own ostrana.ini, starts it
on a display of its own, and works it with xdotool's mouse and keyboard. Ciphertexts are
checked against `openssl enc -aes-128-ctr`. Only processes started here are ended, by id.
"""

import ctypes
import filecmp
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

SCREEN_W, SCREEN_H = 1280, 1024
OUTER_W, OUTER_H = 350, 400
APP_TITLE = "Ostrana"

PROGRAM = None
SCREENSHOT = None
DISPLAY = None
_home = tempfile.TemporaryDirectory(prefix="ostrana-home-")
_xvfb = None
_wm = None
_apps = []        # every program run, so that an interrupted run still ends them


# ---------------------------------------------------------------------------------------------
# Processes


def _die_with_parent():
    # Children go too if this script is killed outright (e.g. by a test timeout).
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except Exception:
        pass


def _on_sigterm(signum, frame):
    # unittest records anything but KeyboardInterrupt as a test error and carries on; this
    # one ends the run, and main() ends what is still running.
    raise KeyboardInterrupt


def stop(proc, grace=5.0):
    """Ends one process this script started, and reaps it."""
    if proc is None:
        return
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def x_env(extra=None):
    env = dict(os.environ)
    env["DISPLAY"] = DISPLAY
    # Nothing started here reads or writes the real user's configuration, or their Wayland screen.
    env["HOME"] = _home.name
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update(extra or {})
    return env


def run(*args, check=True, timeout=15):
    result = subprocess.run(list(args), env=x_env(), capture_output=True, text=True,
                            timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (args, result.returncode, result.stderr))
    return result.stdout


def wait_for(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1fs waiting for %s" % (timeout, what))
        time.sleep(interval)


def _display_taken(n):
    return os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n)


def start_x_server():
    """Starts Xvfb on the first free display from :90 up; returns (process, ':n')."""
    for n in range(90, 200):
        if _display_taken(n):
            continue
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H),
             "-nolisten", "tcp", "-displayfd", str(write_fd)],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_fd)
        # Xvfb writes the display number once it accepts clients; EOF means it gave up
        # (another server took the display first).
        with os.fdopen(read_fd) as ready:
            announced = ready.readline().strip()
        if announced == str(n):
            return proc, ":%d" % n
        stop(proc)
    raise RuntimeError("no free X display found")


def start_window_manager():
    proc = subprocess.Popen(["openbox"], env=x_env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)

    def managing():
        if proc.poll() is not None:
            raise RuntimeError("openbox exited with %d" % proc.returncode)
        out = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return re.search(r"window id # 0x[0-9a-f]+", out) is not None

    wait_for(managing, 10, "openbox to manage the screen")
    return proc


def setUpModule():
    global _xvfb, _wm, DISPLAY
    _xvfb, DISPLAY = start_x_server()
    try:
        wait_for(lambda: subprocess.run(["xdpyinfo"], env=x_env(), capture_output=True)
                 .returncode == 0, 10, "xdpyinfo")
        _wm = start_window_manager()
    except BaseException:
        stop(_xvfb)
        raise


def tearDownModule():
    stop(_wm)
    stop(_xvfb)


# ---------------------------------------------------------------------------------------------
# X helpers


def visible_windows(title):
    out = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title),
              check=False)
    return [int(w) for w in out.split()]


def active_window():
    out = run("xdotool", "getactivewindow", check=False).strip()
    return int(out) if out.isdigit() else None


def client_geometry(win):
    """(x, y, w, h) of the client area in root coordinates (xwininfo's absolute position)."""
    out = run("xwininfo", "-id", str(win))
    field = lambda name: int(re.search(r"%s:\s+(-?\d+)" % name, out).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def frame_extents(win):
    out = run("xprop", "-id", str(win), "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (int(v) for v in re.findall(r"\d+", out.split("=", 1)[1]))
    return left, right, top, bottom


def outer_geometry(win):
    x, y, w, h = client_geometry(win)
    left, right, top, bottom = frame_extents(win)
    return x - left, y - top, w + left + right, h + top + bottom


def size_hints(win):
    out = run("xprop", "-id", str(win), "WM_NORMAL_HINTS")
    found = lambda which: re.search(r"program specified %s size: (\d+) by (\d+)" % which, out)
    lo, hi = found("minimum"), found("maximum")
    return (tuple(map(int, lo.groups())) if lo else None,
            tuple(map(int, hi.groups())) if hi else None)


def transient_for(win):
    out = run("xprop", "-id", str(win), "WM_TRANSIENT_FOR", check=False)
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def capture(x, y, w, h):
    """The screen's pixels in a rectangle, as packed RGB rows."""
    data = subprocess.run(
        ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
         "-depth", "8", "rgb:-"], env=x_env(), capture_output=True, check=True, timeout=15).stdout
    if len(data) != w * h * 3:
        raise RuntimeError("capture returned %d bytes for %dx%d" % (len(data), w, h))
    return data


def write_png(path, w, h, rgb):
    rows = b"".join(b"\x00" + rgb[r * w * 3:(r + 1) * w * 3] for r in range(h))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def click(x, y):
    run("xdotool", "mousemove", str(x), str(y), "click", "1")


def type_text(text):
    run("xdotool", "type", "--delay", "20", text, timeout=60)


def key(*names):
    run("xdotool", "key", *names)


def openssl_ctr(source, out, key_bytes, iv_bytes):
    subprocess.run(["openssl", "enc", "-aes-128-ctr", "-nopad", "-K", key_bytes.hex(), "-iv",
                    iv_bytes.hex(), "-in", source, "-out", out], check=True, timeout=60)


# ---------------------------------------------------------------------------------------------
# One run of the program


class App:
    """The program copied into a fresh directory beside its ostrana.ini, running on DISPLAY."""

    def __init__(self, workdir, key_text, iv_text, args=(), qt_conf=None):
        self.dir = os.path.join(workdir, "app")
        os.makedirs(self.dir)
        self.exe = os.path.join(self.dir, "ostrana")
        shutil.copy2(PROGRAM, self.exe)
        with open(os.path.join(self.dir, "ostrana.ini"), "w", encoding="utf-8") as f:
            f.write("[defaults]\nkey=%s\niv=%s\n" % (key_text, iv_text))
        if qt_conf:
            Path(self.dir, "qt.conf").write_text(qt_conf)
        runtime = os.path.join(workdir, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.stdout_path = os.path.join(workdir, "stdout.bin")
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(
                [self.exe, *args], cwd=self.dir, stdin=subprocess.DEVNULL, stdout=out,
                stderr=err, env=x_env({"LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": runtime}),
                preexec_fn=_die_with_parent)
        _apps.append(self.proc)
        self.win = None

    def stdout_bytes(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def alive(self):
        return self.proc.poll() is None

    def _mine(self, title):
        if not self.alive():
            raise AssertionError("ostrana exited with %s; stderr: %s"
                                 % (self.proc.returncode, open(self.stderr_path).read()))
        return visible_windows(title)

    def wait_window(self, timeout=20):
        found = wait_for(lambda: self._mine(APP_TITLE), timeout, "the Ostrana window")
        self.win = found[0]
        # The geometry settles once the frame is known; wait until it stops changing.
        last = [None]

        def settled():
            now = outer_geometry(self.win)
            same, last[0] = now == last[0], now
            return same

        wait_for(settled, 10, "the window's geometry to settle", interval=0.1)
        return self.win

    def activate(self, win):
        def active():
            if active_window() == win:
                return True
            run("xdotool", "windowactivate", str(win), check=False)
            return False

        wait_for(active, 5, "window %d to be active" % win, interval=0.1)

    def wait_top_level(self, title, timeout=20):
        """A window with exactly this title that belongs to the main window, made active."""
        win = wait_for(lambda: self._mine(title), timeout, "a window titled %r" % title)[0]
        self.activate(win)
        return win

    def acknowledge(self, title, timeout=20):
        box = self.wait_top_level(title, timeout)
        if transient_for(box) != self.win:
            raise AssertionError("box %r is not owned by the window" % title)
        key("Return")
        wait_for(lambda: box not in visible_windows(title), 5, "box %r to close" % title)

    def choose_in_dialog(self, button, dialog_title, path):
        click(*button)
        dialog = self.wait_top_level(dialog_title)
        if transient_for(dialog) != self.win:
            raise AssertionError("dialog %r is not owned by the window" % dialog_title)
        type_text(path)
        key("Return")
        wait_for(lambda: dialog not in visible_windows(dialog_title), 5, "the dialog to close")

    def layout(self):
        """Centres of the six widgets, top to bottom, found on screen in a column right of the
        labels' text: anything there that differs from the window's background is a widget."""
        x0, y0, w, h = client_geometry(self.win)
        rgb = capture(x0, y0, w, h)
        column, margin = w - 60, 10
        pixel = lambda x, y: rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]
        runs, start = [], None
        for y in range(h):
            inside = pixel(column, y) != pixel(margin, y)
            if inside and start is None:
                start = y
            elif not inside and start is not None:
                runs.append((start, y))
                start = None
        if start is not None:
            runs.append((start, h))
        # A button's gradient crosses the background colour for a row or two: close the gaps.
        merged = []
        for a, b in runs:
            if merged and a - merged[-1][1] <= 3:
                merged[-1] = (merged[-1][0], b)
            else:
                merged.append((a, b))
        runs = [r for r in merged if r[1] - r[0] >= 10]
        if len(runs) != 6:
            raise AssertionError("expected six widgets in column %d, found %s" % (column, runs))
        names = ["file", "dir", "key", "iv", "convert", "status"]
        return {n: (x0 + w // 2, y0 + (a + b) // 2, b - a) for n, (a, b) in zip(names, runs)}

    def close(self):
        """Closes the main window as its close button does; returns the exit status."""
        def gone():
            if not self.alive():
                return True
            run("wmctrl", "-i", "-c", "0x%x" % self.win, check=False)
            return False

        wait_for(gone, 10, "ostrana to exit after the window was closed", interval=0.2)
        return self.proc.returncode

    def stop(self):
        stop(self.proc)


class DesktopCase(unittest.TestCase):
    KEY = "0123456789abcdef"
    IV = "fedcba9876543210"

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="ostrana-x11-")
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.media = os.path.join(self.tmp, "media")
        os.makedirs(self.media)

    def launch(self, key_text=None, iv_text=None, args=(), name="run", qt_conf=None):
        workdir = os.path.join(self.tmp, name)
        os.makedirs(workdir)
        app = App(workdir, self.KEY if key_text is None else key_text,
                  self.IV if iv_text is None else iv_text, args, qt_conf)
        self.addCleanup(app.stop)
        app.wait_window()
        return app

    def make_file(self, name, size):
        path = os.path.join(self.media, name)
        with open(path, "wb") as f:
            f.write(os.urandom(size))
        return path

    def assert_encrypted(self, source, output, key_text, iv_text):
        reference = os.path.join(self.tmp, "reference.bin")
        openssl_ctr(source, reference, key_text.encode("gbk"), iv_text.encode("gbk"))
        self.assertTrue(os.path.exists(output), "no output %s" % output)
        self.assertTrue(filecmp.cmp(reference, output, shallow=False),
                        "%s differs from openssl's ciphertext" % output)


# ---------------------------------------------------------------------------------------------
# The cases


class WindowTest(DesktopCase):
    def look(self, app):
        """The outer geometry and the pixels of the whole framed window."""
        geometry = outer_geometry(app.win)
        return geometry, capture(*geometry)

    def test_fixed_centred_window_closes_with_status_zero(self):
        app = self.launch()
        win = app.win
        geometry, pixels = self.look(app)
        if SCREENSHOT:
            write_png(SCREENSHOT, geometry[2], geometry[3], pixels)

        x, y, w, h = outer_geometry(win)
        self.assertEqual((w, h), (OUTER_W, OUTER_H), "outer size")
        self.assertLessEqual(abs(x - (SCREEN_W - OUTER_W) // 2), 1, "horizontal centre")
        self.assertLessEqual(abs(y - (SCREEN_H - OUTER_H) // 2), 1, "vertical centre")

        client = client_geometry(win)[2:]
        self.assertEqual(size_hints(win), (client, client), "min and max size hints")

        widgets = app.layout()
        for name in ("file", "dir", "convert", "status"):
            self.assertEqual(widgets[name][2], 30, "%s height" % name)

        run("xdotool", "windowsize", str(win), "500", "520")
        time.sleep(0.3)
        self.assertEqual(outer_geometry(win), (x, y, w, h), "after a resize request")

        self.assertEqual(app.close(), 0)

        # Command-line arguments, Qt's own included, change nothing.
        other = self.launch(args=("-reverse", "--foo", "-platform", "offscreen",
                                  "-geometry", "100x100+0+0"), name="with-arguments")
        other_geometry, other_pixels = self.look(other)
        self.assertEqual(other_geometry, geometry)
        self.assertTrue(other_pixels == pixels, "the window looks different with arguments")
        self.assertEqual(other.close(), 0)

    def test_starts_without_the_translation_file(self):
        plugins = next(Path("/usr/lib").glob("*/qt6/plugins"))
        app = self.launch(qt_conf="[Paths]\nPlugins=%s\nTranslations=/nonexistent\n" % plugins)
        click(*app.layout()["convert"][:2])
        app.acknowledge("错误")
        self.assertEqual(app.close(), 0)

    def test_choosing_leaves_no_trace_in_the_home_directory(self):
        shared = Path(_home.name, ".config", "QtProject.conf")
        shared.parent.mkdir(exist_ok=True)
        others = b"; another program's\n[FileDialog]\nhistory=file:///usr\nviewMode=List\n"
        shared.write_bytes(others)
        self.addCleanup(shared.unlink)

        app = self.launch()
        app.choose_in_dialog(app.layout()["dir"][:2], "选择要批量加密的目录", self.media)
        app.acknowledge("选择成功")
        self.assertEqual(app.close(), 0)

        self.assertEqual(shared.read_bytes(), others)
        for path in Path(_home.name).rglob("*"):
            if path.is_file():
                self.assertNotIn(self.media.encode(), path.read_bytes(), path)


class ConversionTest(DesktopCase):
    def test_single_file_chosen_in_dialog_is_encrypted(self):
        source = self.make_file("clip one.mp4", 3 * 1024 * 1024 + 5)
        app = self.launch()
        widgets = app.layout()
        app.choose_in_dialog(widgets["file"][:2], "选择要加密的视频文件", source)
        app.acknowledge("选择成功")
        click(*widgets["convert"][:2])
        app.acknowledge("成功")
        self.assert_encrypted(source, os.path.join(self.media, "clip one.kvz"), self.KEY, self.IV)
        self.assertEqual(app.close(), 0)

    def test_directory_batch_with_chinese_key(self):
        key_text = "视频加密密钥测试"  # 8 characters, 16 GBK bytes
        self.assertEqual(len(key_text.encode("gbk")), 16)
        sources = {"a.mp4": 70000, "B.MKV": 50001, "视频.flv": 1234, "notes.txt": 300}
        for name, size in sources.items():
            self.make_file(name, size)
        os.makedirs(os.path.join(self.media, "sub"))
        with open(os.path.join(self.media, "sub", "inner.mp4"), "wb") as f:
            f.write(b"x" * 100)
        listing = os.listdir(self.media)
        expected = {"a.mp4": "a.kvz", "B.MKV": "B.kvz", "视频.flv": "视频.kvz"}
        encrypted_in_order = [n for n in listing if n in expected]

        app = self.launch(key_text=key_text)
        widgets = app.layout()
        app.choose_in_dialog(widgets["dir"][:2], "选择要批量加密的目录", self.media)
        app.acknowledge("选择成功")
        click(*widgets["convert"][:2])
        app.acknowledge("完成")

        for name, output in expected.items():
            self.assert_encrypted(os.path.join(self.media, name), os.path.join(self.media, output),
                                  key_text, self.IV)
        self.assertEqual(sorted(os.listdir(self.media)),
                         sorted(listing + list(expected.values())), "only the videos are encrypted")
        self.assertEqual(os.listdir(os.path.join(self.media, "sub")), ["inner.mp4"])

        # One CR LF line per delivered batch, in code page 936, naming the batch's last file.
        prefix = bytes.fromhex("D2D1BCD3C3DC3A20")
        self.assertEqual("已加密: ".encode("cp936"), prefix)
        out = app.stdout_bytes()
        self.assertTrue(out.endswith(b"\r\n"), out)
        lines = out[:-2].split(b"\r\n")
        named = []
        for line in lines:
            self.assertTrue(line.startswith(prefix), line)
            named.append(line[len(prefix):].decode("cp936"))
        self.assertEqual(named[-1], encrypted_in_order[-1])
        positions = [encrypted_in_order.index(n) for n in named]
        self.assertEqual(positions, sorted(set(positions)), "in listing order, once per file")
        self.assertEqual(app.close(), 0)

    def test_refused_start_keeps_window_and_edited_key_is_used(self):
        source = self.make_file("movie.mov", 40000)
        output = os.path.join(self.media, "movie.kvz")
        app = self.launch()
        widgets = app.layout()

        click(*widgets["convert"][:2])          # nothing chosen yet
        app.acknowledge("错误")

        app.choose_in_dialog(widgets["file"][:2], "选择要加密的视频文件", source)
        app.acknowledge("选择成功")
        click(*widgets["key"][:2])
        key("ctrl+a")
        type_text("short")
        click(*widgets["convert"][:2])
        app.acknowledge("错误")
        self.assertTrue(app.alive())
        self.assertEqual(visible_windows(APP_TITLE), [app.win])
        self.assertFalse(os.path.exists(output), "a refused start wrote an output")

        typed_key = "Typed-Key-16byte"
        click(*widgets["key"][:2])
        key("ctrl+a")
        type_text(typed_key)
        click(*widgets["convert"][:2])
        app.acknowledge("成功")
        self.assert_encrypted(source, output, typed_key, self.IV)
        self.assertEqual(app.close(), 0)

    def test_closing_during_a_long_conversion_exits_at_once(self):
        # A pipe that stays open is a source that never ends, however fast the machine.
        source = os.path.join(self.media, "long.mp4")
        os.mkfifo(source)
        pipe = os.open(source, os.O_RDWR)
        self.addCleanup(os.close, pipe)
        written = os.write(pipe, os.urandom(1000))
        output = os.path.join(self.media, "long.kvz")
        app = self.launch()
        widgets = app.layout()
        app.choose_in_dialog(widgets["file"][:2], "选择要加密的视频文件", source)
        app.acknowledge("选择成功")
        click(*widgets["convert"][:2])

        wait_for(lambda: os.path.exists(output) and os.path.getsize(output) == written, 20,
                 "the conversion to write what it has read")
        self.assertEqual(visible_windows("成功") + visible_windows("错误"), [])

        self.assertEqual(app.close(), 0)
        self.assertEqual(os.path.getsize(output), written)


def main():
    global PROGRAM, SCREENSHOT
    args = sys.argv[1:]
    if "--screenshot" in args:
        i = args.index("--screenshot")
        SCREENSHOT = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    if not args or not os.access(args[0], os.X_OK):
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(args.pop(0))
    signal.signal(signal.SIGTERM, _on_sigterm)
    try:
        unittest.main(argv=[sys.argv[0]] + args, verbosity=2)
    finally:
        for proc in _apps:
            stop(proc)
        tearDownModule()


if __name__ == "__main__":
    main()
