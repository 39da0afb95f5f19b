// The text entry field over a DejaVu label: presets, the on-screen keyboard
// stand-in (typed text, done, cancel), keys from the GUI event queue on the
// in-place path, the character rules, the clipboard (never for a secret),
// scrolling, the empty hint, the IME composition and the caret object.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class TextEntryFieldTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        const int kInPlacePlatform = 7; // no on-screen keyboard; control is the shortcut key
        const int kShift = 1, kControl = 2;
        ControlScene scene;
        Font font;
        TextEntryField field;
        TextLabel label;
        TextLabel hint;
        readonly List<string> submits = new List<string>();
        readonly List<string> changes = new List<string>();

        [SetUp]
        public void Make()
        {
            SensorTestCalls.UseShellKeyboardAndMovies();
            TestEngine.ClearGuiEvents();
            TestEngine.SetCompositionString("");
            scene = new ControlScene();
            font = TestEngine.NewDynamicFont(kDejaVuSans, 16);
            TestEngine.SetFontLineSpacing(font, 19f);
            submits.Clear();
            changes.Clear();
            Build(200f, 30f);
        }

        [TearDown]
        public void Clear()
        {
            if (field != null)
                field.DeactivateEditing();
            TestEngine.SetPlatform(-1, false);
            TestEngine.SetCompositionString("");
            TestEngine.ClearGuiEvents();
            GUIUtility.systemCopyBuffer = "";
            SensorTestCalls.DropShellKeyboardAndMovies();
            scene.TearDown();
            if (font)
                Object.DestroyImmediateDefault(font);
        }

        void Build(float width, float height)
        {
            GameObject box = scene.Rect("Entry", null, 160f, 240f, width, height);
            box.SetActive(false);
            label = scene.Rect("Text", box, width / 2f, height / 2f, width, height).AddComponent<TextLabel>();
            label.font = font;
            label.fontSize = 16;
            hint = scene.Rect("Hint", box, width / 2f, height / 2f, width, height).AddComponent<TextLabel>();
            hint.font = font;
            hint.text = "Name";
            field = box.AddComponent<TextEntryField>();
            field.textLabel = label;
            field.emptyHint = hint;
            field.onSubmit.AddListener(s => submits.Add(s));
            field.onTextChanged.AddListener(s => changes.Add(s));
            box.SetActive(true);
        }

        void InPlace() { TestEngine.SetPlatform(kInPlacePlatform, false); }

        void StartEditing()
        {
            field.ActivateEditing();
            field.KeyboardLateUpdate();
            Assert.IsTrue(field.isEditing, "editing started");
        }

        // Keys through the GUI event queue, drained as the event system does for the selected control.
        void Keys(params int[] codesAndModifiers)
        {
            for (int i = 0; i < codesAndModifiers.Length; i += 2)
                TestEngine.QueueKeyEvent(codesAndModifiers[i], 0, codesAndModifiers[i + 1]);
            field.HandleUpdateSelected(new BaseEventData(scene.system));
        }

        void Type(string characters)
        {
            foreach (char c in characters)
                TestEngine.QueueKeyEvent(0, c, 0);
            field.HandleUpdateSelected(new BaseEventData(scene.system));
        }

        void PlaceCaret(int index)
        {
            field.CaretToStart(false);
            for (int i = 0; i < index; ++i)
                field.CaretRight(false, false);
        }

        [TestCase(TextEntryPreset.AnyText, TextEntryLineMode.LinesNewlineOnReturn, TextEntryInputKind.PlainInput, 0, TextEntryValidation.NoValidation)]
        [TestCase(TextEntryPreset.CorrectedText, TextEntryLineMode.LinesNewlineOnReturn, TextEntryInputKind.CorrectedInput, 0, TextEntryValidation.NoValidation)]
        [TestCase(TextEntryPreset.WholeNumber, TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 4, TextEntryValidation.WholeNumberChars)]
        [TestCase(TextEntryPreset.FractionalNumber, TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 2, TextEntryValidation.FractionalNumberChars)]
        [TestCase(TextEntryPreset.LettersAndDigits, TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 1, TextEntryValidation.LetterDigitChars)]
        [TestCase(TextEntryPreset.PersonName, TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 0, TextEntryValidation.PersonNameChars)]
        [TestCase(TextEntryPreset.EmailText, TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 7, TextEntryValidation.EmailChars)]
        [TestCase(TextEntryPreset.SecretText, TextEntryLineMode.OneLine, TextEntryInputKind.MaskedInput, 0, TextEntryValidation.NoValidation)]
        [TestCase(TextEntryPreset.SecretDigits, TextEntryLineMode.OneLine, TextEntryInputKind.MaskedInput, 4, TextEntryValidation.WholeNumberChars)]
        public void APresetSetsTheFourSettingsAndStays(TextEntryPreset preset, TextEntryLineMode line, TextEntryInputKind kind, int keyboard, TextEntryValidation validation)
        {
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            Assert.AreEqual(TextEntryPreset.AnyText, field.preset, "any text keeps its preset over a line mode");
            field.validation = TextEntryValidation.LetterDigitChars;
            Assert.AreEqual(TextEntryPreset.CustomSettings, field.preset);
            field.preset = preset;
            Assert.AreEqual(preset, field.preset);
            Assert.AreEqual(line, field.lineMode);
            Assert.AreEqual(kind, field.inputKind);
            Assert.AreEqual(keyboard, field.keyboardKind);
            Assert.AreEqual(validation, field.validation);
        }

        [Test]
        public void ALineModeTurnsAnEmailPresetIntoCustomSettings()
        {
            field.preset = TextEntryPreset.EmailText;
            field.lineMode = TextEntryLineMode.LinesSubmitOnReturn;
            Assert.AreEqual(TextEntryPreset.CustomSettings, field.preset);
        }

        [Test]
        public void SecretDigitsOpenASecureNumberPadAndKeepOnlyDigitsAndALeadingMinus()
        {
            field.preset = TextEntryPreset.SecretDigits;
            field.ActivateEditing();
            Assert.IsFalse(field.isEditing, "the edit waits for the late update");
            TestEngine.Frames(1);
            Assert.IsTrue(field.isEditing);
            Assert.AreEqual("4 0010 [] 1", SensorTestCalls.LastKeyboardRequest(), "kind 4, no autocorrection, secure");
            SensorTestCalls.TypeOnKeyboard("-1a2-3");
            TestEngine.Frames(1);
            Assert.AreEqual("-123", field.text);
            Assert.AreEqual("-123", SensorTestCalls.KeyboardText(), "the filtered text goes back to the keyboard");
            Assert.AreEqual("****", label.text);
        }

        // The keyboard's text is validated character by character against
        // what was kept before it.
        [TestCase(TextEntryValidation.FractionalNumberChars, "-1.2.3-", "-1.23")]
        [TestCase(TextEntryValidation.WholeNumberChars, "-12-3.4", "-1234")]
        [TestCase(TextEntryValidation.PersonNameChars, "o''neil  lee", "O'neil Lee")]
        [TestCase(TextEntryValidation.EmailChars, "a@b@c..d", "a@bc.d")]
        [TestCase(TextEntryValidation.LetterDigitChars, "a_b 9!", "ab9")]
        public void TheKeyboardTextIsValidatedAgainstWhatWasKept(TextEntryValidation validation, string typed, string kept)
        {
            field.validation = validation;
            StartEditing();
            SensorTestCalls.TypeOnKeyboard(typed);
            field.KeyboardLateUpdate();
            Assert.AreEqual(kept, field.text);
        }

        [TestCase(TextEntryLineMode.LinesSubmitOnReturn, 0, "ab\ncd", "ab", false)]
        [TestCase(TextEntryLineMode.LinesNewlineOnReturn, 0, "ab\rcd", "ab\ncd", true)]
        [TestCase(TextEntryLineMode.OneLine, 3, "abcdef", "abc", true)]
        public void TheKeyboardTextIsFilteredIntoTheField(TextEntryLineMode mode, int limit, string typed, string kept, bool stillEditing)
        {
            field.lineMode = mode;
            field.charLimit = limit;
            StartEditing();
            SensorTestCalls.TypeOnKeyboard(typed);
            field.KeyboardLateUpdate();
            Assert.AreEqual(kept, field.text);
            Assert.AreEqual(kept, SensorTestCalls.KeyboardText());
            Assert.AreEqual(stillEditing, field.isEditing);
            CollectionAssert.AreEqual(stillEditing ? new string[0] : new[] { kept }, submits);
            if (stillEditing)
                Assert.AreEqual(kept.Length, field.caretIndex);
        }

        // An editing field polls the keyboard every frame but copies its text
        // only in the frames it changed in.
        [Test]
        public void AnEditingFieldCopiesTheKeyboardTextOnlyWhenItChanged()
        {
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("ab");
            field.KeyboardLateUpdate();
            Assert.AreEqual("ab", field.text);
            int reads = SensorTestCalls.KeyboardTextReads();
            for (int frame = 0; frame < 5; ++frame)
                field.KeyboardLateUpdate();
            Assert.AreEqual(reads, SensorTestCalls.KeyboardTextReads(), "no copy while the text stays");
            SensorTestCalls.TypeOnKeyboard("abc");
            field.KeyboardLateUpdate();
            Assert.AreEqual("abc", field.text, "a change is still seen at once");
            Assert.AreEqual(reads + 1, SensorTestCalls.KeyboardTextReads());
            field.text = "xyz";
            field.KeyboardLateUpdate();
            field.KeyboardLateUpdate();
            Assert.AreEqual("xyz", field.text, "the field's own text goes to the keyboard and stays");
            Assert.AreEqual("xyz", SensorTestCalls.KeyboardText());
        }

        [Test]
        public void CancellingTheKeyboardRestoresTheTextAndSubmitsIt()
        {
            field.text = "before";
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("after");
            field.KeyboardLateUpdate();
            Assert.AreEqual("after", field.text);
            SensorTestCalls.CancelKeyboard();
            field.KeyboardLateUpdate();
            Assert.IsFalse(field.isEditing);
            Assert.IsTrue(field.wasCancelled);
            Assert.AreEqual("before", field.text);
            CollectionAssert.AreEqual(new[] { "before" }, submits);
        }

        [Test]
        public void FinishingTheKeyboardSubmitsItsText()
        {
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("done");
            field.KeyboardLateUpdate();
            SensorTestCalls.FinishKeyboard();
            field.KeyboardLateUpdate();
            Assert.IsFalse(field.isEditing);
            Assert.IsFalse(field.wasCancelled);
            CollectionAssert.AreEqual(new[] { "done" }, submits);
        }

        [Test]
        public void WithoutAFontActivationDoesNothingAndASubmitWhileEditingDoesNotRestart()
        {
            label.font = null;
            field.ActivateEditing();
            field.KeyboardLateUpdate();
            Assert.IsFalse(field.isEditing);
            StringAssert.EndsWith(" 0", SensorTestCalls.LastKeyboardRequest(), "no keyboard opened");
            label.font = font;
            field.HandleSubmit(new BaseEventData(scene.system));
            field.KeyboardLateUpdate();
            Assert.IsTrue(field.isEditing, "a submit starts an edit");
            field.HandleSubmit(new BaseEventData(scene.system));
            field.KeyboardLateUpdate();
            Assert.IsTrue(field.isEditing);
            StringAssert.EndsWith(" 1", SensorTestCalls.LastKeyboardRequest(), "one keyboard for the edit");
        }

        // A select index left past the new end would make the next cut read outside the text.
        [Test]
        public void SetTextKeepsBothEndsInsideTheNewText()
        {
            InPlace();
            field.text = "hello";
            StartEditing();
            field.CaretToStart(false);
            field.CaretToEnd(true);
            Assert.AreEqual(0, field.caretIndex);
            Assert.AreEqual(5, field.selectIndex);
            field.text = "hi";
            Assert.AreEqual(0, field.caretIndex);
            Assert.AreEqual(2, field.selectIndex);
            Keys('x', kControl);
            Assert.AreEqual("", field.text);
        }

        [TestCase(0, new[] { 275, kControl }, 3)]
        [TestCase(2, new[] { 275, kControl }, 5)]
        [TestCase(5, new[] { 276, kControl }, 3)]
        [TestCase(3, new[] { 276, kControl }, 0)]
        [TestCase(4, new[] { 276, kShift, 276, 0 }, 3)]
        [TestCase(1, new[] { 279, 0, 278, kShift }, 0)]
        public void MovesOnAbCd(int from, int[] keys, int caret)
        {
            InPlace();
            field.text = "ab cd";
            StartEditing();
            PlaceCaret(from);
            Keys(keys);
            Assert.AreEqual(caret, field.selectIndex);
        }

        [Test]
        public void ShiftLeftSelectsAndLeftCollapsesToTheLeftEnd()
        {
            InPlace();
            field.text = "ab cd";
            StartEditing();
            PlaceCaret(4);
            Keys(276, kShift);
            Assert.AreEqual(4, field.caretIndex);
            Assert.AreEqual(3, field.selectIndex);
            Keys(276, 0);
            Assert.AreEqual(3, field.caretIndex);
            Assert.AreEqual(3, field.selectIndex);
        }

        [Test]
        public void AFullFieldReplacesASelectionButTakesNothingElse()
        {
            InPlace();
            field.charLimit = 3;
            field.text = "abc";
            StartEditing();
            PlaceCaret(0);
            Keys(275, kShift);
            Type("x");
            Assert.AreEqual("xbc", field.text);
            Keys(279, 0);
            Type("y");
            Assert.AreEqual("xbc", field.text);
        }

        [TestCase(TextEntryValidation.WholeNumberChars, "", 0, '-', "-")]
        [TestCase(TextEntryValidation.WholeNumberChars, "12", 1, '-', "12")]
        [TestCase(TextEntryValidation.WholeNumberChars, "-1", 0, '5', "-1")]
        [TestCase(TextEntryValidation.WholeNumberChars, "1", 1, '7', "17")]
        [TestCase(TextEntryValidation.FractionalNumberChars, "1.5", 3, '.', "1.5")]
        [TestCase(TextEntryValidation.FractionalNumberChars, "15", 1, '.', "1.5")]
        [TestCase(TextEntryValidation.LetterDigitChars, "a", 1, '_', "a")]
        [TestCase(TextEntryValidation.PersonNameChars, "", 0, 'j', "J")]
        [TestCase(TextEntryValidation.PersonNameChars, "", 0, ' ', "")]
        [TestCase(TextEntryValidation.PersonNameChars, "", 0, '\'', "")]
        [TestCase(TextEntryValidation.PersonNameChars, "Jo", 2, 'N', "Jon")]
        [TestCase(TextEntryValidation.EmailChars, "a@b", 3, '@', "a@b")]
        [TestCase(TextEntryValidation.EmailChars, "a.", 2, '.', "a.")]
        [TestCase(TextEntryValidation.EmailChars, "a.b", 2, '.', "a..b")]
        [TestCase(TextEntryValidation.EmailChars, "a", 1, '+', "a+")]
        public void TheCharacterRules(TextEntryValidation validation, string start, int at, char typed, string result)
        {
            InPlace();
            field.validation = validation;
            field.text = start;
            StartEditing();
            PlaceCaret(at);
            Type(typed.ToString());
            Assert.AreEqual(result, field.text);
        }

        [Test]
        public void DeletingAtTheEndsRaisesNothingAndOverASelectionOnce()
        {
            InPlace();
            field.text = "abc";
            StartEditing();
            changes.Clear();
            PlaceCaret(0);
            Keys(8, 0);
            Keys(279, 0, 127, 0);
            Assert.IsEmpty(changes);
            Keys(276, kShift, 127, 0);
            CollectionAssert.AreEqual(new[] { "ab" }, changes);
        }

        [TestCase(TextEntryLineMode.OneLine, "\t", false, "ab")]
        [TestCase(TextEntryLineMode.LinesSubmitOnReturn, "\t", true, "ab\t")]
        [TestCase(TextEntryLineMode.LinesNewlineOnReturn, "\t", true, "ab\t")]
        [TestCase(TextEntryLineMode.OneLine, "\n", false, "ab")]
        [TestCase(TextEntryLineMode.LinesSubmitOnReturn, "\n", false, "ab")]
        [TestCase(TextEntryLineMode.LinesNewlineOnReturn, "\n", true, "ab\n")]
        public void ReturnAndTabPerLineMode(TextEntryLineMode mode, string key, bool editingAfterReturn, string result)
        {
            InPlace();
            field.lineMode = mode;
            field.text = "ab";
            StartEditing();
            Keys(279, 0);
            bool isReturn = key == "\n";
            TestEngine.QueueKeyEvent(isReturn ? 13 : 9, key[0], 0);
            field.HandleUpdateSelected(new BaseEventData(scene.system));
            Assert.AreEqual(result, field.text);
            if (isReturn)
            {
                Assert.AreEqual(editingAfterReturn, field.isEditing);
                CollectionAssert.AreEqual(editingAfterReturn ? new string[0] : new[] { "ab" }, submits);
            }
        }

        [Test]
        public void EscapeCancelsTheInPlaceEdit()
        {
            InPlace();
            field.text = "ab";
            StartEditing();
            Type("cd");
            Keys(27, 0);
            Assert.IsFalse(field.isEditing);
            Assert.AreEqual("ab", field.text);
            CollectionAssert.AreEqual(new[] { "ab" }, submits);
        }

        [Test]
        public void TheFirstPointerDownFocusesTheSecondPlacesTheCaret()
        {
            InPlace();
            field.text = "abcdef";
            TestEngine.Frames(1);
            TextGenerator gen = label.generator;
            Vector3 origin = label.transform.position;
            Vector2 atThird = new Vector2(origin.x + gen.characters[3].cursorPosition.x / label.pixelDensity + 1f, origin.y);
            field.HandlePointerDown(scene.Pointer(atThird.x, atThird.y));
            Assert.AreEqual(field.gameObject, scene.system.selection);
            TestEngine.Frames(1);
            Assert.IsTrue(field.isEditing);
            Assert.AreEqual(6, field.caretIndex, "the whole text is selected on focus");
            Assert.AreEqual(0, field.selectIndex);
            field.HandlePointerDown(scene.Pointer(atThird.x, atThird.y));
            Assert.AreEqual(3, field.caretIndex);
            Assert.AreEqual(3, field.selectIndex);
        }

        [TestCase(TextEntryPreset.AnyText, "secret")]
        [TestCase(TextEntryPreset.SecretText, "secret")]
        [TestCase(TextEntryPreset.SecretDigits, "1234")]
        public void CopyAndCutPutOnlyClearFieldsOnTheClipboard(TextEntryPreset preset, string value)
        {
            InPlace();
            field.preset = preset;
            field.text = value;
            GUIUtility.systemCopyBuffer = "77";
            StartEditing();
            string kept = preset == TextEntryPreset.AnyText ? value : "77";
            Keys('c', kControl);
            Assert.AreEqual(kept, GUIUtility.systemCopyBuffer);
            GUIUtility.systemCopyBuffer = "77";
            Keys('x', kControl);
            Assert.AreEqual("", field.text, "cut deletes the selection");
            Assert.AreEqual(kept, GUIUtility.systemCopyBuffer);
            Keys('v', kControl);
            Assert.AreEqual(kept, field.text, "paste inserts the clipboard");
        }

        [Test]
        public void AOneLineFieldScrollsToTheCaretAndBackOnHome()
        {
            InPlace();
            Object.DestroyImmediateDefault(field.gameObject);
            Build(40f, 30f);
            const string value = "abcdefghijklmnop";
            field.text = value;
            StartEditing();
            Keys(279, 0);
            Assert.AreEqual(value.Length, field.visibleEnd);
            Assert.Greater(field.visibleStart, 0);
            Assert.AreEqual(value.Substring(field.visibleStart), label.text);
            Keys(278, 0);
            Assert.AreEqual(0, field.visibleStart);
            Assert.Less(field.visibleEnd, value.Length);
            Assert.AreEqual(value.Substring(0, field.visibleEnd), label.text);
        }

        // Six lines of 19 pixels: the height budget is the rectangle's height
        // truncated, so 56.9 holds two lines below the caret's and 57.5 three.
        [TestCase(56.9f, 8)]
        [TestCase(57.5f, 6)]
        public void AMultiLineFieldShowsTheWholeLinesItsTruncatedHeightHolds(float height, int start)
        {
            InPlace();
            Object.DestroyImmediateDefault(field.gameObject);
            Build(200f, height);
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            const string value = "a\nb\nc\nd\ne\nf";
            field.text = value;
            StartEditing();
            Keys(279, 0);
            Assert.AreEqual(start, field.visibleStart);
            Assert.AreEqual(value.Length, field.visibleEnd);
            Assert.AreEqual(value.Substring(start), label.text);
        }

        [Test]
        public void ADragBelowAMultiLineFieldExtendsTheSelectionALineEveryTenthOfASecond()
        {
            InPlace();
            Object.DestroyImmediateDefault(field.gameObject);
            Build(200f, 40f);
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            field.text = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj";
            StartEditing();
            Keys(278, 0);
            TestEngine.Frames(1);
            PointerEventData below = scene.Pointer(label.transform.position.x, label.transform.position.y - 60f);
            field.HandleBeginDrag(below);
            field.HandleDrag(below);
            int first = field.selectIndex;
            Assert.AreEqual(0, first % 2, "at a line's start");
            int[] expected = { first, first + 2, first + 2, first + 4 };
            for (int step = 0; step < expected.Length; ++step)
            {
                TestEngine.Frames(1, 0.06);
                Assert.AreEqual(expected[step], field.selectIndex, "after " + (step + 1) * 0.06 + " s");
            }
            Assert.AreEqual(0, field.caretIndex, "the caret stays where the drag began");
            field.HandleEndDrag(below);
            TestEngine.Frames(4, 0.06);
            Assert.AreEqual(first + 4, field.selectIndex, "the scrolling stops with the drag");
        }

        [Test]
        public void AMaskedFieldMasksTheCompositionToo()
        {
            InPlace();
            field.preset = TextEntryPreset.SecretText;
            field.text = "ab";
            StartEditing();
            PlaceCaret(2);
            TestEngine.SetCompositionString("xy");
            TestEngine.QueueKeyEvent(0, 0, 0);
            field.HandleUpdateSelected(new BaseEventData(scene.system));
            Assert.AreEqual("****", label.text);
            TestEngine.SetCompositionString("");
            field.RefreshLabel();
            Assert.AreEqual("**", label.text);
        }

        [Test]
        public void TheEmptyHintShowsOnlyForAnEmptyText()
        {
            field.RefreshLabel();
            Assert.IsTrue(hint.enabled);
            Assert.AreEqual("", label.text);
            field.text = "a";
            Assert.IsFalse(hint.enabled);
            Assert.AreEqual("a", label.text);
            field.text = "";
            Assert.IsTrue(hint.enabled);
        }

        [Test]
        public void ASelectionOverThreeLinesIsThreeQuads()
        {
            InPlace();
            Object.DestroyImmediateDefault(field.gameObject);
            Build(200f, 120f);
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            field.text = "aaa\nbbb\nccc";
            StartEditing();
            PlaceCaret(1);
            for (int i = 0; i < 8; ++i)
                field.CaretRight(true, false);
            TestEngine.Frames(1);
            List<UIVertex> mesh = new List<UIVertex>();
            field.BuildCaretOrSelection(mesh);
            TextGenerator gen = label.generator;
            Assert.AreEqual(12, mesh.Count);
            float density = label.pixelDensity;
            Assert.AreEqual(gen.characters[1].cursorPosition.x / density, mesh[0].position.x, 0.5f, "starts at the selection start");
            Assert.AreEqual((gen.characters[8].cursorPosition.x + gen.characters[8].characterWidth) / density, mesh[9].position.x, 0.5f,
                            "ends after the last selected character");
            for (int q = 0; q < 3; ++q)
            {
                Assert.AreEqual(60f - 19f * q, mesh[4 * q + 3].position.y, 0.5f, "quad " + q + " starts at its line's top");
                Assert.AreEqual(60f - 19f * (q + 1), mesh[4 * q].position.y, 0.5f, "one line high");
            }
        }

        [Test]
        public void ABlinkRateOfZeroShowsTheCaretWithoutARoutine()
        {
            InPlace();
            field.blinkRate = 0f;
            field.text = "ab";
            StartEditing();
            TestEngine.Frames(3);
            Assert.IsTrue(field.caretShown);
            Assert.IsFalse(field.blinking);
            field.blinkRate = 1.7f;
            Assert.IsTrue(field.blinking);
        }

        [TestCase(false, false)]
        [TestCase(true, true)]
        public void TheCaretObjectIsMadeOnlyWhileTheFieldDrawsTheCaret(bool hideSystemInput, bool made)
        {
            field.hideSystemInput = hideSystemInput;
            StartEditing();
            TestEngine.Frames(1);
            Assert.AreEqual(made, field.caretRenderer != null);
            if (made)
            {
                Assert.AreEqual("Entry Caret", field.caretRenderer.gameObject.name);
                Assert.AreEqual(0, field.caretTransform.GetSiblingIndex(), "behind the label");
                Assert.IsTrue(field.caretRenderer.FindComponentTyped<LayoutHints>().excludeFromLayout);
            }
        }

        // A PIN field that finishes itself from its change listener.
        [Test]
        public void AChangeListenerMayEndTheEditOnTheKeyboardPath()
        {
            field.onTextChanged.AddListener(s => { if (s.Length >= 2) field.DeactivateEditing(); });
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("12");
            field.KeyboardLateUpdate();
            Assert.IsFalse(field.isEditing);
            CollectionAssert.AreEqual(new[] { "12" }, submits);
        }

        [Test]
        public void KeysQueuedAfterAListenerEndedTheEditAreNotTyped()
        {
            InPlace();
            field.onTextChanged.AddListener(s => { if (s.Length >= 2) field.DeactivateEditing(); });
            StartEditing();
            Type("1234");
            Assert.AreEqual("12", field.text);
            CollectionAssert.AreEqual(new[] { "12" }, submits);
        }

        // Otherwise the keyboard stays open and every other field reads its text.
        [Test]
        public void DeactivatingAnEditingFieldReleasesTheKeyboard()
        {
            TextEntryField first = field;
            TextLabel firstLabel = label;
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("abc");
            field.KeyboardLateUpdate();
            first.gameObject.SetActive(false);
            Assert.IsFalse(first.isEditing);
            Build(200f, 30f);
            field.text = "mine";
            SensorTestCalls.TypeOnKeyboard("typed later");
            Assert.AreEqual("mine", field.text);
            Assert.AreEqual("abc", first.text);
            Assert.AreNotSame(firstLabel, label);
        }

        [Test]
        public void AFieldDeactivatedWhileBlinkingBlinksInItsNextEdit()
        {
            InPlace();
            field.text = "ab";
            StartEditing();
            Assert.IsTrue(field.blinking);
            field.gameObject.SetActive(false);
            field.gameObject.SetActive(true);
            StartEditing();
            Assert.IsTrue(field.blinking);
            bool shown = field.caretShown;
            TestEngine.Frames(1, 0.7);
            TestEngine.Frames(1, 0.02);
            Assert.AreNotEqual(shown, field.caretShown);
        }

        // A drag routine stopped without forgetting its handle would keep any later drag from scrolling.
        [Test]
        public void ADragScrollsAgainAfterADeactivationMidDrag()
        {
            InPlace();
            Object.DestroyImmediateDefault(field.gameObject);
            Build(200f, 40f);
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            field.text = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj";
            StartEditing();
            Keys(278, 0);
            TestEngine.Frames(1);
            PointerEventData below = scene.Pointer(label.transform.position.x, label.transform.position.y - 60f);
            field.HandleBeginDrag(below);
            field.HandleDrag(below);
            field.gameObject.SetActive(false);
            field.gameObject.SetActive(true);
            StartEditing();
            Keys(278, 0);
            TestEngine.Frames(1);
            field.HandleBeginDrag(below);
            field.HandleDrag(below);
            int first = field.selectIndex;
            TestEngine.Frames(2, 0.06);
            Assert.AreEqual(first + 2, field.selectIndex);
            field.HandleEndDrag(below);
        }

        // Half of a pair left in the text would blank the whole label.
        [TestCase("a\U0001F600b", 3, new[] { 8, 0 }, "ab", 1)]
        [TestCase("a\U0001F600b", 1, new[] { 127, 0 }, "ab", 1)]
        [TestCase("a\U0001F600b", 1, new[] { 275, 0 }, "a\U0001F600b", 3)]
        [TestCase("a\U0001F600b", 3, new[] { 276, 0 }, "a\U0001F600b", 1)]
        [TestCase("a\U0001F600b", 3, new[] { 276, kShift, 8, 0 }, "ab", 1)]
        public void ACharacterOfTwoUnitsMovesAndDeletesWhole(string value, int at, int[] keys, string result, int caret)
        {
            InPlace();
            field.text = value;
            StartEditing();
            field.CaretToStart(false);
            while (field.selectIndex < at)
                field.CaretRight(false, false);
            Assert.AreEqual(at, field.selectIndex, "placed");
            Keys(keys);
            Assert.AreEqual(result, field.text);
            Assert.AreEqual(caret, field.caretIndex);
            Assert.AreEqual(result, label.text);
        }

        [Test]
        public void TheKeyboardCutKeepsACharacterOfTwoUnitsWhole()
        {
            field.charLimit = 2;
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("a\U0001F600");
            field.KeyboardLateUpdate();
            Assert.AreEqual("a", field.text);
            Assert.AreEqual("a", SensorTestCalls.KeyboardText());
        }

        [TestCase(false, false)]
        [TestCase(true, false)]
        [TestCase(true, true)]
        public void ALabelDroppedOrDestroyedDuringAnEditDrawsNothingAndThrowsNothing(bool destroy, bool dragging)
        {
            InPlace();
            field.lineMode = TextEntryLineMode.LinesNewlineOnReturn;
            field.text = "a\nb\nc\nd";
            StartEditing();
            TestEngine.Frames(1);
            PointerEventData below = scene.Pointer(label.transform.position.x, label.transform.position.y - 60f);
            if (dragging)
            {
                field.HandleBeginDrag(below);
                field.HandleDrag(below);
            }
            NativeCalls.StartLogCapture();
            if (destroy)
                Object.DestroyImmediateDefault(label.gameObject);
            else
                field.textLabel = null;
            field.MarkCaretDirty();
            TestEngine.Frames(3, 0.7);
            Type("x");
            Assert.AreEqual("", NativeCalls.StopLogCapture());
            Assert.IsTrue(field.isEditing);
        }

        // The field being left submits, and its listener closes the panel the pressed field is on.
        [Test]
        public void APressedFieldThatTheLeftFieldsSubmitDestroysStopsQuietly()
        {
            InPlace();
            TextEntryField first = field;
            scene.system.SetSelection(first.gameObject);
            TestEngine.Frames(1);
            Assert.IsTrue(first.isEditing);
            Build(200f, 30f);
            TextEntryField second = field;
            first.onSubmit.AddListener(s => Object.DestroyImmediateDefault(second.gameObject));
            second.HandlePointerDown(scene.Pointer(160f, 240f));
            Assert.IsTrue(second == null);
            Assert.IsFalse(first.isEditing);
            field = first;
        }

        // The keyboard's done submits, and the listener closes the form the
        // field is on: the event system lets go of the field.
        [Test]
        public void ASubmitListenerThatDestroysItsFieldLeavesNothingSelected()
        {
            TextEntryField doomed = field;
            scene.system.SetSelection(doomed.gameObject);
            TestEngine.Frames(1);
            Assert.IsTrue(doomed.isEditing);
            doomed.onSubmit.AddListener(s => Object.DestroyImmediateDefault(doomed.gameObject));
            SensorTestCalls.TypeOnKeyboard("sent");
            TestEngine.Frames(1);
            SensorTestCalls.FinishKeyboard();
            NativeCalls.StartLogCapture();
            TestEngine.Frames(1);
            string log = NativeCalls.StopLogCapture();
            Assert.IsTrue(doomed == null, "the listener destroyed the field");
            CollectionAssert.AreEqual(new[] { "sent" }, submits);
            StringAssert.DoesNotContain("Exception", log);
            Assert.IsTrue(ReferenceEquals(scene.system.selection, null), "the dead field is no longer selected");
        }

        // A form's other fields keep their own text while one of them edits on the keyboard.
        [Test]
        public void OnlyTheEditingFieldReadsAndWritesTheKeyboard()
        {
            TextEntryField editing = field;
            Build(200f, 30f);
            TextEntryField idle = field;
            idle.text = "idle";
            field = editing;
            StartEditing();
            SensorTestCalls.TypeOnKeyboard("typed");
            Assert.AreEqual("idle", idle.text);
            idle.text = "set by a script";
            Assert.AreEqual("typed", SensorTestCalls.KeyboardText());
            field.KeyboardLateUpdate();
            Assert.AreEqual("typed", editing.text);
            Assert.AreEqual("set by a script", idle.text);
        }

        [Test]
        public void ARequestLeftWhenTheFieldIsDisabledStartsNoEditLater()
        {
            field.HandleSubmit(new BaseEventData(scene.system));
            field.gameObject.SetActive(false);
            field.gameObject.SetActive(true);
            field.KeyboardLateUpdate();
            Assert.IsFalse(field.isEditing);
            StringAssert.EndsWith(" 0", SensorTestCalls.LastKeyboardRequest(), "no keyboard opened");
        }

        [Test]
        public void ANullTextIsTheEmptyTextAndNoChange()
        {
            field.text = null;
            Assert.AreEqual("", field.text);
            Assert.IsEmpty(changes);
        }
    }
}
