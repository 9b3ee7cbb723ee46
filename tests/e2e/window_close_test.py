"""Closing the program's frame as a window manager does, on a real display.

Run under xvfb-run: the test starts openbox and asks it to close the frame
(wmctrl -c: _NET_CLOSE_WINDOW, which openbox turns into WM_DELETE_WINDOW, the
close box's own message). The close box ends the program at once, whatever
window is open in front, with nothing asked and nothing written.
"""

import os
import subprocess
import unittest

import e2e_support as e2e
from e2e_support import DATA, PHOTOS, SETTINGS

FRAME = "^Memoraku$"


def window_ids(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return [int(w) for w in found.stdout.split()]


class WindowCloseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("no display: run under xvfb-run")
        cls.wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        e2e.wait_for(lambda: subprocess.run(["wmctrl", "-m"], capture_output=True).returncode == 0,
                     what="openbox")

    @classmethod
    def tearDownClass(cls):
        cls.wm.terminate()
        cls.wm.wait(timeout=20)

    def setUp(self):
        self.app = e2e.Installation()
        self.app.first_start()

    def tearDown(self):
        self.app.remove()

    def close_while_shown(self, settings, front_window):
        self.app.write(os.path.join(DATA, SETTINGS), settings)
        before = e2e.snapshot(self.app.home)
        process, log = self.app.start(display=True)
        e2e.wait_for(lambda: window_ids(FRAME) or process.poll() is not None, 60,
                     "the frame on the display")
        if front_window:
            e2e.wait_for(lambda: window_ids(front_window) or process.poll() is not None, 60,
                         "the window " + front_window)
        self.assertIsNone(process.poll(), e2e.stderr_of(process))
        frame = window_ids(FRAME)[0]

        subprocess.run(["wmctrl", "-i", "-c", hex(frame)], check=True)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            e2e.end(process)
            self.fail("the frame was closed but the program did not end")
        # An exit by a signal (a crash on the way out) has a negative code.
        self.assertEqual(process.returncode, 0, e2e.stderr_of(process))
        self.assertEqual(e2e.boxes(log), [])
        self.assertEqual(window_ids(FRAME), [])
        after = e2e.snapshot(self.app.home)
        placeholder = os.path.join(PHOTOS, e2e.PLACEHOLDER)
        self.assertEqual(before.pop(placeholder)[3], after.pop(placeholder)[3])
        self.assertEqual(after, before)

    def test_closed_while_the_comment_is_typed(self):
        self.close_while_shown(e2e.settings_bytes("ON", "ON"), "^ワンポイントコメント$")

    def test_closed_with_the_upcoming_events_open(self):
        self.close_while_shown(e2e.settings_bytes("OFF", "ON"), "^直近のイベント$")

    def test_closed_with_only_the_calendar(self):
        self.close_while_shown(e2e.settings_bytes("OFF", "OFF"), None)
        # Started again at once: the lock went with the process.
        self.assertEqual(self.app.run().returncode, 0)


if __name__ == "__main__":
    e2e.main()
