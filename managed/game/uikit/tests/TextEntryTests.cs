// The text entry over the uniform table (glyphs 10 wide on a 16 pixel line):
// limits over a selection, the character rules, masks, deletion at the ends,
// the clipboard keys, Tab, the keyboard stand-in (its shown and hidden
// field), the secret's refusals and the seams of the camera and key binding.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class TextEntryTests : ScreenFixture
    {
        UITextEntry entry;
        UITextWidget label;

        [SetUp]
        public void Build()
        {
            TextTestFonts.ResetSettings();
            SensorTestCalls.UseShellKeyboardAndMovies();
            UIFontAsset font = Keep(new GameObject("Uniform")).AddComponent<UIFontAsset>();
            font.glyphData = TextTestFonts.UniformTable();
            label = Add<UITextWidget>("Field");
            label.fontAsset = font;
            label.storedPivot = WidgetPivot.Left;
            label.width = 300;
            label.height = 20;
            label.sourceText = "Your name";
            entry = label.gameObject.AddComponent<UITextEntry>();
            entry.textLabel = label;
            TestEngine.Frames(1);
        }

        [TearDown]
        public void Forget()
        {
            if (entry)
                entry.DropFocus();
            UITextEntry.focusedEntry = null;
            UITextEntry.activeKeyboard = null;
            UITextEntry.awaitingKeyboard = false;
            UICamera.focusObject = null;
            UICamera.pendingFocus = null;
            UICamera.textEntryFocused = false;
            SensorTestCalls.DropShellKeyboardAndMovies();
            TextTestFonts.ResetSettings();
            PlayerPrefs.DeleteKey("entry");
        }

        void Focus() { entry.SendMessageWithValue("OnUiSelect", true); }

        static Event Key(int code, bool control = false, bool shift = false)
        {
            Event e = new Event();
            e.keyCode = code;
            e.modifierBit1 = control;
            e.modifierBit0 = shift;
            return e;
        }

        [Test]
        public void ALimitOverASelectionKeepsTheFirstInsertedCharacters()
        {
            entry.maxChars = 5;
            entry.value = "abc";
            Focus();
            entry.selectionStart = 0;
            entry.caretPosition = 3;
            Assert.AreEqual("abc", entry.SelectedText);
            entry.InsertText("uvwxyz");
            Assert.AreEqual("uvwxy", entry.value);
            Assert.AreEqual(5, entry.caretPosition);
        }

        // A backspace in inserted (pasted) text deletes what comes before it;
        // the first one over a selection deletes just the selection.
        [TestCase(3, 3, "x\by", "abcy")]
        [TestCase(1, 1, "\b\bz", "zbc")]
        [TestCase(1, 3, "\by", "ay")]
        public void ABackspaceInInsertedTextDeletesBeforeIt(int from, int to, string inserted, string result)
        {
            entry.value = "abc";
            Focus();
            entry.selectionStart = from;
            entry.caretPosition = to;
            entry.InsertText(inserted);
            Assert.AreEqual(result, entry.value);
        }

        // A surrogate pair goes in whole or not at all: with room for one
        // character left, typing or pasting one leaves the value as it was,
        // and a value cut to the limit keeps no half of one.
        [TestCase(4, "\U0001F600", "abc")]
        [TestCase(5, "\U0001F600", "abc\U0001F600")]
        [TestCase(6, "\U0001F600\U0001F600", "abc\U0001F600")]
        [TestCase(5, "x\U0001F600", "abcx")]
        public void ALimitKeepsSurrogatePairsWhole(int limit, string inserted, string result)
        {
            entry.maxChars = limit;
            entry.value = "abc";
            Focus();
            entry.selectionStart = entry.caretPosition = 3;
            entry.InsertText(inserted);
            Assert.AreEqual(result, entry.value);
            entry.maxChars = 4;
            entry.value = "abc\U0001F600";
            Assert.AreEqual("abc", entry.value);
        }

        // The rules read the text built so far as characters come and go: a
        // full stop taken back by a pasted backspace may be typed again, and
        // the text after the caret is filtered against what came before it.
        [TestCase(CharRule.DecimalOnly, "12", 1, ".\b.", "1.2")]
        [TestCase(CharRule.DecimalOnly, "1.5", 0, ".-", ".15")]
        [TestCase(CharRule.DecimalOnly, "5.5", 0, "-", "-5.5")]
        [TestCase(CharRule.PersonName, "ann", 3, " lee", "Ann Lee")]
        [TestCase(CharRule.PersonName, "o'ne", 4, "'il", "O'neil")]
        public void InsertedTextIsFilteredAgainstTheTextBuiltSoFar(CharRule rule, string value, int caret, string inserted,
                                                                   string result)
        {
            entry.charRule = rule;
            entry.value = value;
            Focus();
            entry.selectionStart = entry.caretPosition = caret;
            entry.InsertText(inserted);
            Assert.AreEqual(result, entry.value);
        }

        [TestCase(CharRule.IntegerOnly, "1-2-3", "123")]
        [TestCase(CharRule.IntegerOnly, "-5-", "-5")]
        [TestCase(CharRule.DecimalOnly, "-1.2.3", "-1.23")]
        [TestCase(CharRule.LettersDigits, "a_b9!", "ab9")]
        [TestCase(CharRule.LowerCaseId, "AbC_1", "abc1")]
        [TestCase(CharRule.PersonName, "john  smith", "John Smith")]
        [TestCase(CharRule.PersonName, "McD", "Mcd")]
        [TestCase(CharRule.PersonName, "o''neil", "O'neil")]
        public void TheCharacterRulesFilterTheValue(CharRule rule, string typed, string kept)
        {
            entry.charRule = rule;
            entry.value = typed;
            Assert.AreEqual(kept, entry.value);
        }

        [Test]
        public void APlaceholderShowsUntilAValueAndASecretShowsMasks()
        {
            Assert.AreEqual("Your name", label.sourceText);
            entry.value = "abc";
            Assert.AreEqual("abc", label.sourceText);
            entry.entryKind = EntryKind.SecretEntry;
            entry.value = "abcd";
            Assert.AreEqual("\u2022\u2022\u2022\u2022", label.sourceText);
            entry.value = "";
            Assert.AreEqual("Your name", label.sourceText);
        }

        [Test]
        public void BackspaceAtTheStartAndDeleteAtTheEndChangeNothing()
        {
            entry.value = "abc";
            Focus();
            entry.selectionStart = 0;
            entry.caretPosition = 0;
            Assert.IsTrue(entry.HandleKeyEvent(Key(8)));
            Assert.AreEqual("abc", entry.value);
            entry.HandleKeyEvent(Key(127));
            Assert.AreEqual("bc", entry.value);
            entry.HandleKeyEvent(Key(279));
            entry.HandleKeyEvent(Key(127));
            Assert.AreEqual("bc", entry.value);
            entry.HandleKeyEvent(Key(8));
            Assert.AreEqual("b", entry.value);
            entry.HandleKeyEvent(Key(276, false, true));
            Assert.AreEqual("b", entry.SelectedText, "shift extends the selection");
        }

        [Test]
        public void ControlCopiesPastesAndCutsButASecretCopiesNothing()
        {
            entry.value = "hello";
            Focus();
            entry.HandleKeyEvent(Key('a', true));
            entry.HandleKeyEvent(Key('c', true));
            Assert.AreEqual("hello", UiTools.clipboard);
            entry.HandleKeyEvent(Key(279));
            entry.HandleKeyEvent(Key('v', true));
            Assert.AreEqual("hellohello", entry.value);
            entry.selectionStart = 0;
            entry.caretPosition = 2;
            entry.HandleKeyEvent(Key('x', true));
            Assert.AreEqual("llohello", entry.value);
            Assert.AreEqual("he", UiTools.clipboard);
            Assert.IsTrue(entry.HandleKeyEvent(Key('v')), "a letter without control is taken and does nothing");
            Assert.AreEqual("llohello", entry.value);

            entry.entryKind = EntryKind.SecretEntry;
            entry.HandleKeyEvent(Key('a', true));
            entry.HandleKeyEvent(Key('c', true));
            entry.HandleKeyEvent(Key('x', true));
            Assert.AreEqual("he", UiTools.clipboard);
            Assert.AreEqual("", entry.value, "a cut still removes the text");
        }

        [Test]
        public void ASecretWithAKeyIsNeverStored()
        {
            entry.entryKind = EntryKind.SecretEntry;
            entry.prefsKey = "entry";
            NativeCalls.StartLogCapture();
            entry.value = "pass";
            entry.SubmitEntry();
            entry.StoreCurrent();
            string log = NativeCalls.StopLogCapture();
            Assert.IsFalse(PlayerPrefs.HasKey("entry"));
            Assert.AreEqual(2, log.Split(new[] { UiLiterals.SecretEntryNotStored }, System.StringSplitOptions.None).Length, log);
            entry.entryKind = EntryKind.PlainEntry;
            entry.value = "plain";
            Assert.AreEqual("plain", PlayerPrefs.GetStringOrEmpty("entry"));
        }

        // A key with no faithful stored form (a lone surrogate) keeps nothing,
        // but the value still shows and its listeners still hear of it.
        [Test]
        public void AKeyThePreferencesCannotKeepStillShowsAndTellsTheChange()
        {
            entry.prefsKey = "entry\ud800";
            int changes = 0;
            EventHandlerRef.AddCallback(entry.changeHandlers, () => ++changes);
            NativeCalls.StartLogCapture();
            entry.value = "kept";
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.PreferenceNotStored, log);
            Assert.AreEqual("kept", label.sourceText);
            Assert.AreEqual(1, changes);
        }

        [Test]
        public void ReturnSubmitsASingleLineAndTheSeamsFindTheEntry()
        {
            label.lineLimit = 1;
            int submits = 0;
            EventHandlerRef.AddCallback(entry.submitHandlers, () => ++submits);
            entry.value = "go";
            Focus();
            entry.HandleKeyEvent(Key(13));
            Assert.AreEqual(1, submits);
            Assert.AreEqual("go", entry.value);
            entry.returnKeyAction = ReturnKeyAction.ReturnNewLine;
            entry.HandleKeyEvent(Key(279));
            entry.HandleKeyEvent(Key(13));
            Assert.AreEqual("go\n", entry.value);
            Assert.IsTrue(UICamera.isTextEntry(entry.gameObject));
            Assert.IsFalse(UICamera.isTextEntry(Make("Plain")));
            Assert.AreSame(entry.submitHandlers, KeyBinding.textEntrySubmitHandlers(entry.gameObject));
        }

        [Test]
        public void TheFocusOnAnEntryTellsTheKeyBindingsTheKeyboardIsTaken()
        {
            Eye().gameObject.AddComponent<UICamera>();
            UICamera.pendingFocus = null;
            UICamera.FocusObject = entry.gameObject;
            TestEngine.Frames(1);
            Assert.IsTrue(UICamera.textEntryFocused);
            Assert.IsTrue(entry.focused);
            UICamera.FocusObject = Make("Other");
            TestEngine.Frames(1);
            Assert.IsFalse(UICamera.textEntryFocused);
            Assert.IsFalse(entry.focused);
        }

        [Test]
        public void ALocalisedValueBecomesThePlaceholder()
        {
            UILocalizedValue localized = label.gameObject.AddComponent<UILocalizedValue>();
            localized.ApplyLocalizedValue("Ihr Name");
            Assert.AreEqual("Ihr Name", entry.placeholder);
            Assert.AreEqual("Ihr Name", label.sourceText);
            entry.value = "Bo";
            localized.ApplyLocalizedValue("Votre nom");
            Assert.AreEqual("Bo", label.sourceText, "a value hides the placeholder");
        }

        [Test]
        public void TabMovesTheFocusToTheNextField()
        {
            GameObject next = Make("Next");
            entry.nextOnTab = next;
            Focus();
            TestEngine.Frames(1);
            UITextEntry.activeKeyboard = null;
            TestEngine.SetKeyState(9, true);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(9, false);
            Assert.AreSame(next, UICamera.pendingFocus ?? UICamera.focusObject);
        }

        [Test]
        public void TheKeyboardTypesIntoTheLabelAndItsEndSubmits()
        {
            int submits = 0;
            EventHandlerRef.AddCallback(entry.submitHandlers, () => ++submits);
            entry.entryKind = EntryKind.CorrectedEntry;
            Focus();
            TestEngine.Frames(2);
            Assert.IsNotNull(UITextEntry.activeKeyboard);
            StringAssert.StartsWith("0 11", SensorTestCalls.LastKeyboardRequest(), "autocorrected, multi-line");
            UITextEntry.activeKeyboard.text = "Ada";
            TestEngine.Frames(1);
            Assert.AreEqual("Ada", entry.value);
            Assert.AreEqual("Ada", label.sourceText);
            SensorTestCalls.FinishKeyboard();
            TestEngine.Frames(1);
            Assert.AreEqual(1, submits);
            Assert.IsNull(UITextEntry.activeKeyboard);
        }

        [Test]
        public void DestroyingTheFocusedFieldClosesItsKeyboard()
        {
            Focus();
            TestEngine.Frames(2);
            TouchScreenKeyboard kb = UITextEntry.activeKeyboard;
            Assert.IsNotNull(kb);
            Object.DestroyImmediateDefault(entry.gameObject);
            Assert.IsFalse(kb.active);
            Assert.IsNull(UITextEntry.activeKeyboard);
            Assert.IsNull((object)UITextEntry.focusedEntry);
        }

        [Test]
        public void AHiddenKeyboardFieldInsertsAfterTheMarkerAndDeletesOnEmpty()
        {
            label.lineLimit = 1;
            entry.hideKeyboardField = true;
            entry.value = "ab";
            Focus();
            TestEngine.Frames(2);
            TouchScreenKeyboard kb = UITextEntry.activeKeyboard;
            Assert.AreEqual(UiLiterals.KeyboardMarker, kb.text);
            kb.text = UiLiterals.KeyboardMarker + "c";
            TestEngine.Frames(1);
            Assert.AreEqual("c", entry.value, "the whole value was selected when the field opened");
            Assert.AreEqual(UiLiterals.KeyboardMarker, kb.text);
            kb.text = "";
            TestEngine.Frames(1);
            Assert.AreEqual("", entry.value);
        }

        [Test]
        public void ASecretOpensASecureKeyboardWithoutCorrection()
        {
            entry.entryKind = EntryKind.SecretEntry;
            entry.keyboardKind = 4;
            Focus();
            TestEngine.Frames(2);
            StringAssert.StartsWith("0 0010", SensorTestCalls.LastKeyboardRequest());
        }
    }
}
