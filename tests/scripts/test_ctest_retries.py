#!/usr/bin/env python3
"""scripts/ctest-retries.py on a real ctest run of a small project: a test that
fails once then passes, one that fails every try, one that times out once and
one that passes, each named (or not) as make test prints it."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "ctest-retries.py")

# (test, its command, its ctest timeout or None, the line reported or None)
CASES = [
    ("once", "if [ -e once.flag ]; then exit 0; fi; touch once.flag; echo 'AssertionError: the note back too soon'; "
     "exit 1", None, "passed at try 2\tAssertionError: the note back too soon"),
    ("never", "echo 'FAIL: test_x (t.T.test_x)'; echo 'TimeoutError: gave up waiting for the icon'; exit 1", None,
     "failed every try (2)\tFAIL: test_x (t.T.test_x) / TimeoutError: gave up waiting for the icon"),
    ("stall", "if [ -e stall.flag ]; then exit 0; fi; touch stall.flag; echo waiting; exec sleep 5", 1,
     "passed at try 2\twaiting"),
    ("quiet", "if [ -e quiet.flag ]; then exit 0; fi; touch quiet.flag; exit 3", None,
     "passed at try 2\t(no output)"),
    ("fine", "exit 0", None, None),
]


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ctest"), "needs cmake")
class CtestRetries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp()
        with open(os.path.join(cls.root, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(t NONE)\nenable_testing()\n")
            for name, command, timeout, _ in CASES:
                f.write('add_test(NAME %s COMMAND sh -c "%s")\n' % (name, command.replace('"', '\\"')))
                if timeout:
                    f.write("set_tests_properties(%s PROPERTIES TIMEOUT %d)\n" % (name, timeout))
        build = os.path.join(cls.root, "b")
        subprocess.run(["cmake", "-S", cls.root, "-B", build], check=True, capture_output=True)
        subprocess.run(["ctest", "-j3", "--repeat", "until-pass:2"], cwd=build, capture_output=True)
        run = subprocess.run([sys.executable, SCRIPT, build, "--what", "build"], capture_output=True, text=True)
        cls.status, cls.stderr = run.returncode, run.stderr
        cls.lines = {line.split("\t")[1]: "\t".join(line.split("\t")[2:]) for line in run.stdout.splitlines()}
        cls.held = os.path.join(cls.root, "retries.txt")
        with open(cls.held, "w") as f:
            f.write(run.stdout)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_each_test_named_with_its_tries_and_first_failure(self):
        self.assertEqual((self.status, self.stderr), (0, ""))
        for name, _, _, reported in CASES:
            with self.subTest(test=name):
                self.assertEqual(self.lines.get(name), reported)

    def test_report_counts_and_names_them(self):
        out = subprocess.run([sys.executable, SCRIPT, "--report", self.held], capture_output=True, text=True).stdout
        self.assertTrue(out.startswith("Second tries: 4 tests failed a try:"), out)
        self.assertIn("build once: passed at try 2; the failed try: AssertionError: the note back too soon", out)

    def test_report_of_no_retries_says_none(self):
        empty = os.path.join(self.root, "none.txt")
        open(empty, "w").close()
        for path in (empty, os.path.join(self.root, "missing.txt")):
            with self.subTest(path=os.path.basename(path)):
                out = subprocess.run([sys.executable, SCRIPT, "--report", path], capture_output=True,
                                     text=True).stdout
                self.assertTrue(out.startswith("Second tries: none"), out)


if __name__ == "__main__":
    unittest.main()
