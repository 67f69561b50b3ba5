#!/usr/bin/env python3
"""The test checks themselves: each is run on a small tree of sources that
holds what it must reject beside what it must let through."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = pathlib.Path(__file__).resolve().parent


def run(script, *args):
    result = subprocess.run([sys.executable, str(HERE / script), *map(str, args)], capture_output=True, text=True)
    return result.returncode, result.stdout


class Tree:
    def __init__(self, files):
        self._dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self._dir.name)
        for name, text in files.items():
            path = self.root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text))

    def __enter__(self):
        return self.root

    def __exit__(self, *exc):
        self._dir.cleanup()


class NoFixedWaits(unittest.TestCase):
    # Every call the check must catch, one sample line each, made from the
    # table so the sample is data rather than a wait of the test itself.
    WAIT_CALLS = [
        ("QTest::", "qWait", "300"),
        ("QThread::", "msleep", "5"),
        ("QThread::", "sleep", "1"),
        ("std::this_thread::", "sleep_for", "std::chrono::milliseconds(10)"),
        ("::", "usleep", "1000"),
        ("QTest::", "qSleep", "10"),
    ]

    def test_every_kind_of_fixed_wait_is_reported_with_its_place(self):
        sample = "".join(f"{scope}{name}({argument});\n" for scope, name, argument in self.WAIT_CALLS)
        with Tree({"a/WaitTest.cpp": sample}) as root:
            code, out = run("no_fixed_waits.py", root)
        self.assertEqual(code, 1)
        for line in range(1, len(self.WAIT_CALLS) + 1):
            self.assertIn(f"a/WaitTest.cpp:{line}:", out)

    def wait_line(self, index, comment=""):
        scope, name, argument = self.WAIT_CALLS[index]
        return f"{scope}{name}({argument});{comment}\n"

    def test_waits_on_conditions_marked_waits_comments_and_names_pass(self):
        sample = (
            "ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));\n"
            "ASSERT_TRUE(testsupport::waitFor([&] { return done; }));\n"
            + self.wait_line(1, " // fixed-wait-ok: the phone itself is slow")
            + "// " + self.wait_line(0)
            + 'const char *text = "sleep(1)";\n'
            "watcher.willSleep();\n"
        )
        with Tree({"OkTest.cpp": sample}) as root:
            code, out = run("no_fixed_waits.py", root)
        self.assertEqual(code, 0, out)

    def test_an_allowance_needs_a_reason(self):
        with Tree({"T.h": self.wait_line(0, " // fixed-wait-ok:")}) as root:
            code, _ = run("no_fixed_waits.py", root)
        self.assertEqual(code, 1)


class ReadableTestNames(unittest.TestCase):
    def test_tables_without_the_generator_are_reported(self):
        with Tree({"T.cpp": """\
                INSTANTIATE_TEST_SUITE_P(A, ATest, ::testing::Values(1, 2));
                INSTANTIATE_TEST_SUITE_P(B, BTest, ::testing::Values(Case{"x(", 1}),
                                         [](const auto &info) { return std::string(info.param.name); });
                INSTANTIATE_TEST_SUITE_P(C, CTest, ::testing::Values(Case{")", 2}), testsupport::CaseName());
                """}) as root:
            code, out = run("test_names.py", root)
        self.assertEqual(code, 1)
        self.assertIn("T.cpp:1: A ATest", out)
        self.assertIn("T.cpp:2: B BTest", out)
        self.assertNotIn("CTest", out)

    def test_literals_and_comments_do_not_confuse_the_reading(self):
        with Tree({"T.cpp": """\
                // INSTANTIATE_TEST_SUITE_P(Old, OldTest, ::testing::Values(1));
                INSTANTIATE_TEST_SUITE_P(
                    Urls, UrlTest,
                    ::testing::Values(Case{"http://[::1", R"(a "quoted" ) one)", '('}, // the server's answer
                                      Case{"{", "}", ')'}),
                    testsupport::CaseName());
                """}) as root:
            code, out = run("test_names.py", root)
        self.assertEqual(code, 0, out)

    def test_raw_bytes_in_a_ctest_name_are_reported(self):
        # A stand-in for ctest that lists what `ctest -N` lists.
        with Tree({"ctest": """\
                #!/bin/sh
                echo '  Test #1: Sizes/SizeTest.Fits/0'
                echo '  Test #2: Sizes/SizeTest.Fits/8-byte object <01-00 00-00>'
                echo '  Test #3: Sizes/SizeTest.Fits/16_byte_object_01_00_1'
                """}) as root:
            (root / "ctest").chmod(0o755)
            code, out = run("test_names.py", root, root / "ctest", root)
        self.assertEqual(code, 1)
        self.assertIn("8-byte object", out)
        self.assertIn("16_byte_object", out)
        self.assertNotIn("Fits/0", out)


class TextKeys(unittest.TestCase):
    TABLE = '{"Open": "Open", "Photos": "Photos", "Files": "Files", "Exporting %d files": "Exporting %d files"}'

    def check(self, code, chinese="{}"):
        with Tree({"resources/strings/en/Pages.json": self.TABLE, "resources/strings/zh_CN/Pages.json": chinese,
                   "app/page/Page.cpp": code}) as root:
            return run("text_keys.py", root)

    def test_chinese_in_the_english_table_and_chinese_keys_without_english_are_reported(self):
        self.TABLE = '{"Open": "打开", "Files": "Files"}'
        code, out = self.check('a = L("Files");\n', chinese='{"Files": "文件", "Photos": "照片"}')
        self.assertEqual(code, 1)
        self.assertIn('the text of "Open" is not English', out)
        self.assertIn('"Photos" has no English text', out)
        self.assertNotIn('"Files"', out)

    def test_a_key_with_two_different_texts_in_two_files_is_reported_and_the_same_text_twice_passes(self):
        with Tree({"resources/strings/en/A.json": '{"Retry": "Retry", "OK": "OK"}',
                   "resources/strings/en/B.json": '{"Retry": "Try Again", "OK": "OK"}',
                   "app/page/Page.cpp": 'a = L("Retry");\n'}) as root:
            code, out = run("text_keys.py", root)
        self.assertEqual(code, 1)
        self.assertIn('"Retry" has different texts in A.json and B.json', out)
        self.assertNotIn('"OK"', out)

    def test_every_form_of_asking_for_a_missing_text_is_reported_with_its_place(self):
        code, out = self.check("""\
            a = platform::L(QStringLiteral("Missing one"));
            b = L("Missing two");
            c = L(many ? QStringLiteral("Files") : QStringLiteral("Missing three"));
            d = formatted("Missing %d four", {QString::number(n)});
            e = platform::Localization::string(QString::fromUtf8("Missing " "five"));
            f = L("无线网络断开");
            """)
        self.assertEqual(code, 1)
        for line, key in enumerate(["Missing one", "Missing two", "Missing three", "Missing %d four",
                                    "Missing five", "无线网络断开"], start=1):
            self.assertIn(f'app/page/Page.cpp:{line}: no English text for the key "{key}"', out)
        self.assertNotIn('"Files"', out)

    def test_known_keys_other_calls_literals_and_comments_pass(self):
        code, out = self.check("""\
            a = platform::L(QStringLiteral("Open")).arg(QStringLiteral("not a key"));
            b = L(many ? "Files" : "Photos");
            c = formatted("Exporting %d files", {QStringLiteral("not a key")});
            d = L(names.value(QStringLiteral("a dictionary key")));
            // L("a key in a comment")
            e = std::string("not a text key");
            f = file.L("someone else's call");
            """)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
