"""The layer check over small trees: a clean one, and one fault of each kind."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_layers  # noqa: E402

LAYERS = """# bottom up
platform: platform_kit=platform/kit
core: core=runtime/core
media: audio=runtime/audio physics=runtime/physics
player: player=runtime/player
"""

CLEAN_TREE = {
    "cmake/layers.txt": LAYERS,
    "platform/kit/Kit.h": "#pragma once\n",
    "runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n",
    "runtime/core/Log.h": '#pragma once\n#include "platform/kit/Kit.h"\n#include <vector>\n',
    "runtime/core/Log.cpp": '#include "runtime/core/Log.h"\n#include "Local.h"\n',
    "runtime/core/Local.h": "#pragma once\n",
    "runtime/audio/CMakeLists.txt": "qorta_module(audio core)\n",
    "runtime/audio/Clip.cpp": '#include "runtime/core/Log.h"\n#include "platform/kit/Kit.h"\n',
    "runtime/physics/CMakeLists.txt": "qorta_module(physics core)\n",
    "runtime/physics/Body.cpp": '#include "runtime/core/Log.h"\n',
    "runtime/player/CMakeLists.txt": "qorta_module(player audio physics)\n",
    "runtime/player/Loop.cpp": '#include "runtime/audio/Clip.h"\n#include "runtime/core/Log.h"\n',
    "runtime/player/tests/LoopTests.cpp": '#include "runtime/physics/Body.h"\n',
    "runtime/player/Loop.h": "#pragma once\n",
    "runtime/audio/Clip.h": "#pragma once\n",
    "runtime/physics/Body.h": "#pragma once\n",
    "Classes/main.cpp": '#include "runtime/player/Loop.h"\n',
}


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayersTests(unittest.TestCase):
    def check(self, changes):
        files = dict(CLEAN_TREE)
        files.update(changes)
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            faults, _, _ = check_layers.check(root)
        return faults

    def assert_one_fault_each(self, cases):
        """Each (what changes, the texts its one fault must hold) gives that fault."""
        for change, expected in cases:
            with self.subTest(change=list(change)):
                faults = self.check(change)
                self.assertEqual(len(faults), 1, faults)
                for text in expected:
                    self.assertIn(text, faults[0])

    def test_clean_tree_passes(self):
        self.assertEqual(self.check({}), [])

    def test_faults_name_the_file_the_include_and_both_layers(self):
        cases = [
            # (what changes, the text the one fault must hold)
            ({"runtime/core/Log.cpp": '#include "runtime/core/Log.h"\n#include "runtime/player/Loop.h"\n'},
             ['runtime/core/Log.cpp:2', '"runtime/player/Loop.h"', "layer core (core)", "layer player (player)"]),
            ({"runtime/audio/Clip.cpp": '#include "runtime/physics/Body.h"\n'},
             ['runtime/audio/Clip.cpp:1', "layer media (audio)", "layer media (physics)"]),
            ({"platform/kit/Kit.h": '#pragma once\n#include "runtime/core/Log.h"\n'},
             ['platform/kit/Kit.h:2', "layer platform (platform_kit)", "layer core (core)"]),
            ({"runtime/core/tests/LogTests.cpp": '#include "runtime/audio/Clip.h"\n'},
             ['runtime/core/tests/LogTests.cpp:1', "layer core (core)", "layer media (audio)"]),
            ({"runtime/core/Relative.cpp": '#include "../player/Loop.h"\n'},
             ['runtime/core/Relative.cpp:1', "layer player (player)"]),
            ({"runtime/core/Angled.cpp": '#include <vector>\n#include <runtime/player/Loop.h>\n'},
             ['runtime/core/Angled.cpp:2', "layer player (player)"]),
            ({"runtime/physics/CMakeLists.txt": "qorta_module(physics)\n"},
             ['runtime/physics/Body.cpp:1', "module core", "qorta_module(physics) does not reach"]),
            ({"runtime/audio/CMakeLists.txt": "qorta_module(audio player)\n"},
             ["qorta_module(audio) names player", "not below layer media"]),
        ]
        self.assert_one_fault_each(cases)

    def test_includes_are_read_as_the_compiler_reads_them(self):
        loop = '"runtime/player/Loop.h"'
        cases = [
            # (what changes, the text the one fault must hold)
            ({"runtime/core/Macro.cpp": f"#define LOOP_HEADER {loop}\n#include LOOP_HEADER\n"},
             ["runtime/core/Macro.cpp:2", '"runtime/player/Loop.h" (through LOOP_HEADER)', "layer player (player)"]),
            ({"runtime/core/Names.h": "#pragma once\n#define LOOP_HEADER <runtime/player/Loop.h>\n"
                                      "#define HEADER_OF_LOOP LOOP_HEADER\n",
              "runtime/core/Other.cpp": '#include "runtime/core/Names.h"\n#include HEADER_OF_LOOP\n'},
             ["runtime/core/Other.cpp:2", "(through HEADER_OF_LOOP)", "layer player (player)"]),
            ({"runtime/core/Made.cpp": "#define NAMED(x) #x\n#include NAMED(runtime/player/Loop.h)\n"},
             ["runtime/core/Made.cpp:2", "through NAMED, which the layer check cannot follow"]),
            ({"runtime/core/Before.cpp": f"/* the loop */ #include {loop}\n"}, ["runtime/core/Before.cpp:1"]),
            ({"runtime/core/Within.cpp": f"#include /* the\n loop */ {loop}\n"}, ["runtime/core/Within.cpp:1"]),
            ({"runtime/core/Joined.cpp": f"int a;\n#include \\\n{loop}\n"}, ["runtime/core/Joined.cpp:2"]),
            ({"runtime/core/Hash.cpp": f"#\\\ninclude {loop}\n"}, ["runtime/core/Hash.cpp:1"]),
            # Blanks after the backslash: GCC splices the lines all the same.
            ({"runtime/core/Blank.cpp": f"#\\  \ninclude {loop}\n"}, ["runtime/core/Blank.cpp:1"]),
            ({"runtime/core/Closed.cpp": f"/* note *\\ \n/\n#include {loop}\n/* */\n"}, ["runtime/core/Closed.cpp:3"]),
            ({"runtime/core/Table.inc": f"#include {loop}\n"}, ["runtime/core/Table.inc:1"]),
            ({"runtime/core/Scanner.l": f"%{{\n#include {loop}\n%}}\n%%\n[a-z]+ {{ return 1; }}\n"},
             ["runtime/core/Scanner.l:2"]),
            ({"runtime/core/Grammar.y": f"%{{\n#include {loop}\n%}}\n%%\nitem: 'a';\n"},
             ["runtime/core/Grammar.y:2"]),
            # A comment or a string does not hide the include after it.
            ({"runtime/core/After.cpp": f'const char* k = "/*"; // \'\n#include {loop}\n'},
             ["runtime/core/After.cpp:2"]),
            ({"runtime/core/Spliced.h": f'const char* k = "a\\\n/*";\n#include {loop}\n// */\n'},
             ["runtime/core/Spliced.h:3"]),
            # A digit separator opens no character literal, so what follows is code.
            ({"runtime/core/Digits.cpp": f'int n = 1\'000; const char* k = "\'/*";\n#include {loop}\n// */\n'},
             ["runtime/core/Digits.cpp:2"]),
            # The other spellings GCC takes.
            ({"runtime/core/Digraph.cpp": f"%:define LOOP_HEADER {loop}\n  %:  include LOOP_HEADER\n"},
             ["runtime/core/Digraph.cpp:2", "(through LOOP_HEADER)"]),
            ({"runtime/core/Next.h": f"#include_next {loop}\n"}, ["runtime/core/Next.h:1"]),
            ({"runtime/core/Imported.cpp": f"#import {loop}\n"}, ["runtime/core/Imported.cpp:1"]),
            # Whichever definition the compiler sees, as it depends on what came before.
            ({"runtime/core/Names.h": f"#define LOOP_HEADER {loop}\n",
              "runtime/core/Guarded.cpp": '#include "runtime/core/Names.h"\n#ifndef LOOP_HEADER\n'
                                          '#define LOOP_HEADER "runtime/core/Log.h"\n#endif\n#include LOOP_HEADER\n'},
             ["runtime/core/Guarded.cpp:5", "(through LOOP_HEADER)"]),
            # A macro of the repository outside the modules, or of the build's command line.
            ({"testing/Names.h": f"#define LOOP_HEADER {loop}\n",
              "runtime/core/tests/NamesTests.cpp": '#include "testing/Names.h"\n#include LOOP_HEADER\n'},
             ["runtime/core/tests/NamesTests.cpp:2", "(through LOOP_HEADER)"]),
            ({"runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n"
                                             f"target_compile_definitions(qorta_core PRIVATE LOOP_HEADER={loop})\n",
              "runtime/core/Defined.cpp": "#include LOOP_HEADER\n"},
             ["runtime/core/Defined.cpp:1", "through LOOP_HEADER, which the layer check cannot follow"]),
            # Out of a macro, <...> is tokens: the compiler expands the macros
            # among them and drops a space before the '>'.
            ({"runtime/core/Spaced.cpp": "#define LOOP_HEADER <runtime/player/Loop.h >\n#include LOOP_HEADER\n"},
             ["runtime/core/Spaced.cpp:2", "(through LOOP_HEADER)", "layer player (player)"]),
            ({"runtime/core/Spliced.cpp": "#define WHERE player\n#define LOOP_HEADER <runtime/WHERE/Loop.h>\n"
                                         "#include LOOP_HEADER\n"},
             ["runtime/core/Spliced.cpp:3", "through WHERE, which the layer check cannot follow"]),
            # A file included whatever its ending: its includes and its macros.
            ({"runtime/core/Shared.txt": f"#include {loop}\n", "runtime/core/Whole.cpp": '#include "Shared.txt"\n'},
             ["runtime/core/Shared.txt:1", "layer player (player)"]),
            ({"runtime/core/Names.def": f"#define LOOP_HEADER {loop}\n",
              "runtime/core/Named.cpp": '#include "Names.def"\n#include LOOP_HEADER\n'},
             ["runtime/core/Named.cpp:2", "(through LOOP_HEADER)"]),
            # What the build files add: folders to look includes up in, and
            # headers included before every file.
            ({"runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n"
                                             "target_include_directories(qorta_core PRIVATE ${CMAKE_SOURCE_DIR}/runtime/player)\n",
              "runtime/core/Searched.cpp": '#include "Loop.h"\n'},
             ["runtime/core/Searched.cpp:1", "layer player (player)"]),
            ({"runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n"
                                             "target_compile_options(qorta_core PRIVATE -I${CMAKE_CURRENT_SOURCE_DIR}/../player)\n",
              "runtime/core/Flagged.cpp": "#include <Loop.h>\n"},
             ["runtime/core/Flagged.cpp:1", "layer player (player)"]),
            ({"runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n"
                                             "target_compile_options(qorta_core PRIVATE -include runtime/player/Loop.h)\n"},
             ["runtime/core/CMakeLists.txt:2", "layer player (player)"]),
            ({"runtime/core/CMakeLists.txt": "qorta_module(core platform_kit)\n"
                                             "target_precompile_headers(qorta_core PRIVATE <vector> ../player/Loop.h)\n"},
             ["runtime/core/CMakeLists.txt:2", "layer player (player)"]),
        ]
        self.assert_one_fault_each(cases)

    def test_text_the_compiler_never_includes_is_no_fault(self):
        loop = '"runtime/player/Loop.h"'
        for change in [{"runtime/core/Old.cpp": f"/*\n#include {loop}\n*/\n"},
                       {"runtime/core/Said.cpp": f"// see \\\n#include {loop}\n"},
                       {"runtime/core/Text.cpp": f'const char* k = R"x(\n#include {loop}\n)x";\n'},
                       {"runtime/core/Font.cpp": "#include <ft2build.h>\n#include FT_FREETYPE_H\n"},
                       {"runtime/core/Asked.cpp": f"#if __has_include({loop})\n#endif\n"}]:
            with self.subTest(change=list(change)):
                self.assertEqual(self.check(change), [])

    def test_tests_may_use_any_lower_module(self):
        self.assertEqual(self.check({"runtime/player/tests/ClipTests.cpp": '#include "runtime/audio/Clip.h"\n'}), [])

    def test_odd_files_neither_stop_nor_hide_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, CLEAN_TREE)
            os.symlink(os.path.join(root, "nowhere.h"), os.path.join(root, "runtime/core/Gone.h"))
            with open(os.path.join(root, "runtime/core/Latin.cpp"), "wb") as f:
                f.write(b'// caf\xe9\n#include "runtime/player/Loop.h"\n')
            faults, _, _ = check_layers.check(root)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("runtime/core/Latin.cpp:2", faults[0])

    def test_a_link_is_the_file_it_names(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, dict(CLEAN_TREE, **{"runtime/core/Linked.cpp": '#include "Loop.h"\n'}))
            os.symlink(os.path.join("..", "player", "Loop.h"), os.path.join(root, "runtime/core/Loop.h"))
            faults, _, _ = check_layers.check(root)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("runtime/core/Linked.cpp:1", faults[0])
        self.assertIn("layer player (player)", faults[0])

    def test_malformed_layer_file_is_refused(self):
        for text, message in [("core: core\n", "is not <module>=<folder>"),
                              ("core: core=runtime/core\nmore: again=runtime/core\n", "belongs to two modules"),
                              ("Core Layer: core=runtime/core\n", "expected '<layer>:")]:
            with self.subTest(text=text), self.assertRaises(SystemExit) as raised:
                self.check({"cmake/layers.txt": text})
            self.assertIn(message, str(raised.exception))


def make_archive(build, folder, name, source):
    """Compiles one C++ source into <build>/<folder>/libqorta_<name>.a."""
    out = os.path.join(build, folder)
    os.makedirs(out, exist_ok=True)
    code = os.path.join(out, f"{name}.cpp")
    with open(code, "w", encoding="utf-8") as f:
        f.write(source)
    obj = os.path.join(out, f"{name}.o")
    subprocess.run(["c++", "-c", code, "-o", obj], check=True)
    subprocess.run(["ar", "rcs", os.path.join(out, f"libqorta_{name}.a"), obj], check=True)


@unittest.skipUnless(shutil.which("c++") and shutil.which("ar") and shutil.which("nm"), "needs a compiler")
class CheckLayerLibrariesTests(unittest.TestCase):
    def check(self, core_source, player_source, kit_source="int KitValue() { return 3; }\n"):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, CLEAN_TREE)
            build = os.path.join(root, "build")
            make_archive(build, "platform/kit", "platform_kit", kit_source)
            make_archive(build, "runtime/core", "core", core_source)
            make_archive(build, "runtime/player", "player", player_source)
            faults, count = check_layers.check_libraries(root, build)
        self.assertEqual(count, 3)
        return faults

    def test_a_call_down_links(self):
        self.assertEqual(self.check("int CoreValue() { return 1; }\n",
                                    "int CoreValue();\nint PlayerValue() { return CoreValue(); }\n"), [])

    def test_a_call_up_without_an_include_is_refused(self):
        faults = self.check("int PlayerValue();\nint CoreValue() { return PlayerValue(); }\n",
                            "int PlayerValue() { return 2; }\n")
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("libqorta_core.a uses PlayerValue(), defined only in player", faults[0])

    def test_a_platform_layer_may_not_call_the_engine(self):
        faults = self.check("int CoreValue() { return 1; }\n", "int PlayerValue() { return 2; }\n",
                            "int CoreValue();\nint KitValue() { return CoreValue(); }\n")
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("libqorta_platform_kit.a uses CoreValue(), defined only in core", faults[0])

    def test_a_weak_call_up_is_refused(self):
        faults = self.check("__attribute__((weak)) int PlayerValue();\n"
                            "int CoreValue() { return PlayerValue ? PlayerValue() : 1; }\n",
                            "int PlayerValue() { return 2; }\n")
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("libqorta_core.a uses PlayerValue(), defined only in player", faults[0])

    def test_allocation_operators_may_come_from_any_module(self):
        faults = self.check("int* CoreMake() { return new int(1); }\nvoid CoreFree(int* p) { delete p; }\n",
                            "#include <cstdlib>\n#include <new>\n"
                            "void* operator new(std::size_t n) { return std::malloc(n); }\n"
                            "void operator delete(void* p) noexcept { std::free(p); }\n"
                            "void operator delete(void* p, std::size_t) noexcept { std::free(p); }\n")
        self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()
