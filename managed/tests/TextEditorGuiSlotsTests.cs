// The text editor over the GUI's own slots: copying reaches the system
// clipboard, the keyboard control is the GUI's, key descriptions become GUI
// events and the style measures the editor's text without touching the
// shared temporary content.
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TextEditorGuiSlotsTests
    {
        string m_Clipboard;

        [SetUp]
        public void KeepClipboard() { m_Clipboard = GUIUtility.systemCopyBuffer; }

        [TearDown]
        public void RestoreClipboard()
        {
            GUIUtility.systemCopyBuffer = m_Clipboard;
            GUIUtility.keyboardControl = 0;
        }

        [Test]
        public void TheEditorCopiesAndPastesThroughTheSystemClipboard()
        {
            TextEditor editor = new TextEditor();
            editor.text = "hello";
            editor.SelectAll();
            editor.CopySelection();
            Assert.AreEqual("hello", GUIUtility.systemCopyBuffer);
            GUIUtility.systemCopyBuffer = "abc";
            editor.SelectAll();
            Assert.IsTrue(editor.PasteClipboard());
            Assert.AreEqual("abc", editor.text);
        }

        [Test]
        public void KeysModifiersAndFocusAreTheGuis()
        {
            object e = TextEditorSlots.EventFromKeyDescription("^a");
            Assert.IsInstanceOf<Event>(e);
            Assert.AreEqual((int)KeyCode.A, ((Event)e).keyCode);
            Assert.AreEqual((int)EventModifierBits.Control, TextEditorSlots.GetModifiers(e) & (int)EventModifierBits.Control);
            TextEditorSlots.SetModifiers(e, (int)EventModifierBits.Shift);
            Assert.AreEqual((int)EventModifierBits.Shift, ((Event)e).modifiers);
            GUIUtility.keyboardControl = 42;
            Assert.AreEqual(42, TextEditorSlots.KeyboardControl());
        }

        // A script that could reach the slots could swap the clipboard or the
        // keyboard focus under every text field of the GUI.
        [Test]
        public void NoScriptCanReachOrReplaceTheSlots()
        {
            Assert.IsFalse(typeof(TextEditorSlots).IsVisible, "the slots class is the engine's own");
            Assert.IsEmpty(typeof(TextEditorSlots).GetFields(BindingFlags.Public | BindingFlags.Static));
            Assert.IsEmpty(typeof(TextEditorSlots).GetNestedTypes(BindingFlags.Public));
            Assert.Greater(typeof(TextEditorSlots).GetFields(BindingFlags.NonPublic | BindingFlags.Static).Length, 0);
        }

        [Test]
        public void TheStyleMeasuresTheEditorsTextInAContentOfItsOwn()
        {
            GUIStyle style = new GUIStyle();
            style.fixedWidth = 70f;
            style.fixedHeight = 20f;
            style.padding = new RectOffset(1, 2, 3, 4);
            Assert.AreEqual(new Vector2(70f, 20f), TextEditorSlots.CalcSize(style, "text"));
            int left, right, top, bottom;
            TextEditorSlots.Padding(style, out left, out right, out top, out bottom);
            Assert.AreEqual(new[] { 1, 2, 3, 4 }, new[] { left, right, top, bottom });
            Assert.AreSame(GUIStyle.none, TextEditorSlots.DefaultStyle());
        }
    }
}
