// Editing in the text entry control: the caret and the selection (with the
// IME composition counted in), the keys of the GUI event queue, word and line
// moves, the clipboard, the character rules and selection with the pointer.
// A masked field never puts its text on the clipboard, where any other
// program could read it: copy does nothing there and cut only deletes.
using System.Collections;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public partial class TextEntryField
    {
        const string kDecimalPoint = ".";
        const string kApostrophe = "'";
        const string kEmailSpecialChars = "!#$%&'*+-/=?^_`{|}~";

        static int CompositionLength()
        {
            string composition = Input.compositionString;
            return composition != null ? composition.Length : 0;
        }

        int CaretIndexWithComposition { get { return m_CaretIndex + CompositionLength(); } }
        int SelectIndexWithComposition { get { return m_SelectIndex + CompositionLength(); } }

        void SetCaretIndexClamped(int value) { m_CaretIndex = ClampToText(value); }
        void SetSelectIndexClamped(int value) { m_SelectIndex = ClampToText(value); }

        int ClampToText(int value)
        {
            if (value < 0)
                return 0;
            int length = GetText().Length;
            return value > length ? length : value;
        }

        bool HasSelection { get { return CaretIndexWithComposition != SelectIndexWithComposition; } }

        public void SelectAll()
        {
            SetCaretIndexClamped(GetText().Length);
            SetSelectIndexClamped(0);
        }

        public void CaretToStart(bool shift)
        {
            if (shift)
                SetSelectIndexClamped(0);
            else
            {
                SetCaretIndexClamped(0);
                SetSelectIndexClamped(CaretIndexWithComposition);
            }
            RefreshLabel();
        }

        public void CaretToEnd(bool shift)
        {
            int length = GetText().Length;
            if (shift)
                SetSelectIndexClamped(length);
            else
            {
                SetCaretIndexClamped(length);
                SetSelectIndexClamped(CaretIndexWithComposition);
            }
            RefreshLabel();
        }

        void CollapseSelection(bool toLarger)
        {
            int caret = CaretIndexWithComposition, select = SelectIndexWithComposition;
            int end = toLarger ? (caret > select ? caret : select) : (caret < select ? caret : select);
            SetSelectIndexClamped(end);
            SetCaretIndexClamped(end);
        }

        public void CaretLeft(bool shift, bool word)
        {
            if (HasSelection && !shift)
            {
                CollapseSelection(false);
                return;
            }
            int target = word ? PreviousWordStart() : StepOverPair(SelectIndexWithComposition - 1, -1);
            if (!shift)
                SetCaretIndexClamped(target);
            SetSelectIndexClamped(target);
        }

        public void CaretRight(bool shift, bool word)
        {
            if (HasSelection && !shift)
            {
                CollapseSelection(true);
                return;
            }
            int target = word ? NextWordStart() : StepOverPair(SelectIndexWithComposition + 1, 1);
            if (!shift)
                SetCaretIndexClamped(target);
            SetSelectIndexClamped(target);
        }

        // A character outside the basic plane is two UTF-16 units: a caret
        // between them would let a delete or an insert split the pair, and a
        // lone half makes the whole text unreadable to the text generator.
        static bool SplitsPair(string value, int index)
        {
            return index > 0 && index < value.Length && char.IsLowSurrogate(value[index]) && char.IsHighSurrogate(value[index - 1]);
        }

        int StepOverPair(int index, int direction)
        {
            return SplitsPair(GetText(), index) ? index + direction : index;
        }

        public void CaretUp(bool shift) { CaretUpTo(shift, true); }
        public void CaretDown(bool shift) { CaretDownTo(shift, true); }

        void CaretUpTo(bool shift, bool toFirst)
        {
            if (HasSelection && !shift)
                CollapseSelection(false);
            int target = IsMultiLine ? CharIndexOneLineUp(SelectIndexWithComposition, toFirst) : 0;
            if (!shift)
                SetCaretIndexClamped(target);
            SetSelectIndexClamped(target);
        }

        void CaretDownTo(bool shift, bool toLast)
        {
            if (HasSelection && !shift)
                CollapseSelection(true);
            int target = IsMultiLine ? CharIndexOneLineDown(SelectIndexWithComposition, toLast) : GetText().Length;
            if (shift)
                SetSelectIndexClamped(target);
            else
            {
                SetSelectIndexClamped(target);
                SetCaretIndexClamped(target);
            }
        }

        int NextWordStart()
        {
            string value = GetText();
            int s = SelectIndexWithComposition;
            if (s + 1 >= value.Length)
                return value.Length;
            int found = value.IndexOfAny(s_WordSeparators, s + 1);
            return found < 0 ? value.Length : found + 1;
        }

        int PreviousWordStart()
        {
            int s = SelectIndexWithComposition;
            if (s - 2 < 0)
                return 0;
            string value = GetText();
            int from = s - 2 < value.Length ? s - 2 : value.Length - 1;
            int found = from >= 0 ? value.LastIndexOfAny(s_WordSeparators, from) : -1;
            return found < 0 ? 0 : found + 1;
        }

        int LineOfCharIndex(int index, TextGenerator generator)
        {
            if (!IsMultiLine)
                return 0;
            var lines = generator.lines;
            int count = generator.lineCount;
            for (int i = 0; i < count - 1; ++i)
                if (lines[i + 1].firstCharacterIndex > index)
                    return i;
            return count - 1 > 0 ? count - 1 : 0;
        }

        static int LineStartIndex(TextGenerator generator, int line)
        {
            int count = generator.lineCount;
            if (count == 0)
                return 0;
            if (line < 0)
                line = 0;
            if (line > count - 1)
                line = count - 1;
            return generator.lines[line].firstCharacterIndex;
        }

        static int LineEndIndex(TextGenerator generator, int line)
        {
            if (line < 0)
                line = 0;
            if (line + 1 < generator.lineCount)
                return generator.lines[line + 1].firstCharacterIndex;
            return generator.visibleCharacterCount;
        }

        int CharIndexOneLineUp(int pos, bool toFirst)
        {
            TextGenerator gen = OwnGenerator;
            if (pos >= gen.visibleCharacterCount)
                return 0;
            float x = gen.characters[pos].cursorPosition.x;
            int line = LineOfCharIndex(pos, gen);
            if (line <= 0)
                return toFirst ? 0 : pos;
            int end = gen.lines[line].firstCharacterIndex - 1;
            for (int i = gen.lines[line - 1].firstCharacterIndex; i < end; ++i)
                if (gen.characters[i].cursorPosition.x >= x)
                    return i;
            return end;
        }

        int CharIndexOneLineDown(int pos, bool toLast)
        {
            TextGenerator gen = OwnGenerator;
            if (pos >= gen.visibleCharacterCount)
                return GetText().Length;
            float x = gen.characters[pos].cursorPosition.x;
            int line = LineOfCharIndex(pos, gen);
            if (line + 1 >= gen.lineCount)
                return toLast ? GetText().Length : pos;
            int end = LineEndIndex(gen, line + 1);
            for (int i = gen.lines[line + 1].firstCharacterIndex; i < end; ++i)
                if (gen.characters[i].cursorPosition.x >= x)
                    return i;
            return end;
        }

        void DeleteSelection()
        {
            if (!HasSelection)
                return;
            int c = CaretIndexWithComposition, s = SelectIndexWithComposition;
            string value = m_CurrentText;
            int low = c < s ? c : s, high = c < s ? s : c;
            low = low > value.Length ? value.Length : low;
            high = high > value.Length ? value.Length : high;
            m_CurrentText = value.Substring(0, low) + value.Substring(high);
            if (c < s)
                SetSelectIndexClamped(low);
            else
                SetCaretIndexClamped(low);
        }

        void DeleteBackward()
        {
            if (HasSelection)
                DeleteSelection();
            else
            {
                int c = CaretIndexWithComposition;
                if (c <= 0 || c > m_CurrentText.Length)
                    return;
                int count = SplitsPair(m_CurrentText, c - 1) ? 2 : 1;
                m_CurrentText = m_CurrentText.Remove(c - count, count);
                SetCaretIndexClamped(c - count);
                SetSelectIndexClamped(c - count);
            }
            NotifyChangedAndRefresh();
        }

        void DeleteForward()
        {
            if (HasSelection)
                DeleteSelection();
            else
            {
                int c = CaretIndexWithComposition;
                if (c >= m_CurrentText.Length)
                    return;
                m_CurrentText = m_CurrentText.Remove(c, SplitsPair(m_CurrentText, c + 1) ? 2 : 1);
            }
            NotifyChangedAndRefresh();
        }

        void InsertChar(char ch)
        {
            DeleteSelection();
            if (m_CharLimit > 0 && m_CurrentText.Length >= m_CharLimit)
                return;
            int at = m_CaretIndex > m_CurrentText.Length ? m_CurrentText.Length : m_CaretIndex;
            m_CurrentText = m_CurrentText.Insert(at, ch.ToString());
            int next = CaretIndexWithComposition + 1;
            SetCaretIndexClamped(next);
            SetSelectIndexClamped(next);
            NotifyChanged();
        }

        public virtual void AppendChar(char ch)
        {
            if (!UsesSystemKeyboardOnly)
                return;
            if (m_CharFilter != null)
                ch = m_CharFilter(GetText(), CaretIndexWithComposition, ch);
            else if (m_Validation != TextEntryValidation.NoValidation)
                ch = ValidateChar(GetText(), CaretIndexWithComposition, ch);
            if (ch == 0)
                return;
            InsertChar(ch);
        }

        public virtual void AppendString(string value)
        {
            if (!UsesSystemKeyboardOnly || value == null)
                return;
            for (int i = 0; i < value.Length; ++i)
                if (value[i] > 31)
                    AppendChar(value[i]);
        }

        static string ReadClipboard()
        {
            TextEditor editor = new TextEditor();
            editor.PasteClipboard();
            return editor.content;
        }

        static void WriteClipboard(string value)
        {
            TextEditor editor = new TextEditor();
            editor.content = value;
            editor.SelectAll();
            editor.CopySelection();
        }

        string SelectedText()
        {
            if (!HasSelection)
                return string.Empty;
            string value = GetText();
            int c = CaretIndexWithComposition, s = SelectIndexWithComposition;
            int low = c < s ? c : s, high = c < s ? s : c;
            high = high > value.Length ? value.Length : high;
            low = low > high ? high : low;
            return value.Substring(low, high - low);
        }

        bool CanDragSelect(PointerEventData eventData)
        {
            return IsActive() && AcceptsInput() && eventData.pressedButton == PointerButton.PrimaryButton &&
                   m_TextLabel != null && s_Keyboard == null;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDragSelect(eventData))
                return;
            UIEventSystem system = UIEventSystem.activeSystem;
            if (system != null)
                system.SetSelection(gameObject, eventData);
            // The deselected field's submit listener may have destroyed this one.
            if (HasBeenDestroyed())
                return;
            bool hadFocus = m_EditingActive;
            base.HandlePointerDown(eventData);
            if (HasBeenDestroyed())
                return;
            if (!UsesSystemKeyboardOnly)
            {
                if (s_Keyboard == null || !s_Keyboard.active)
                {
                    HandleSelect(eventData);
                    return;
                }
            }
            if (hadFocus)
            {
                Vector2 local = ScreenToTextLocal(eventData.screenPoint);
                int index = CharIndexAtLocalPoint(local) + m_VisibleStart;
                SetCaretIndexClamped(index);
                SetSelectIndexClamped(index);
            }
            RefreshLabel();
            eventData.Consume();
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (CanDragSelect(eventData))
                m_Dragging = true;
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (CanDragSelect(eventData))
                m_Dragging = false;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!CanDragSelect(eventData))
                return;
            RectTransform labelRect = m_TextLabel.GetRectTransform();
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointOnRectPlane(labelRect, eventData.screenPoint, eventData.pressCamera, out local);
            SetSelectIndexClamped(CharIndexAtLocalPoint(local) + m_VisibleStart);
            MarkCaretDirty();
            m_DragOutside = !RectTransformUtility.RectangleContainsScreenPoint(labelRect, eventData.screenPoint, eventData.pressCamera);
            if (m_DragOutside && m_DragRoutine == null)
                m_DragRoutine = RunCoroutine(DragScrollRoutine(eventData));
            eventData.Consume();
        }

        IEnumerator DragScrollRoutine(PointerEventData eventData)
        {
            while (m_Dragging && m_DragOutside && m_TextLabel != null)
            {
                RectTransform labelRect = m_TextLabel.GetRectTransform();
                Vector2 local;
                RectTransformUtility.ScreenPointToLocalPointOnRectPlane(labelRect, eventData.screenPoint, eventData.pressCamera, out local);
                Rect rect = labelRect.rect;
                if (IsMultiLine)
                {
                    if (local.y > rect.maxY)
                        CaretUpTo(true, true);
                    else if (local.y < rect.minY)
                        CaretDownTo(true, true);
                }
                else
                {
                    if (local.x < rect.minX)
                        CaretLeft(true, false);
                    else if (local.x > rect.maxX)
                        CaretRight(true, false);
                }
                RefreshLabel();
                yield return new WaitForSeconds(IsMultiLine ? 0.1f : 0.05f);
            }
            m_DragRoutine = null;
        }

        public virtual void HandleUpdateSelected(BaseEventData eventData)
        {
            if (!m_EditingActive)
                return;
            bool consumedKey = false;
            // A listener may end the edit in the middle of the queue: the keys
            // after that are not this edit's (the indices are already reset).
            while (m_EditingActive && Event.PopEvent(m_KeyEvent))
            {
                if (m_KeyEvent.rawType != GUIEventKind.KeyPress)
                    continue;
                consumedKey = true;
                if (ProcessKeyEvent(m_KeyEvent) == TextEntryEditResult.EndEditing)
                {
                    DeactivateEditing();
                    break;
                }
            }
            if (consumedKey)
                RefreshLabel();
            if (eventData != null)
                eventData.Consume();
        }

        public TextEntryEditResult ProcessEvent(Event keyEvent) { return ProcessKeyEvent(keyEvent); }

        TextEntryEditResult ProcessKeyEvent(Event keyEvent)
        {
            int modifiers = keyEvent.modifiers;
            int platform = Application.platform;
            bool commandPlatform = platform == 0 || platform == 1 || platform == 3;
            bool ctrl = (modifiers & (commandPlatform ? 8 : 2)) != 0;
            bool shift = (modifiers & 1) != 0;
            switch (keyEvent.keyCode)
            {
                case 8: DeleteBackward(); return TextEntryEditResult.KeepEditing;
                case 127: DeleteForward(); return TextEntryEditResult.KeepEditing;
                case 278: CaretToStart(shift); return TextEntryEditResult.KeepEditing;
                case 279: CaretToEnd(shift); return TextEntryEditResult.KeepEditing;
                case 97:
                    if (ctrl) { SelectAll(); return TextEntryEditResult.KeepEditing; }
                    break;
                case 99:
                    if (ctrl)
                    {
                        if (m_InputKind != TextEntryInputKind.MaskedInput)
                            WriteClipboard(SelectedText());
                        return TextEntryEditResult.KeepEditing;
                    }
                    break;
                case 118:
                    if (ctrl) { AppendString(ReadClipboard()); return TextEntryEditResult.KeepEditing; }
                    break;
                case 120:
                    if (ctrl)
                    {
                        if (m_InputKind != TextEntryInputKind.MaskedInput)
                            WriteClipboard(SelectedText());
                        DeleteSelection();
                        NotifyChangedAndRefresh();
                        return TextEntryEditResult.KeepEditing;
                    }
                    break;
                case 276: CaretLeft(shift, ctrl); return TextEntryEditResult.KeepEditing;
                case 275: CaretRight(shift, ctrl); return TextEntryEditResult.KeepEditing;
                case 273: CaretUp(shift); return TextEntryEditResult.KeepEditing;
                case 274: CaretDown(shift); return TextEntryEditResult.KeepEditing;
                case 13:
                case 271:
                    if (m_LineMode != TextEntryLineMode.LinesNewlineOnReturn)
                        return TextEntryEditResult.EndEditing;
                    break;
                case 27:
                    m_Cancelled = true;
                    return TextEntryEditResult.EndEditing;
            }
            char ch = keyEvent.character;
            if (!IsMultiLine && ch == '\t')
                return TextEntryEditResult.KeepEditing;
            if (ch == '\r' || ch == (char)3)
                ch = '\n';
            if (IsInsertableChar(ch))
                AppendChar(ch);
            if (ch == 0 && CompositionLength() > 0)
                RefreshLabel();
            return TextEntryEditResult.KeepEditing;
        }

        bool IsInsertableChar(char ch)
        {
            if (ch == '\t' || ch == '\n')
                return true;
            if (ch == (char)127 || ch == 0)
                return false;
            Font font = m_TextLabel != null ? m_TextLabel.font : null;
            return font != null && font.HasCharacter(ch);
        }

        protected char ValidateChar(string value, int pos, char ch)
        {
            if (m_Validation == TextEntryValidation.NoValidation || !enabled)
                return ch;
            if (value == null)
                value = string.Empty;
            char first = value.Length > 0 ? value[0] : '\0';
            char before = value.Length > 0 ? value[Mathf.ClampInt(pos, 0, value.Length - 1)] : ' ';
            char after = value.Length > 0 ? value[Mathf.ClampInt(pos + 1, 0, value.Length - 1)] : '\n';
            return ValidateChar(pos, value.Length, first, before, after, value.Contains(kDecimalPoint), value.Contains(kApostrophe),
                                value.IndexOf('@') >= 0, ch);
        }

        // The validation, given what it reads of the text at the position: its
        // length and first character, the characters before and after the
        // position (clamped into the text; a space and a line break for an
        // empty one), and whether it holds a decimal point, an apostrophe or an
        // at sign. A caller that appends keeps these as it goes, so typing a
        // long text stays linear.
        char ValidateChar(int pos, int length, char first, char before, char after, bool hasDecimalPoint, bool hasApostrophe,
                          bool hasAt, char ch)
        {
            switch (m_Validation)
            {
                case TextEntryValidation.WholeNumberChars:
                case TextEntryValidation.FractionalNumberChars:
                    if (pos == 0 && length > 0 && first == '-')
                        return (char)0;
                    if (ch >= '0' && ch <= '9')
                        return ch;
                    if (ch == '-' && pos == 0)
                        return ch;
                    if (ch == '.' && m_Validation == TextEntryValidation.FractionalNumberChars && !hasDecimalPoint)
                        return ch;
                    return (char)0;
                case TextEntryValidation.LetterDigitChars:
                    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                        return ch;
                    return (char)0;
                case TextEntryValidation.PersonNameChars:
                {
                    if (char.IsLetter(ch))
                    {
                        if (char.IsLower(ch) && before == ' ')
                            return char.ToUpper(ch);
                        if (char.IsUpper(ch) && before != ' ' && before != '\'')
                            return char.ToLower(ch);
                        return ch;
                    }
                    if (ch == '\'')
                    {
                        if (before != ' ' && before != '\'' && after != '\'' && !hasApostrophe)
                            return ch;
                        return (char)0;
                    }
                    if (ch == ' ')
                    {
                        if (before != ' ' && before != '\'' && after != ' ' && after != '\'')
                            return ch;
                        return (char)0;
                    }
                    return (char)0;
                }
                case TextEntryValidation.EmailChars:
                {
                    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                        return ch;
                    if (ch == '@' && !hasAt)
                        return ch;
                    if (kEmailSpecialChars.IndexOf(ch) >= 0)
                        return ch;
                    if (ch == '.')
                    {
                        if (before != '.' && after != '.')
                            return ch;
                    }
                    return (char)0;
                }
            }
            return (char)0;
        }

        // The validation of a character appended to a text of the length with
        // that first and last character, whose decimal points, apostrophes and
        // at signs are counted in counts.
        char ValidateAppended(int length, char first, char last, int[] counts, char ch)
        {
            if (m_Validation == TextEntryValidation.NoValidation || !enabled)
                return ch;
            return ValidateChar(length, length, length > 0 ? first : '\0', length > 0 ? last : ' ', length > 0 ? last : '\n',
                                counts[0] > 0, counts[1] > 0, counts[2] > 0, ch);
        }

        Vector2 ScreenToTextLocal(Vector2 screenPoint)
        {
            Canvas canvas = m_TextLabel.GetCanvas();
            if (canvas == null)
                return screenPoint;
            Transform label = m_TextLabel.transform;
            Vector3 local = Vector3.zero;
            if (canvas.renderMode == CanvasRenderMode.ScreenOverlay)
                local = label.WorldPointToLocal(new Vector3(screenPoint.x, screenPoint.y, 0f));
            else if (canvas.worldCamera != null)
            {
                Ray ray = canvas.worldCamera.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0f));
                Vector3 normal = label.zAxisDirection;
                float facing = Vector3.Dot(ray.direction, normal);
                if (facing != 0f)
                {
                    float distance = Vector3.Dot(label.position - ray.origin, normal) / facing;
                    local = label.WorldPointToLocal(ray.origin + ray.direction * distance);
                }
            }
            return new Vector2(local.x, local.y);
        }

        int LineAtLocalPoint(Vector2 p, TextGenerator generator)
        {
            if (!IsMultiLine)
                return 0;
            float top = m_TextLabel.GetRectTransform().rect.maxY;
            if (p.y > top)
                return -1;
            float density = m_TextLabel.pixelDensity;
            var lines = generator.lines;
            int count = generator.lineCount;
            for (int i = 0; i < count; ++i)
            {
                float h = lines[i].height / density;
                if (p.y <= top && p.y > top - h)
                    return i;
                top -= h;
            }
            return count;
        }

        int CharIndexAtLocalPoint(Vector2 p)
        {
            TextGenerator gen = m_TextLabel.generator;
            if (gen.lineCount == 0)
                return 0;
            int line = LineAtLocalPoint(p, gen);
            int visible = gen.visibleCharacterCount;
            if (line < 0)
                return 0;
            if (line >= gen.lineCount)
                return visible;
            float density = m_TextLabel.pixelDensity;
            int end = LineEndIndex(gen, line);
            var chars = gen.characters;
            for (int i = gen.lines[line].firstCharacterIndex; i < end && i < visible; ++i)
            {
                float x = chars[i].cursorPosition.x / density;
                float advance = chars[i].characterWidth / density;
                if (p.x - x < x + advance - p.x)
                    return i;
            }
            return end;
        }
    }
}
