#!/usr/bin/env python3
"""Standard output as a parent process sees it. The same cases run on Linux and under Wine.

Usage: test_standard_output.py [EMULATOR] PATH_TO_PROBE
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

COMMAND = sys.argv[1:]
PRINTED = "已加密: a.mp4\r\n\x1a\n".encode("cp936")


class StandardOutputTest(unittest.TestCase):
    def probe(self, stdout, *args):
        """Runs the probe, which must end normally with nothing written into its file."""
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run([*COMMAND, "open.kvz", *args], cwd=folder, stdout=stdout,
                                    timeout=60, check=True)
            self.assertEqual(Path(folder, "open.kvz").read_bytes(), b"")
        return result.stdout

    def test_pipe_gets_the_exact_bytes(self):
        self.assertEqual(self.probe(subprocess.PIPE), PRINTED)

    def test_file_gets_the_exact_bytes(self):
        with tempfile.TemporaryFile() as file:
            self.probe(file)
            file.seek(0)
            self.assertEqual(file.read(), PRINTED)

    def test_closed_output_is_not_replaced_by_the_next_file(self):
        self.assertEqual(self.probe(subprocess.PIPE, "closed"), b"")

    def test_pipe_without_a_reader_is_ignored(self):
        reader, writer = os.pipe()
        os.close(reader)
        self.addCleanup(os.close, writer)
        self.probe(writer)

    @unittest.skipUnless(COMMAND[-1].endswith(".exe"), "only Windows programs have a subsystem")
    def test_windows_opens_no_console_for_it(self):
        image = Path(COMMAND[-1]).read_bytes()
        pe_header, = struct.unpack_from("<I", image, 0x3C)
        subsystem, = struct.unpack_from("<H", image, pe_header + 92)
        self.assertEqual(subsystem, 2, "IMAGE_SUBSYSTEM_WINDOWS_GUI")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
