// The text editor over a fixed-pitch layout (10 px a character, 20 px lines)
// and an in-memory clipboard: operations as a table, both key tables,
// scrolling, focus, drag selection and undo.
using System;
using System.Collections;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    // A key event as the tests' key descriptions make it: the key and its modifier bits.
    class TestKeyEvent
    {
        public readonly string key;
        public int modifiers;
        public TestKeyEvent(string key, int modifiers) { this.key = key; this.modifiers = modifiers; }
        public override bool Equals(object other)
        {
            TestKeyEvent e = other as TestKeyEvent;
            return e != null && e.key == key && e.modifiers == modifiers;
        }
        public override int GetHashCode() { return key.GetHashCode() ^ modifiers; }

        // "#" shift, "^" control, "&" alt, "%" command, then the key.
        public static TestKeyEvent FromDescription(string description)
        {
            int modifiers = 0;
            int i = 0;
            for (; i < description.Length; ++i)
            {
                int bit = "#^&%".IndexOf(description[i]);
                if (bit < 0)
                    break;
                modifiers |= 1 << bit;
            }
            return new TestKeyEvent(description.Substring(i), modifiers);
        }
    }

    public class TextEditorTests
    {
        const float kPitch = 10f;
        const float kLine = 20f;
        static string s_Clipboard = "";
        static int s_KeyboardControl;
        static int s_Platform = 8;

        static int LineCount(string text) { return text.Split('\n').Length; }

        static Vector2 Pixel(object style, Rect rect, string text, int index)
        {
            index = Math.Max(0, Math.Min(index, text.Length));
            int lineStart = text.LastIndexOf('\n', Math.Max(index - 1, 0)) + 1;
            if (index == 0)
                lineStart = 0;
            int line = 0;
            for (int i = 0; i < index; ++i)
                if (text[i] == '\n')
                    ++line;
            return new Vector2(rect.x + (index - lineStart) * kPitch, rect.y + line * kLine);
        }

        static int Index(object style, Rect rect, string text, Vector2 point)
        {
            string[] lines = text.Split('\n');
            int line = (int)Math.Floor((point.y - rect.y) / kLine);
            line = Math.Max(0, Math.Min(line, lines.Length - 1));
            int start = 0;
            for (int i = 0; i < line; ++i)
                start += lines[i].Length + 1;
            int column = (int)Math.Round((point.x - rect.x) / kPitch);
            column = Math.Max(0, Math.Min(column, lines[line].Length));
            return start + column;
        }

        static Vector2 Size(object style, string text)
        {
            int widest = 0;
            foreach (string line in text.Split('\n'))
                widest = Math.Max(widest, line.Length);
            return new Vector2(widest * kPitch, LineCount(text) * kLine);
        }

        [SetUp]
        public void FillSlots()
        {
            s_Clipboard = "";
            s_KeyboardControl = 0;
            s_Platform = 8;
            TextEditorSlots.CursorPixelPosition = Pixel;
            TextEditorSlots.CursorStringIndex = Index;
            TextEditorSlots.LineHeightRounded = style => kLine;
            TextEditorSlots.CalcSize = Size;
            TextEditorSlots.CalcHeight = (style, text, width) => LineCount(text) * kLine;
            TextEditorSlots.GetSystemCopyBuffer = () => s_Clipboard;
            TextEditorSlots.SetSystemCopyBuffer = value => s_Clipboard = value;
            TextEditorSlots.KeyboardControl = () => s_KeyboardControl;
            TextEditorSlots.Platform = () => s_Platform;
            TextEditorSlots.EventFromKeyDescription = TestKeyEvent.FromDescription;
            TextEditorSlots.GetModifiers = e => ((TestKeyEvent)e).modifiers;
            TextEditorSlots.SetModifiers = (e, m) => ((TestKeyEvent)e).modifiers = m;
            ResetKeyTable();
        }

        [TearDown]
        public void RestoreGuiSlots()
        {
            EmptySlots();
            // The GUI's own answers come back for the tests after these.
            GUITextEditorSlots.Fill();
        }

        public void EmptySlots()
        {
            foreach (FieldInfo slot in typeof(TextEditorSlots).GetFields(BindingFlags.NonPublic | BindingFlags.Static))
                slot.SetValue(null, null);
            ResetKeyTable();
        }

        static void ResetKeyTable()
        {
            typeof(TextEditor).GetMethod("ResetKeyActions", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
        }

        static TextEditor Editor(string text, int cursor, int select, bool multiline = true)
        {
            TextEditor editor = new TextEditor();
            editor.text = text;
            editor.rect = new Rect(0f, 0f, 200f, 100f);
            editor.isMultiline = multiline;
            // Not the keyboard control: focus stays as it is.
            editor.controlId = 1;
            editor.cursorIndex = cursor;
            editor.selectIndex = select;
            return editor;
        }

        struct OpCase
        {
            public string text, clipboard, expectedText;
            public int cursor, select, op, expectedCursor, expectedSelect;
            public bool expectedResult;
            public OpCase(string text, int cursor, int select, int op, string expectedText, int expectedCursor, int expectedSelect,
                          bool expectedResult, string clipboard = "")
            {
                this.text = text; this.cursor = cursor; this.select = select; this.op = op; this.clipboard = clipboard;
                this.expectedText = expectedText; this.expectedCursor = expectedCursor; this.expectedSelect = expectedSelect;
                this.expectedResult = expectedResult;
            }
        }

        [Test]
        public void OperationsChangeTextCursorAndSelection()
        {
            OpCase[] cases =
            {
                new OpCase("abc", 0, 0, (int)TextEditOp.Backspace, "abc", 0, 0, false),
                new OpCase("abc", 3, 3, (int)TextEditOp.Delete, "abc", 3, 3, false),
                new OpCase("abc", 1, 1, (int)TextEditOp.Backspace, "bc", 0, 0, true),
                new OpCase("abc", 1, 1, (int)TextEditOp.Delete, "ac", 1, 1, true),
                new OpCase("abcd", 3, 1, (int)TextEditOp.Delete, "ad", 1, 1, true),
                new OpCase("foo bar", 7, 7, (int)TextEditOp.DeleteWordBack, "foo ", 4, 4, true),
                new OpCase("foo bar", 0, 0, (int)TextEditOp.DeleteWordForward, "bar", 0, 0, true),
                new OpCase("foo bar", 7, 7, (int)TextEditOp.DeleteWordForward, "foo bar", 7, 7, false),
                new OpCase("ab\ncd", 5, 5, (int)TextEditOp.DeleteLineBack, "ab\n", 3, 3, true),
                new OpCase("abcd", 4, 4, (int)TextEditOp.DeleteLineBack, "", 0, 0, true),
                new OpCase("a, b", 2, 2, (int)TextEditOp.SelectWordBack, "a, b", 1, 2, false),
                new OpCase("foo bar", 7, 7, (int)TextEditOp.MoveWordBack, "foo bar", 4, 4, false),
                new OpCase("foo  bar", 0, 0, (int)TextEditOp.MoveWordForward, "foo  bar", 5, 5, false),
                new OpCase("a\tb", 1, 1, (int)TextEditOp.MoveWordForward, "a\tb", 2, 2, false),
                new OpCase("a\rb", 1, 1, (int)TextEditOp.MoveWordForward, "a\rb", 1, 1, false),
                new OpCase("foo bar", 1, 5, (int)TextEditOp.MoveWordForward, "foo bar", 5, 5, false),
                new OpCase("foo bar", 6, 6, (int)TextEditOp.MoveWordStartBack, "foo bar", 4, 4, false),
                new OpCase("foo bar", 0, 0, (int)TextEditOp.MoveWordEndForward, "foo bar", 3, 3, false),
                new OpCase("foo bar", 7, 7, (int)TextEditOp.SelectWordStartBack, "foo bar", 4, 7, false),
                new OpCase("foo bar", 5, 0, (int)TextEditOp.SelectWordStartBack, "foo bar", 4, 0, false),
                new OpCase("foo bar", 0, 5, (int)TextEditOp.SelectWordEndForward, "foo bar", 3, 5, false),
                new OpCase("ab\ncd\nef", 0, 0, (int)TextEditOp.MoveParagraphForward, "ab\ncd\nef", 2, 2, false),
                new OpCase("ab\ncd\nef", 7, 7, (int)TextEditOp.MoveParagraphBackward, "ab\ncd\nef", 6, 6, false),
                new OpCase("ab\ncd", 4, 1, (int)TextEditOp.SelectParagraphBackward, "ab\ncd", 3, 1, false),
                new OpCase("ab\ncd", 1, 4, (int)TextEditOp.SelectParagraphBackward, "ab\ncd", 0, 0, false),
                new OpCase("ab\ncd", 0, 4, (int)TextEditOp.SelectParagraphForward, "ab\ncd", 2, 4, false),
                new OpCase("ab\ncd", 0, 1, (int)TextEditOp.SelectParagraphForward, "ab\ncd", 1, 1, false),
                new OpCase("abc", 1, 3, (int)TextEditOp.MoveLeft, "abc", 1, 1, false),
                new OpCase("abc", 1, 3, (int)TextEditOp.MoveRight, "abc", 3, 3, false),
                new OpCase("abc", 3, 3, (int)TextEditOp.MoveRight, "abc", 3, 3, false),
                new OpCase("ab\ncd", 4, 4, (int)TextEditOp.MoveLineStart, "ab\ncd", 3, 3, false),
                new OpCase("ab\ncd", 0, 0, (int)TextEditOp.MoveLineEnd, "ab\ncd", 2, 2, false),
                new OpCase("ab\ncd", 4, 4, (int)TextEditOp.MoveUp, "ab\ncd", 1, 1, false),
                new OpCase("ab\ncd", 1, 1, (int)TextEditOp.MoveDown, "ab\ncd", 4, 4, false),
                new OpCase("ab\ncd", 1, 1, (int)TextEditOp.SelectDown, "ab\ncd", 4, 1, false),
                new OpCase("ab\ncd", 4, 4, (int)TextEditOp.MoveGraphicalLineStart, "ab\ncd", 3, 3, false),
                new OpCase("ab\ncd", 0, 0, (int)TextEditOp.MoveGraphicalLineEnd, "ab\ncd", 2, 2, false),
                new OpCase("ab\ncd", 4, 5, (int)TextEditOp.ExpandSelectionToLineStart, "ab\ncd", 3, 5, false),
                new OpCase("ab\ncd", 5, 4, (int)TextEditOp.ExpandSelectionToLineStart, "ab\ncd", 3, 5, false),
                new OpCase("ab\ncd", 1, 0, (int)TextEditOp.ExpandSelectionToLineEnd, "ab\ncd", 2, 0, false),
                new OpCase("ab\ncd", 4, 4, (int)TextEditOp.SelectToLineStart, "ab\ncd", 3, 4, false),
                new OpCase("abc", 1, 1, (int)TextEditOp.MoveTextEnd, "abc", 3, 3, false),
                new OpCase("abc", 1, 1, (int)TextEditOp.SelectTextStart, "abc", 0, 1, false),
                new OpCase("abc", 1, 1, (int)TextEditOp.SelectAll, "abc", 0, 3, false),
                new OpCase("abc", 0, 3, (int)TextEditOp.SelectNone, "abc", 0, 0, false),
                new OpCase("abc", 0, 2, (int)TextEditOp.Cut, "c", 0, 0, true),
                new OpCase("abc", 1, 2, (int)TextEditOp.Paste, "axyc", 3, 3, true, "xy"),
                new OpCase("abc", 1, 2, (int)TextEditOp.Paste, "abc", 1, 2, false, ""),
                new OpCase("abc", 1, 1, 8, "abc", 1, 1, false),
                new OpCase("abc", 1, 1, 9, "abc", 1, 1, false),
                new OpCase("abc", 1, 1, 24, "abc", 1, 1, false),
                new OpCase("abc", 1, 1, 25, "abc", 1, 1, false),
                new OpCase("abc", 1, 1, 46, "abc", 1, 1, false),
            };
            foreach (OpCase c in cases)
            {
                s_Clipboard = c.clipboard;
                TextEditor editor = Editor(c.text, c.cursor, c.select);
                bool result = editor.PerformOperation((TextEditOp)c.op);
                string name = string.Format("{0} on \"{1}\" {2}..{3}", (TextEditOp)c.op, c.text, c.cursor, c.select);
                Assert.AreEqual(c.expectedText, editor.text, name);
                Assert.AreEqual(c.expectedCursor, editor.cursorIndex, name + " cursor");
                Assert.AreEqual(c.expectedSelect, editor.selectIndex, name + " select");
                Assert.AreEqual(c.expectedResult, result, name + " result");
            }
        }

        [Test]
        public void CopyAndCutLeaveThePasswordFieldsClipboardAlone()
        {
            TextEditor editor = Editor("secret", 0, 6);
            editor.isPassword = true;
            s_Clipboard = "kept";
            editor.CopySelection();
            Assert.IsFalse(editor.Cut());
            Assert.AreEqual("kept", s_Clipboard);
            Assert.AreEqual("secret", editor.text);

            editor.isPassword = false;
            editor.CopySelection();
            Assert.AreEqual("secret", s_Clipboard);
            Assert.IsTrue(editor.CanPaste());
        }

        [Test]
        public void WordSelectionCountsTheApostropheAndFlipsTheNextSelectStep()
        {
            TextEditor editor = Editor("it's fine", 1, 1);
            editor.SelectCurrentWord();
            Assert.AreEqual(new[] { 4, 0 }, new[] { editor.cursorIndex, editor.selectIndex });
            // Just selected: a step left turns the selection round first.
            editor.SelectLeft();
            Assert.AreEqual(new[] { 0, 4 }, new[] { editor.cursorIndex, editor.selectIndex });
        }

        [Test]
        public void AShorterTextKeepsTheIndicesInside()
        {
            // A script keeps its editor and gives it a shorter text.
            TextEditor editor = Editor("abcdef", 6, 4);
            editor.text = "ab";
            Assert.AreEqual(new[] { 2, 2 }, new[] { editor.cursorIndex, editor.selectIndex });
            Assert.IsTrue(editor.Backspace());
            Assert.AreEqual("a", editor.text);

            editor = Editor("one\ntwo", 7, 7);
            editor.text = "x";
            editor.MoveLineStart();
            Assert.AreEqual(0, editor.cursorIndex);
            editor.text = "";
            Assert.IsFalse(editor.DeleteWordBack());
            Assert.IsFalse(editor.DeleteLineBack());
        }

        [Test]
        public void ParagraphDragTowardsTheStartFromTheTextsEnd()
        {
            TextEditor editor = Editor("ab\ncd", 5, 5);
            editor.BeginWordDrag(true);
            editor.SetDragSnap(1);
            editor.SelectToPosition(new Vector2(0f, 0f));
            Assert.AreEqual(0, editor.cursorIndex);
            Assert.AreEqual(2, editor.selectIndex);
        }

        [Test]
        public void WordDragSnapsToClassBoundaries()
        {
            TextEditor editor = Editor("foo bar baz", 5, 5);
            editor.BeginWordDrag(true);
            editor.SetDragSnap(0);
            editor.SelectToPosition(new Vector2(95f, 0f)); // index 10, in "baz"
            Assert.AreEqual(new[] { 11, 4 }, new[] { editor.cursorIndex, editor.selectIndex });
            editor.SelectToPosition(new Vector2(10f, 0f)); // index 1, in "foo"
            Assert.AreEqual(new[] { 0, 7 }, new[] { editor.cursorIndex, editor.selectIndex });
        }

        static int KeyTableCount()
        {
            return ((ICollection)typeof(TextEditor).GetField("keyActions", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null)).Count;
        }

        struct KeyCase
        {
            public int platform;
            public string key;
            public string text;
            public int cursor, select, expectedCursor, expectedSelect;
            public bool handled;
            public KeyCase(int platform, string key, string text, int cursor, int select, bool handled, int expectedCursor, int expectedSelect)
            {
                this.platform = platform; this.key = key; this.text = text; this.cursor = cursor; this.select = select;
                this.handled = handled; this.expectedCursor = expectedCursor; this.expectedSelect = expectedSelect;
            }
        }

        [Test]
        public void KeysFindTheirOperationInThePlatformsTable()
        {
            const int kCapsLock = 0x20;
            KeyCase[] cases =
            {
                new KeyCase(8, "^a", "abc", 1, 1, true, 0, 3),
                new KeyCase(8, "#^left", "foo bar", 7, 7, true, 4, 7),
                new KeyCase(8, "&left", "foo bar", 6, 6, true, 4, 4),
                new KeyCase(8, "home", "ab\ncd", 4, 4, true, 3, 3),
                new KeyCase(8, "#left", "abc", 2, 2, true, 1, 2),
                new KeyCase(8, "%a", "abc", 1, 1, false, 1, 1),
                new KeyCase(0, "%a", "abc", 1, 1, true, 0, 3),
                new KeyCase(0, "^a", "ab\ncd", 4, 4, true, 3, 3),
                new KeyCase(0, "^b", "abc", 2, 2, true, 1, 1),
                new KeyCase(0, "home", "abc", 2, 2, true, 0, 0),
                new KeyCase(0, "q", "abc", 2, 2, false, 2, 2),
            };
            foreach (KeyCase c in cases)
            {
                s_Platform = c.platform;
                ResetKeyTable();
                foreach (int extra in new[] { 0, kCapsLock })
                {
                    TextEditor editor = Editor(c.text, c.cursor, c.select);
                    TestKeyEvent e = TestKeyEvent.FromDescription(c.key);
                    e.modifiers |= extra;
                    int before = e.modifiers;
                    string name = c.platform + " " + c.key + (extra != 0 ? " with caps lock" : "");
                    Assert.AreEqual(c.handled, editor.HandleKeyEvent(e), name);
                    Assert.AreEqual(before, e.modifiers, name + " keeps its modifiers");
                    Assert.AreEqual(new[] { c.expectedCursor, c.expectedSelect }, new[] { editor.cursorIndex, editor.selectIndex }, name);
                }
                Assert.AreEqual(c.platform == 8 ? 11 + 26 : 11 + 37, KeyTableCount(), "every key of the table has a combination of its own");
            }
        }

        [Test]
        public void TheCursorStaysVisibleAtTheFixedPitch()
        {
            TextEditor single = Editor("abcdefghij", 0, 0, false);
            single.rect = new Rect(0f, 0f, 50f, 20f);
            single.MoveTextEnd();
            Assert.AreEqual(50f, single.scroll.x);
            single.MoveTextStart();
            Assert.AreEqual(0f, single.scroll.x);

            TextEditor multi = Editor("a\nb\nc\nd", 0, 0);
            multi.rect = new Rect(0f, 0f, 100f, 40f);
            multi.MoveTextEnd();
            Assert.AreEqual(new Vector2(0f, 40f), multi.scroll);
            // Line start inside a later line does not scroll; on the first line it does.
            multi.cursorIndex = multi.selectIndex = 5;
            multi.MoveLineStart();
            Assert.AreEqual(40f, multi.scroll.y);
            multi.cursorIndex = multi.selectIndex = 1;
            multi.MoveLineStart();
            Assert.AreEqual(0f, multi.scroll.y);

            // Text that fits needs no scroll at all.
            TextEditor fits = Editor("ab", 2, 2, false);
            fits.scroll = new Vector2(7f, 7f);
            fits.UpdateScrollOffset();
            Assert.AreEqual(Vector2.zero, fits.scroll);
        }

        [Test]
        public void FocusFollowsTheKeyboardControl()
        {
            TextEditor single = Editor("abc", 1, 1, false);
            single.controlId = 5;
            s_KeyboardControl = 5;
            single.ClampPos();
            Assert.IsTrue(single.hasFocus);
            Assert.AreEqual(new[] { 0, 3 }, new[] { single.cursorIndex, single.selectIndex });

            single.scroll = new Vector2(3f, 4f);
            s_KeyboardControl = 6;
            single.ClampPos();
            Assert.IsFalse(single.hasFocus);
            Assert.AreEqual(Vector2.zero, single.scroll);

            TextEditor multi = Editor("abc", 2, 3, true);
            multi.controlId = 6;
            multi.ClampPos();
            Assert.AreEqual(new[] { 0, 0 }, new[] { multi.cursorIndex, multi.selectIndex });

            TextEditor clamped = Editor("abc", 9, -2, true);
            clamped.ClampPos();
            Assert.AreEqual(new[] { 3, 0 }, new[] { clamped.cursorIndex, clamped.selectIndex });
        }

        [Test]
        public void UndoRestoresTextAndIndices()
        {
            TextEditor editor = Editor("abc", 2, 2);
            editor.SaveBackup();
            editor.InsertChar('x');
            editor.Backspace();
            editor.Backspace();
            Assert.AreEqual("ac", editor.text);
            editor.Undo();
            Assert.AreEqual("abc", editor.text);
            Assert.AreEqual(new[] { 2, 2 }, new[] { editor.cursorIndex, editor.selectIndex });
        }

        [Test]
        public void DrawingShowsTheGivenTextScrolledAndPutsTheStyleBack()
        {
            Vector2 offset = new Vector2(3f, 4f);
            Vector2 clip = new Vector2(-1f, -1f);
            string drawn = null;
            TextEditorSlots.GetContentOffset = style => offset;
            TextEditorSlots.SetContentOffset = (style, value) => offset = value;
            TextEditorSlots.SetClipOffset = (style, value) => clip = value;
            TextEditorSlots.DrawWithTextSelection = (style, rect, text, id, first, last) =>
                drawn = string.Format("{0} {1} {2} {3} {4} {5}", text, id, first, last, offset, clip);
            TextEditor editor = Editor("kept", 10, 8, false);
            editor.rect = new Rect(0f, 0f, 50f, 20f);
            editor.DrawCursor("abcdefghij");
            // Ten characters in a 50 px field with the cursor at the end: scrolled by 50.
            Assert.AreEqual(string.Format("abcdefghij 1 10 8 {0} {1}", new Vector2(-47f, 4f), new Vector2(50f, 0f)), drawn);
            Assert.AreEqual(new Vector2(3f, 4f), offset);
            Assert.AreEqual(Vector2.zero, clip);
            Assert.AreEqual("kept", editor.text);
        }

        [Test]
        public void EmptySlotsLeaveTheEditorWorking()
        {
            EmptySlots();
            TextEditor editor = Editor("abc", 1, 1);
            Assert.IsFalse(editor.PasteClipboard());
            editor.MoveDown();
            editor.SelectAll();
            editor.CopySelection();
            Assert.AreEqual("abc", editor.selectedText);
            Assert.IsFalse(editor.HandleKeyEvent(new TestKeyEvent("left", 0)));
        }
    }
}
