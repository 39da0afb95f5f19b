"""The one-definition check over small trees: files that keep their classes
apart pass, a class of one name defined in two files (sources or headers)
fails, however its head is written."""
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
    # A header's class is one definition however many files include it, and
    # both branches of a header's #if are the same file's; a language-linkage
    # block inside an anonymous namespace stays the file's own.
    "runtime/core/Shared.h": (
        "#pragma once\n#if A\nstruct Shared { int a; };\n#else\nstruct Shared { int a; };\n#endif\n"
        "template<class T> struct Traits;\ntemplate<> struct Traits<int>;\n"),
    "runtime/core/tests/ETests.cpp": (
        '#include "runtime/core/Shared.h"\nShared s;\nnamespace { extern "C++" { struct Fixture { }; } }\n'
        "template<> struct Traits<float> { };\n"),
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
            "alignment": ("struct alignas(16) Row { float a[4]; };\n", "struct alignas(alignof(double)) Row { };\n",
                          "Row"),
            "attributes": ("struct [[nodiscard]] Result { int code; };\n",
                           "struct __attribute__((packed)) Result final : Base { char c; };\n", "Result"),
            "export macro": ("class QORTA_EXPORT Device { };\n", "namespace q { }\nclass Device : public Base { };\n",
                             "Device"),
            "explicit specialisation": ("template<> struct Hash<Key> { size_t operator()(Key) const; };\n",
                                        "template <>\nstruct Hash< Key > { };\n", "Hash<Key>"),
            "partial specialisation": ("template<class T> struct Hash<T*> { };\n",
                                       "template<typename T> struct Hash<T*> final { };\n", "Hash<T*>"),
            "language linkage": ('namespace q { extern "C++" { struct Row { }; } }\n',
                                 'extern "C" {\nint f();\n}\nnamespace q { struct Row { int b; }; }\n', "q::Row"),
            "out-of-class nested class": ("struct Outer::Inner { };\n", "struct Outer::Inner : Base { };\n",
                                          "Outer::Inner"),
        }
        for name, (first, second, qualified) in cases.items():
            for first_path, second_path in (("runtime/core/tests/CTests.cpp", "Classes/tests/DTests.mm"),
                                            ("runtime/core/tests/CTests.cpp", "Classes/Device.h"),
                                            ("runtime/core/C.hpp", "Classes/tests/DTests.mm")):
                with self.subTest(name, first=first_path, second=second_path):
                    files = dict(APART)
                    files[first_path] = first
                    files[second_path] = second
                    status, message = run(files)
                    self.assertEqual(status, 1, message)
                    self.assertIn("%s is defined in %s" % (qualified, ", ".join(sorted((first_path, second_path)))),
                                  message)


if __name__ == "__main__":
    unittest.main()
