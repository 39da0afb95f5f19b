// The text entry control: it edits the text a label it references shows.
// On a touch device the platform keyboard does the typing and every late
// update filters the keyboard's text into the field; elsewhere key events
// from the GUI queue are processed in place and an IME composition shows
// inline. An edit starts one late update after it is asked for, so that a
// selection, a click and a submit in one frame start it once.
using System;
using System.Collections.Generic;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum TextEntryPreset
    {
        AnyText = 0,
        CorrectedText = 1,
        WholeNumber = 2,
        FractionalNumber = 3,
        LettersAndDigits = 4,
        PersonName = 5,
        EmailText = 6,
        SecretText = 7,
        SecretDigits = 8,
        CustomSettings = 9
    }

    public enum TextEntryInputKind
    {
        PlainInput = 0,
        CorrectedInput = 1,
        MaskedInput = 2
    }

    public enum TextEntryValidation
    {
        NoValidation = 0,
        WholeNumberChars = 1,
        FractionalNumberChars = 2,
        LetterDigitChars = 3,
        PersonNameChars = 4,
        EmailChars = 5
    }

    public enum TextEntryLineMode
    {
        OneLine = 0,
        LinesSubmitOnReturn = 1,
        LinesNewlineOnReturn = 2
    }

    public enum TextEntryEditResult
    {
        KeepEditing = 0,
        EndEditing = 1
    }

    [Serializable]
    public class TextEntrySubmitEvent : EventsOneArg<string>
    {
        public TextEntrySubmitEvent() {}
    }

    [Serializable]
    public class TextEntryChangeEvent : EventsOneArg<string>
    {
        public TextEntryChangeEvent() {}
    }

    // Returns the character to insert at the index of the text, or 0 to refuse it.
    public delegate char TextEntryCharFilter(string text, int index, char ch);

    public partial class TextEntryField : SelectableControl, IPointerClickHandler, IBeginDragHandler, IDragHandler,
                                          IEndDragHandler, IUpdateSelectedHandler, ISubmitHandler, ICanvasElement
    {
        [SerializeField] TextLabel m_TextLabel;
        [SerializeField] Behaviour m_EmptyHint;
        [SerializeField] TextEntrySubmitEvent m_OnSubmit = new TextEntrySubmitEvent();
        [SerializeField] TextEntryChangeEvent m_OnTextChanged = new TextEntryChangeEvent();
        TextEntryCharFilter m_CharFilter;
        [SerializeField] string m_CurrentText = string.Empty;
        RectTransform m_CaretTransform;
        UIVertex[] m_CaretQuad;
        TextGenerator m_OwnGenerator;
        CanvasRenderer m_CaretRenderer;
        readonly List<UIVertex> m_CaretMesh = new List<UIVertex>();
        Coroutine m_BlinkRoutine;
        Coroutine m_DragRoutine;
        string m_TextAtActivation = string.Empty;
        readonly Event m_KeyEvent = new Event();
        [SerializeField] TextEntryPreset m_Preset = TextEntryPreset.AnyText;
        [SerializeField] TextEntryInputKind m_InputKind = TextEntryInputKind.PlainInput;
        [SerializeField] char m_MaskChar = '*';
        [SerializeField] int m_KeyboardKind;
        [SerializeField] TextEntryLineMode m_LineMode = TextEntryLineMode.OneLine;
        [SerializeField] bool m_HideSystemInput;
        [SerializeField] TextEntryValidation m_Validation = TextEntryValidation.NoValidation;
        [SerializeField] int m_CharLimit;
        [SerializeField] Color m_HighlightColor = new Color(168f / 255f, 206f / 255f, 1f, 192f / 255f);
        [SerializeField] float m_BlinkRate = 1.7f;
        int m_CaretIndex;
        int m_SelectIndex;
        bool m_EditingActive;
        bool m_ActivatePending;
        bool m_Dragging;
        bool m_DragOutside;
        bool m_CaretShown;
        float m_BlinkStart;
        int m_VisibleStart;
        int m_VisibleEnd;
        bool m_Cancelled;
        // The keyboard's text change count when this field last took its text
        // over, and the text it became.
        int m_KeyboardChangesSeen = -1;
        string m_KeyboardTextSeen;
        bool m_FocusTransitionDone;

        // One platform keyboard at a time, owned by the field that opened it.
        static TouchScreenKeyboard s_Keyboard;
        static readonly char[] s_WordSeparators;

        static TextEntryField() { s_WordSeparators = new char[] { ' ', '.', ',' }; }

        protected TextEntryField() {}

        public TextLabel textLabel { get { return m_TextLabel; } set { PropertyChange.ChangeReference(ref m_TextLabel, value); } }
        public Behaviour emptyHint { get { return m_EmptyHint; } set { PropertyChange.ChangeReference(ref m_EmptyHint, value); } }
        public TextEntrySubmitEvent onSubmit { get { return m_OnSubmit; } set { PropertyChange.ChangeReference(ref m_OnSubmit, value); } }
        public TextEntryChangeEvent onTextChanged { get { return m_OnTextChanged; } set { PropertyChange.ChangeReference(ref m_OnTextChanged, value); } }
        public TextEntryCharFilter charFilter { get { return m_CharFilter; } set { PropertyChange.ChangeReference(ref m_CharFilter, value); } }
        public int charLimit { get { return m_CharLimit; } set { PropertyChange.ChangeValue(ref m_CharLimit, value); } }
        public char maskChar { get { return m_MaskChar; } set { PropertyChange.ChangeValue(ref m_MaskChar, value); } }
        public Color highlightColor { get { return m_HighlightColor; } set { PropertyChange.ChangeColor(ref m_HighlightColor, value); } }
        public bool hideSystemInput { get { return m_HideSystemInput; } set { PropertyChange.ChangeValue(ref m_HideSystemInput, value); } }

        public float blinkRate
        {
            get { return m_BlinkRate; }
            set
            {
                if (PropertyChange.ChangeValue(ref m_BlinkRate, value) && m_EditingActive)
                    StartBlinking();
            }
        }

        public TextEntryPreset preset
        {
            get { return m_Preset; }
            set
            {
                if (PropertyChange.ChangeValue(ref m_Preset, value))
                    ApplyPreset();
            }
        }

        public TextEntryLineMode lineMode
        {
            get { return m_LineMode; }
            set
            {
                if (PropertyChange.ChangeValue(ref m_LineMode, value))
                    SetCustomUnlessOneOf(TextEntryPreset.AnyText, TextEntryPreset.CorrectedText);
            }
        }

        public TextEntryInputKind inputKind
        {
            get { return m_InputKind; }
            set { if (PropertyChange.ChangeValue(ref m_InputKind, value)) SetCustomPreset(); }
        }

        public int keyboardKind
        {
            get { return m_KeyboardKind; }
            set { if (PropertyChange.ChangeValue(ref m_KeyboardKind, value)) SetCustomPreset(); }
        }

        public TextEntryValidation validation
        {
            get { return m_Validation; }
            set { if (PropertyChange.ChangeValue(ref m_Validation, value)) SetCustomPreset(); }
        }

        public bool isEditing { get { return m_EditingActive; } }
        public bool wasCancelled { get { return m_Cancelled; } }
        internal int caretIndex { get { return m_CaretIndex; } }
        internal int selectIndex { get { return m_SelectIndex; } }
        internal int visibleStart { get { return m_VisibleStart; } }
        internal int visibleEnd { get { return m_VisibleEnd; } }

        public bool IsMultiLine
        {
            get { return m_LineMode == TextEntryLineMode.LinesSubmitOnReturn || m_LineMode == TextEntryLineMode.LinesNewlineOnReturn; }
        }

        // Only the platforms whose keyboard can show its own input line may keep
        // it; everywhere else the field draws its own caret.
        public bool HideSystemInput
        {
            get
            {
                int platform = Application.platform;
                if (platform == 8 || platform == 11 || platform == 22)
                    return m_HideSystemInput;
                return true;
            }
        }

        // The in-place path: no on-screen keyboard on this platform.
        public static bool UsesSystemKeyboardOnly { get { return !TouchScreenKeyboard.isSupported; } }

        public string text
        {
            get { return GetText(); }
            set { SetText(value); }
        }

        // The one keyboard holds the text of the field that is editing on it;
        // every other field keeps its own.
        bool OwnsKeyboard { get { return m_EditingActive && s_Keyboard != null; } }

        // True while the keyboard's text is the one this field last took
        // over: its count has not moved since, nor has the field's own text.
        bool KeyboardTextIsCurrent()
        {
            if (!ReferenceEquals(m_CurrentText, m_KeyboardTextSeen))
                return false;
            int changes = s_Keyboard.textChangeCount;
            return changes >= 0 && changes == m_KeyboardChangesSeen;
        }

        void KeyboardTextTakenOver()
        {
            m_KeyboardChangesSeen = s_Keyboard.textChangeCount;
            m_KeyboardTextSeen = m_CurrentText;
        }

        public string GetText()
        {
            if (OwnsKeyboard && s_Keyboard.active && !UsesSystemKeyboardOnly && !KeyboardTextIsCurrent())
                return s_Keyboard.text;
            return m_CurrentText;
        }

        // Both ends are kept within the new text, not only the caret: a select
        // index left past the end would make the next selected-text or delete
        // read outside the string.
        public void SetText(string value)
        {
            if (value == null)
                value = string.Empty;
            if (GetText() == value)
                return;
            m_CurrentText = value;
            if (OwnsKeyboard)
                s_Keyboard.text = m_CurrentText;
            int length = m_CurrentText.Length;
            if (m_SelectIndex > length)
                m_SelectIndex = length;
            if (m_CaretIndex > length)
                m_CaretIndex = length;
            NotifyChangedAndRefresh();
        }

        void NotifyChanged()
        {
            if (m_OnTextChanged != null)
                m_OnTextChanged.Invoke(GetText());
        }

        void NotifySubmit()
        {
            if (m_OnSubmit != null)
                m_OnSubmit.Invoke(m_CurrentText);
        }

        void NotifyChangedAndRefresh()
        {
            NotifyChanged();
            RefreshLabel();
        }

        void ApplyPreset()
        {
            switch (m_Preset)
            {
                case TextEntryPreset.AnyText:
                    SetKinds(m_LineMode, TextEntryInputKind.PlainInput, 0, TextEntryValidation.NoValidation); break;
                case TextEntryPreset.CorrectedText:
                    SetKinds(m_LineMode, TextEntryInputKind.CorrectedInput, 0, TextEntryValidation.NoValidation); break;
                case TextEntryPreset.WholeNumber:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 4, TextEntryValidation.WholeNumberChars); break;
                case TextEntryPreset.FractionalNumber:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 2, TextEntryValidation.FractionalNumberChars); break;
                case TextEntryPreset.LettersAndDigits:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 1, TextEntryValidation.LetterDigitChars); break;
                case TextEntryPreset.PersonName:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 0, TextEntryValidation.PersonNameChars); break;
                case TextEntryPreset.EmailText:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.PlainInput, 7, TextEntryValidation.EmailChars); break;
                case TextEntryPreset.SecretText:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.MaskedInput, 0, TextEntryValidation.NoValidation); break;
                case TextEntryPreset.SecretDigits:
                    SetKinds(TextEntryLineMode.OneLine, TextEntryInputKind.MaskedInput, 4, TextEntryValidation.WholeNumberChars); break;
            }
        }

        // Straight into the fields: the setters would turn the preset into custom settings.
        void SetKinds(TextEntryLineMode lineMode, TextEntryInputKind inputKind, int keyboardKind, TextEntryValidation validation)
        {
            m_LineMode = lineMode;
            m_InputKind = inputKind;
            m_KeyboardKind = keyboardKind;
            m_Validation = validation;
        }

        void SetCustomPreset()
        {
            if (m_Preset != TextEntryPreset.CustomSettings)
                preset = TextEntryPreset.CustomSettings;
        }

        void SetCustomUnlessOneOf(params TextEntryPreset[] kept)
        {
            if (m_Preset == TextEntryPreset.CustomSettings)
                return;
            if (Array.IndexOf(kept, m_Preset) >= 0)
                return;
            preset = TextEntryPreset.CustomSettings;
        }

        public override void HandleSelect(BaseEventData eventData)
        {
            base.HandleSelect(eventData);
            ActivateEditing();
        }

        public override void HandleDeselect(BaseEventData eventData)
        {
            GameObject own = gameObject;
            DeactivateEditing();
            // A submit listener may have destroyed this field: the event
            // system lets go of it, unless it is moving its selection already.
            if (this == null)
            {
                UIEventSystem system = UIEventSystem.activeSystem;
                if (system != null && !system.selectionInProgress && ReferenceEquals(system.selection, own))
                    system.SetSelection(null);
                return;
            }
            base.HandleDeselect(eventData);
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            if (!IsActive() || !AcceptsInput() || m_EditingActive)
                return;
            m_ActivatePending = true;
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.pressedButton == PointerButton.PrimaryButton)
                ActivateEditing();
        }

        // While editing the control looks hovered, after showing held once.
        public override void PresentState(InteractionState state, bool instant)
        {
            if (m_FocusTransitionDone)
                state = InteractionState.Hovered;
            else if (state == InteractionState.Held)
                m_FocusTransitionDone = true;
            base.PresentState(state, instant);
        }

        public virtual void RebuildForStage(RebuildStage stage)
        {
            if (stage == RebuildStage.LatePreRenderStage)
                UpdateCaretMesh();
        }

        public bool IsElementDestroyed() { return HasBeenDestroyed(); }

        public void ActivateEditing()
        {
            if (m_TextLabel == null || m_TextLabel.font == null || !IsActive() || !AcceptsInput())
                return;
            if (m_EditingActive && s_Keyboard != null && !s_Keyboard.active)
            {
                s_Keyboard.active = true;
                s_Keyboard.text = m_CurrentText;
                m_KeyboardChangesSeen = -1;
            }
            m_ActivatePending = true;
        }

        void ActivateEditingNow()
        {
            UIEventSystem system = UIEventSystem.activeSystem;
            if (system != null && system.selection != gameObject)
                system.SetSelection(gameObject);
            if (TouchScreenKeyboard.isSupported)
            {
                TouchScreenKeyboard.hideInput = HideSystemInput;
                KeyboardLayoutKind kind = (KeyboardLayoutKind)m_KeyboardKind;
                if (m_InputKind == TextEntryInputKind.MaskedInput)
                    s_Keyboard = TouchScreenKeyboard.Open(m_CurrentText, kind, false, IsMultiLine, true);
                else
                    s_Keyboard = TouchScreenKeyboard.Open(m_CurrentText, kind, m_InputKind == TextEntryInputKind.CorrectedInput, IsMultiLine);
            }
            else
            {
                Input.imeCompositionMode = 1;
                SelectAllOnFocus();
            }
            m_EditingActive = true;
            m_KeyboardChangesSeen = -1;
            m_TextAtActivation = GetText();
            m_Cancelled = false;
            ShowCaret();
            RefreshLabel();
        }

        void SelectAllOnFocus()
        {
            SetCaretIndexClamped(GetText().Length);
            SetSelectIndexClamped(0);
        }

        public void DeactivateEditing()
        {
            if (!m_EditingActive)
                return;
            m_FocusTransitionDone = false;
            m_EditingActive = false;
            if (m_TextLabel != null && IsActive() && AcceptsInput())
            {
                if (m_Cancelled)
                    SetText(m_TextAtActivation);
                if (s_Keyboard != null)
                {
                    s_Keyboard.active = false;
                    s_Keyboard = null;
                }
                m_SelectIndex = 0;
                m_CaretIndex = 0;
                NotifySubmit();
                Input.imeCompositionMode = 0;
            }
            else
            {
                // A field disabled or made non-interactive while editing
                // submits nothing, but its keyboard must not outlive the
                // edit: every other field would read the keyboard's text as
                // its own and ignore its pointer.
                if (s_Keyboard != null)
                {
                    s_Keyboard.active = false;
                    s_Keyboard = null;
                }
                Input.imeCompositionMode = 0;
            }
            MarkCaretDirty();
        }

        void LateUpdate() { KeyboardLateUpdate(); }

        public virtual void KeyboardLateUpdate()
        {
            if (m_ActivatePending)
            {
                if (!m_EditingActive)
                {
                    ActivateEditingNow();
                    m_ActivatePending = false;
                    return;
                }
                m_ActivatePending = false;
            }
            if (UsesSystemKeyboardOnly || !m_EditingActive)
                return;
            SyncCaretTransform();
            if (s_Keyboard == null || !s_Keyboard.active)
            {
                if (s_Keyboard != null && s_Keyboard.wasCanceled)
                    m_Cancelled = true;
                HandleDeselect(null);
                return;
            }
            // The keyboard's whole text is copied only when its count moved.
            string typed;
            if (KeyboardTextIsCurrent())
                typed = m_CurrentText;
            else
            {
                m_KeyboardChangesSeen = -1;
                typed = s_Keyboard.text;
            }
            if (m_CurrentText == typed)
                KeyboardTextTakenOver();
            else
            {
                // Built once, not a new string a character: the keyboard's
                // whole text comes back on every key. Only a custom filter is
                // handed the text so far as a string.
                System.Text.StringBuilder built = new System.Text.StringBuilder(typed.Length);
                int[] counts = new int[3]; // decimal points, apostrophes, at signs
                char first = '\0', last = '\0';
                m_CurrentText = string.Empty;
                for (int i = 0; i < typed.Length; ++i)
                {
                    char c = typed[i];
                    if (c == '\r' || c == (char)3)
                        c = '\n';
                    if (m_CharFilter != null)
                        c = m_CharFilter(built.ToString(), built.Length, c);
                    else if (m_Validation != TextEntryValidation.NoValidation)
                        c = ValidateAppended(built.Length, first, last, counts, c);
                    if (m_LineMode == TextEntryLineMode.LinesSubmitOnReturn && c == '\n')
                    {
                        m_CurrentText = built.ToString();
                        s_Keyboard.text = m_CurrentText;
                        HandleDeselect(null);
                        return;
                    }
                    if (c != 0)
                    {
                        if (built.Length == 0)
                            first = c;
                        last = c;
                        built.Append(c);
                        if (c == '.')
                            ++counts[0];
                        else if (c == '\'')
                            ++counts[1];
                        else if (c == '@')
                            ++counts[2];
                    }
                }
                m_CurrentText = built.ToString();
                if (m_CharLimit > 0 && m_CurrentText.Length > m_CharLimit)
                {
                    // The cut keeps a character whole: half of a pair would blank the label.
                    int keep = SplitsPair(m_CurrentText, m_CharLimit) ? m_CharLimit - 1 : m_CharLimit;
                    m_CurrentText = m_CurrentText.Substring(0, keep);
                }
                if (m_CurrentText != typed)
                    s_Keyboard.text = m_CurrentText;
                KeyboardTextTakenOver();
                SetSelectIndexClamped(m_CurrentText.Length);
                SetCaretIndexClamped(m_CurrentText.Length);
                NotifyChangedAndRefresh();
                // A change listener may have ended the edit, which closes the keyboard.
                if (!m_EditingActive || s_Keyboard == null)
                    return;
            }
            if (s_Keyboard.done)
            {
                if (s_Keyboard.wasCanceled)
                    m_Cancelled = true;
                HandleDeselect(null);
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_CurrentText == null)
                m_CurrentText = string.Empty;
            m_VisibleStart = 0;
            m_VisibleEnd = m_CurrentText.Length;
            if (m_TextLabel != null)
            {
                m_TextLabel.AddGeometryDirtyCallback(MarkCaretDirty);
                m_TextLabel.AddGeometryDirtyCallback(RefreshLabel);
                RefreshLabel();
            }
        }

        protected override void OnDisable()
        {
            // A request not yet started would open an edit whenever the field comes back.
            m_ActivatePending = false;
            DeactivateEditing();
            if (m_TextLabel != null)
            {
                m_TextLabel.RemoveGeometryDirtyCallback(MarkCaretDirty);
                m_TextLabel.RemoveGeometryDirtyCallback(RefreshLabel);
            }
            CanvasRebuildRegistry.CancelRebuild(this);
            // Deactivation stops the coroutines without their reaching their
            // ends, where they forget their handles; a handle kept would keep
            // the caret from blinking and a drag from scrolling ever after.
            m_Dragging = false;
            if (m_BlinkRoutine != null)
            {
                StopCoroutineByHandle(m_BlinkRoutine);
                m_BlinkRoutine = null;
            }
            if (m_DragRoutine != null)
            {
                StopCoroutineByHandle(m_DragRoutine);
                m_DragRoutine = null;
            }
            if (m_CaretRenderer != null)
                m_CaretRenderer.SetVerticesChecked(null, 0);
            base.OnDisable();
        }
    }
}
