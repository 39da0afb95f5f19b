// Text fields, areas and password fields from a script's GUI method, typed
// on the on-screen keyboard's stand-in between frames.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ImmediateGuiTextEntryTests : GuiProbeFixture
    {
        [SetUp]
        public void UseKeyboard() { SensorTestCalls.UseShellKeyboardAndMovies(); }

        [TearDown]
        public void DropKeyboard()
        {
            SensorTestCalls.DropShellKeyboardAndMovies();
        }

        static int HotTextField() { return (int)typeof(GUI).GetField("s_HotTextField", kAny).GetValue(null); }

        static TextEditor EditorOf(int id) { return (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), id); }

        static string SharedText()
        {
            MethodInfo temp = typeof(GUIContent).GetMethod("TempText", kAny, null, new[] { typeof(string) }, null);
            GUIContent shared = (GUIContent)temp.Invoke(null, new object[] { null });
            return shared.text;
        }

        void Tap(float x, float y)
        {
            Touch(x, y, 0);
            Touch(x, y, 3);
        }

        [Test]
        public void AMaximumLengthCutsTheTextEvenWithoutEvents()
        {
            InRepaint(() =>
            {
                Rect away = new Rect(200f, 400f, 50f, 20f);
                Assert.AreEqual("abc", GUI.TextFieldMaxLength(away, "abcdef", 3));
                Assert.AreEqual("abc", GUI.TextAreaMaxLengthWithStyle(away, "abcdef", 3, GUI.skin.TextAreaStyle));
                Assert.AreEqual("abcdef", GUI.TextFieldMaxLength(away, "abcdef", -1));
            });
        }

        [Test]
        public void EveryFormKeepsItsFamilysLineMode()
        {
            GUIStyle style = new GUIStyle();
            var cases = new[]
            {
                new { draw = (Func<string>)(() => GUI.TextFieldText(new Rect(0f, 0f, 100f, 30f), "t")), multiline = false },
                new { draw = (Func<string>)(() => GUI.TextFieldMaxLengthWithStyle(new Rect(0f, 0f, 100f, 30f), "t", 5, style)), multiline = false },
                new { draw = (Func<string>)(() => GUI.TextAreaText(new Rect(0f, 0f, 100f, 30f), "t")), multiline = true },
                new { draw = (Func<string>)(() => GUI.TextAreaMaxLengthWithStyle(new Rect(0f, 0f, 100f, 30f), "t", 5, style)), multiline = true },
            };
            foreach (var c in cases)
            {
                probe.body = () => c.draw();
                Tap(10f, 10f);
                Assert.AreEqual(c.multiline, EditorOf(HotTextField()).isMultiline);
                Assert.AreEqual(c.multiline ? "0 1100 [] " : "0 1000 [] ",
                                SensorTestCalls.LastKeyboardRequest().Substring(0, 10));
                probe.body = null;
                Frame();
            }
        }

        [Test]
        public void APasswordOpensASecureKeyboardAndNeverLeavesItsClearTextBehind()
        {
            var leaks = new List<string>();
            string password = "secret";
            probe.body = () =>
            {
                password = GUI.PasswordFieldMask(new Rect(0f, 0f, 100f, 30f), password, '*');
                if (SharedText() != null)
                    leaks.Add("shared content " + Event.current.type);
                int id = HotTextField();
                if (id != -1 && EditorOf(id) != null && EditorOf(id).content.Contains("secret"))
                    leaks.Add("editor " + Event.current.type);
            };
            Frame();
            Tap(10f, 10f);
            TextEditor editor = EditorOf(HotTextField());
            TouchScreenKeyboard keyboard = (TouchScreenKeyboard)editor.touchKeyboard;
            Assert.AreEqual("secret", keyboard.text, "the keyboard edits the clear password");
            Assert.AreEqual("0 1010 [] ", SensorTestCalls.LastKeyboardRequest().Substring(0, 10));
            Assert.AreEqual("******", editor.content);
            keyboard.text = "secret2";
            Frame();
            Assert.AreEqual("secret", password, "no change until the keyboard is done");
            SensorTestCalls.FinishKeyboard();
            Frame();
            Assert.AreEqual("secret2", password);
            Assert.IsNull(editor.touchKeyboard);
            Assert.AreEqual("", keyboard.text, "the done keyboard no longer holds the password");
            Assert.IsEmpty(leaks, string.Join(", ", leaks.ToArray()));
            probe.body = null;
        }

        [Test]
        public void TouchingAnotherFieldClosesTheFirstOnesKeyboard()
        {
            string a = "first", b = "second";
            probe.body = () =>
            {
                a = GUI.TextFieldText(new Rect(0f, 0f, 100f, 30f), a);
                b = GUI.TextFieldText(new Rect(0f, 40f, 100f, 30f), b);
            };
            Tap(10f, 10f);
            TextEditor first = EditorOf(HotTextField());
            TouchScreenKeyboard firstKeyboard = (TouchScreenKeyboard)first.touchKeyboard;
            Assert.AreEqual("first", firstKeyboard.text);
            Tap(10f, 50f);
            TextEditor second = EditorOf(HotTextField());
            Assert.AreNotSame(first, second);
            Assert.IsNull(first.touchKeyboard);
            Assert.IsFalse(firstKeyboard.active, "closed at once");
            Assert.AreEqual("", firstKeyboard.text, "its record (and text) freed");
            TouchScreenKeyboard secondKeyboard = (TouchScreenKeyboard)second.touchKeyboard;
            Assert.AreEqual("second", secondKeyboard.text);
            Assert.AreEqual(GUIUtility.keyboardControl, HotTextField());
            probe.body = null;
        }

        [Test]
        public void TypedTextFlowsInUntilDoneWhichMarksAChange()
        {
            string text = "abc";
            var changes = new List<bool>();
            probe.body = () =>
            {
                GUI.changed = false;
                text = GUI.TextFieldMaxLength(new Rect(0f, 0f, 100f, 30f), text, 5);
                if (Event.current.type == GUIEventKind.Paint)
                    changes.Add(GUI.changed);
            };
            Tap(10f, 10f);
            TextEditor editor = EditorOf(HotTextField());
            ((TouchScreenKeyboard)editor.touchKeyboard).text = "abcdefg";
            changes.Clear();
            Frame();
            Assert.AreEqual("abcde", text, "cut to the maximum as it comes in");
            Assert.AreEqual(new[] { false }, changes.ToArray());
            SensorTestCalls.FinishKeyboard();
            changes.Clear();
            Frame();
            Assert.AreEqual(new[] { true }, changes.ToArray());
            Assert.IsNull(editor.touchKeyboard);
            probe.body = null;
        }
    }
}
