"""The one-definition check over small trees: files that keep their classes
apart pass, a class of one name defined in two files fails."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_odr.py")

APART = {
    # Each file's own: an anonymous namespace, a function, a named namespace
    # of its own, a class inside a class; declarations and uses define nothing.
    "runtime/core/tests/ATests.cpp": (
        '#include "x.h"\nnamespace {\nstruct Fixture { int a; };\n}\n'
        "namespace a_tests {\nclass Probe final : public Base\n{\n    struct Row { int x; };\n};\n}\n"
        "void Run() { struct Local { int b; }; }\nstruct Declared;\nstruct Declared* p;\n"
        '// struct Fixture { };\nconst char* s = "struct Fixture {";\n'),
    "runtime/core/tests/BTests.cpp": (
        "namespace { struct Fixture { double d; }; }\nnamespace b_tests { class Probe { }; }\n"
        "static void Run() { struct Local { }; }\ntemplate<class T> void f(T) {}\n"),
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stderr


class CheckOdrTest(unittest.TestCase):
    def test_classes_kept_apart_pass(self):
        self.assertEqual(run(APART), (0, ""))

    def test_one_name_in_two_files_fails_naming_both(self):
        cases = {
            "global": ("struct Fixture\n{\n    int a;\n};\n", "class Fixture : public testing::Test { };\n",
                       "Fixture"),
            "named namespace": ("namespace q { struct Row { int a; }; }\n",
                                "namespace q {\nnamespace {\n}\nstruct Row final { float b; };\n}\n", "q::Row"),
            "template": ("template<class T>\nstruct Holder { T t; };\n", "template<typename T> struct Holder { };\n",
                         "Holder"),
        }
        for name, (first, second, qualified) in cases.items():
            with self.subTest(name):
                files = dict(APART)
                files["runtime/core/tests/CTests.cpp"] = first
                files["Classes/tests/DTests.mm"] = second
                status, message = run(files)
                self.assertEqual(status, 1)
                self.assertIn("%s is defined in Classes/tests/DTests.mm, runtime/core/tests/CTests.cpp" % qualified,
                              message)


if __name__ == "__main__":
    unittest.main()
