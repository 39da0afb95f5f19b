// Turns a label into an editable text field: it takes the focus, opens the
// on-screen keyboard (or takes keys and typed text), filters and limits what
// is typed, keeps a caret and a selection drawn by two texture widgets,
// scrolls a single-line label to keep the caret in view, tells listeners of
// every change and of submits, and can keep its value in the preferences.
using System;
using System.Collections.Generic;
using System.Text;
using QortaEngine;
using Object = QortaEngine.Object;

public enum EntryKind
{
    PlainEntry = 0,
    CorrectedEntry = 1,
    SecretEntry = 2,
}

public enum ReturnKeyAction
{
    ReturnDefault = 0,
    ReturnSubmits = 1,
    ReturnNewLine = 2,
}

public enum CharRule
{
    AnyChar = 0,
    IntegerOnly = 1,
    DecimalOnly = 2,
    LettersDigits = 3,
    LowerCaseId = 4,
    PersonName = 5,
}

public class UITextEntry : MonoBehaviour
{
    public delegate char CharFilter(string text, int position, char c);

    public UITextWidget textLabel;
    public string prefsKey;
    public GameObject nextOnTab;
    public List<EventHandlerRef> submitHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> changeHandlers = new List<EventHandlerRef>();
    [NonSerialized] public CharFilter charFilter;
    [SerializeField] protected string currentValue = string.Empty;
    [SerializeField] protected string placeholderText = string.Empty;
    [NonSerialized] protected UITextureWidget selectionWidget;
    [NonSerialized] protected UITextureWidget caretWidget;
    [NonSerialized] protected Texture2D plainTexture;
    [NonSerialized] protected string keyboardEcho = string.Empty;
    public EntryKind entryKind = EntryKind.PlainEntry;
    public ReturnKeyAction returnKeyAction = ReturnKeyAction.ReturnDefault;
    public int keyboardKind;
    public bool hideKeyboardField;
    public CharRule charRule = CharRule.AnyChar;
    public int maxChars;
    public Color typingColor = Color.white;
    public Color caretTint = new Color(1f, 1f, 1f, 0.8f);
    public Color selectionTint = new Color(1f, 223f / 255f, 141f / 255f, 0.5f);
    [SerializeField] protected Color idleColor = Color.white;
    [NonSerialized] protected float labelOriginX;
    [NonSerialized] protected bool needsInit = true;
    [NonSerialized] protected WidgetPivot labelPivot;
    [NonSerialized] protected bool loadFromPrefs = true;
    [NonSerialized] protected int selStart;
    [NonSerialized] protected int selEnd;
    [NonSerialized] protected float nextBlinkTime;
    [NonSerialized] protected float lastLabelAlpha;
    [NonSerialized] protected int selectFrame = -1;
    [NonSerialized] bool warnedSecretKey;

    public static UITextEntry notifyingEntry;
    public static UITextEntry focusedEntry;
    public static TouchScreenKeyboard activeKeyboard;
    public static int visibleStart;
    public static string lastComposition = string.Empty;
    public static bool awaitingKeyboard;

    const int KeyBackspace = 8, KeyTab = 9, KeyReturn = 13, KeyDelete = 127, KeyEnter = 271;
    const int KeyUp = 273, KeyDown = 274, KeyRight = 275, KeyLeft = 276, KeyHome = 278, KeyEnd = 279;
    const int KeyPageUp = 280, KeyPageDown = 281, KeyShiftRight = 303, KeyShiftLeft = 304;
    const float BlinkSeconds = 0.5f;

    // ---- the seams of the UI camera and the key binding

    public static bool IsTextEntry(GameObject go) { return go != null && go.GetComponent<UITextEntry>() != null; }

    public static List<EventHandlerRef> SubmitHandlersOf(GameObject go)
    {
        UITextEntry entry = go != null ? go.GetComponent<UITextEntry>() : null;
        return entry != null ? entry.submitHandlers : null;
    }

    // ---- value

    bool IsSecret { get { return entryKind == EntryKind.SecretEntry; } }

    public string value
    {
        get
        {
            if (needsInit)
                InitFromLabel();
            return currentValue;
        }
        set
        {
            if (needsInit)
                InitFromLabel();
            visibleStart = 0;
            string v = FilterText(value);
            if (focused && activeKeyboard != null && keyboardEcho != v)
            {
                activeKeyboard.text = v;
                keyboardEcho = v;
            }
            if (currentValue != v)
            {
                currentValue = v;
                loadFromPrefs = false;
                if (focused)
                    selStart = selEnd = v.Length;
                else
                    StoreToPrefs(v);
                RefreshLabel();
                NotifyChange();
            }
        }
    }

    public string text { get { return value; } set { this.value = value; } }

    public string placeholder
    {
        get { return placeholderText; }
        set
        {
            if (needsInit)
                InitFromLabel();
            placeholderText = value ?? string.Empty;
            RefreshLabel();
        }
    }

    public UITextureWidget caret { get { return caretWidget; } }

    public bool focused
    {
        get { return focusedEntry == this; }
        set
        {
            if (value)
                UICamera.FocusObject = gameObject;
            else if (focusedEntry == this)
                UICamera.FocusObject = null;
        }
    }

    public void DropFocus() { focused = false; }

    bool EditsInPlace() { return focused && (activeKeyboard == null || KeyboardFieldHidden); }

    public int caretPosition
    {
        get { return EditsInPlace() ? selEnd : value.Length; }
        set
        {
            if (!EditsInPlace())
                return;
            selEnd = Mathf.ClampInt(value, 0, currentValue.Length);
            RefreshLabel();
        }
    }

    public int selectionStart
    {
        get
        {
            if (activeKeyboard != null && !KeyboardFieldHidden)
                return 0;
            return focused ? selStart : value.Length;
        }
        set
        {
            if (!EditsInPlace())
                return;
            selStart = Mathf.ClampInt(value, 0, currentValue.Length);
            RefreshLabel();
        }
    }

    public int selectionEnd { get { return caretPosition; } set { caretPosition = value; } }

    public bool KeyboardFieldHidden
    {
        get { return hideKeyboardField && textLabel != null && textLabel.lineLimit == 1 && !IsSecret; }
    }

    int SelLow { get { return Mathf.ClampInt(Math.Min(selStart, selEnd), 0, currentValue.Length); } }
    int SelHigh { get { return Mathf.ClampInt(Math.Max(selStart, selEnd), 0, currentValue.Length); } }

    public string TextBeforeSelection
    {
        get { return string.IsNullOrEmpty(currentValue) ? string.Empty : currentValue.Substring(0, SelLow); }
    }

    public string TextAfterSelection
    {
        get { return string.IsNullOrEmpty(currentValue) ? string.Empty : currentValue.Substring(SelHigh); }
    }

    public string SelectedText
    {
        get
        {
            if (string.IsNullOrEmpty(currentValue) || selStart == selEnd)
                return string.Empty;
            return currentValue.Substring(SelLow, SelHigh - SelLow);
        }
    }

    // ---- notifications and storage

    public void SubmitEntry()
    {
        if (!UiTools.BehaviourIsActive(this))
            return;
        currentValue = value;
        if (notifyingEntry == null)
        {
            notifyingEntry = this;
            try
            {
                EventHandlerRef.RunAll(submitHandlers);
            }
            finally
            {
                notifyingEntry = null;
            }
        }
        StoreToPrefs(currentValue);
    }

    void NotifyChange()
    {
        if (notifyingEntry != null || !EventHandlerRef.AnyValid(changeHandlers))
            return;
        notifyingEntry = this;
        try
        {
            EventHandlerRef.RunAll(changeHandlers);
        }
        finally
        {
            notifyingEntry = null;
        }
    }

    // A secret never reaches the preferences, which keep text in the clear.
    bool MayStore()
    {
        if (string.IsNullOrEmpty(prefsKey))
            return false;
        if (!IsSecret)
            return true;
        if (!warnedSecretKey)
        {
            warnedSecretKey = true;
            Debug.LogLevel1WithContext(UiTools.HierarchyPath(gameObject) + UiLiterals.SecretEntryNotStored, this);
        }
        return false;
    }

    public void StoreToPrefs(string t)
    {
        if (!MayStore())
            return;
        if (string.IsNullOrEmpty(t))
            PlayerPrefs.DeleteKey(prefsKey);
        else
            UiTools.StorePreference(prefsKey, t, this);
    }

    public void StoreCurrent() { StoreToPrefs(currentValue); }

    static string Unescape(string s) { return s == null ? string.Empty : s.Replace(UiLiterals.LineBreakEscape, UiLiterals.LineBreak); }

    public void LoadFromPrefs()
    {
        if (!MayStore())
            return;
        string candidate = Unescape(currentValue);
        currentValue = string.Empty;
        value = PlayerPrefs.HasKey(prefsKey) ? PlayerPrefs.GetStringOrEmpty(prefsKey) : candidate;
    }

    // ---- engine messages

    protected void Start()
    {
        if (loadFromPrefs && MayStore())
            LoadFromPrefs();
        else
            value = Unescape(currentValue);
    }

    // A field switched off or destroyed while it has the focus (a dialog
    // closed from its own submit or change handler) gives up the keyboard
    // and the focus: nobody would read that keyboard again, and it would
    // stay up holding the field's text.
    protected void OnDisable()
    {
        HideOverlay();
        if (focusedEntry != this)
            return;
        CloseKeyboard();
        focusedEntry = null;
        selectFrame = -1;
    }

    static void CloseKeyboard()
    {
        if (activeKeyboard == null)
            return;
        awaitingKeyboard = false;
        activeKeyboard.active = false;
        activeKeyboard = null;
    }

    protected void OnGUI()
    {
        if (!focused)
            return;
        Event e = Event.current;
        if (e != null && e.rawType == GUIEventKind.KeyPress)
            HandleKeyEvent(e);
    }

    protected void InitFromLabel()
    {
        if (!needsInit || textLabel == null)
            return;
        needsInit = false;
        placeholderText = textLabel.sourceText ?? string.Empty;
        idleColor = textLabel.color;
        textLabel.parseMarkup = false;
        if (textLabel.horizontalAlign == TextAlign.Justify)
        {
            textLabel.horizontalAlign = TextAlign.Left;
            Debug.LogLevel1WithContext(UiTools.HierarchyPath(gameObject) + UiLiterals.EntryLabelJustified, this);
        }
        labelPivot = textLabel.pivot;
        labelOriginX = textLabel.transform.localPosition.x;
        RefreshLabel();
    }

    // ---- filtering

    // The text being built, with what the character rules read of it kept
    // as characters come and go: offering a character costs the same at any
    // length, so filtering a long text (or the long rest after the caret on
    // every key) stays linear. Only a custom filter is handed the text itself.
    sealed class BuiltText
    {
        public readonly StringBuilder chars;
        public int minusSigns, fullStops, apostrophes;

        public BuiltText(string start)
        {
            chars = new StringBuilder(start);
            for (int i = 0; i < start.Length; ++i)
                Count(start[i], 1);
        }

        public int Length { get { return chars.Length; } }

        public void Append(char c)
        {
            chars.Append(c);
            Count(c, 1);
        }

        public void RemoveLast()
        {
            Count(chars[chars.Length - 1], -1);
            --chars.Length;
        }

        void Count(char c, int step)
        {
            if (c == '-')
                minusSigns += step;
            else if (c == '.')
                fullStops += step;
            else if (c == '\'')
                apostrophes += step;
        }
    }

    protected string FilterText(string t)
    {
        if (string.IsNullOrEmpty(t))
            return string.Empty;
        BuiltText b = new BuiltText(string.Empty);
        for (int i = 0; i < t.Length; ++i)
        {
            char c = Filter(b, t[i]);
            if (c != 0)
                b.Append(c);
        }
        if (maxChars > 0 && b.Length > maxChars)
            b.chars.Length = SplitsPair(b.chars, maxChars) ? maxChars - 1 : maxChars;
        return b.chars.ToString();
    }

    // A cut at the index would keep half of a surrogate pair.
    static bool SplitsPair(StringBuilder text, int index)
    {
        return index > 0 && index < text.Length && char.IsHighSurrogate(text[index - 1]) && char.IsLowSurrogate(text[index]);
    }

    // The character as the filter takes it at the end of the text built so far.
    char Filter(BuiltText soFar, char c)
    {
        if (charFilter != null)
            return charFilter(soFar.chars.ToString(), soFar.Length, c);
        if (charRule == CharRule.AnyChar || !enabled)
            return c;
        int length = soFar.Length;
        char last = length > 0 ? soFar.chars[length - 1] : ' ';
        return FilterChar(length, last, length > 0 ? last : '\n', soFar.minusSigns > 0, soFar.fullStops > 0,
                          soFar.apostrophes > 0, c);
    }

    protected char FilterChar(string t, int position, char c)
    {
        if (!enabled)
            return c;
        char prev = t.Length > 0 ? t[Mathf.ClampInt(position, 0, t.Length - 1)] : ' ';
        char next = t.Length > 0 ? t[Mathf.ClampInt(position + 1, 0, t.Length - 1)] : '\n';
        return FilterChar(position, prev, next, t.IndexOf('-') >= 0, t.IndexOf('.') >= 0, t.IndexOf('\'') >= 0, c);
    }

    // The rules, given the position and what they read of the text there: the
    // characters before and after it (clamped into the text; a space and a line
    // break for an empty one) and whether it holds a minus sign, a full stop or
    // an apostrophe.
    char FilterChar(int position, char prev, char next, bool hasMinus, bool hasFullStop, bool hasApostrophe, char c)
    {
        bool digit = c >= '0' && c <= '9';
        switch (charRule)
        {
            case CharRule.IntegerOnly:
                if (digit)
                    return c;
                return c == '-' && position == 0 && !hasMinus ? c : (char)0;
            case CharRule.DecimalOnly:
                if (digit)
                    return c;
                if (c == '-')
                    return position == 0 && !hasMinus ? c : (char)0;
                return c == '.' && !hasFullStop ? c : (char)0;
            case CharRule.LettersDigits:
                return digit || c >= 'A' && c <= 'Z' || c >= 'a' && c <= 'z' ? c : (char)0;
            case CharRule.LowerCaseId:
                if (c >= 'A' && c <= 'Z')
                    return (char)(c - 'A' + 'a');
                return digit || c >= 'a' && c <= 'z' ? c : (char)0;
            case CharRule.PersonName:
            {
                if (c >= 'a' && c <= 'z')
                    return prev == ' ' ? (char)(c - 'a' + 'A') : c;
                if (c >= 'A' && c <= 'Z')
                    return prev != ' ' && prev != '\'' ? (char)(c - 'A' + 'a') : c;
                if (c == '\'')
                    return prev != ' ' && prev != '\'' && next != '\'' && !hasApostrophe ? c : (char)0;
                if (c == ' ')
                    return prev != ' ' && prev != '\'' && next != ' ' && next != '\'' ? c : (char)0;
                return (char)0;
            }
        }
        return c;
    }

    // ---- editing

    public virtual void InsertText(string t)
    {
        string left = TextBeforeSelection, right = TextAfterSelection;
        bool selectionGone = selStart != selEnd;
        BuiltText b = new BuiltText(left);
        if (t != null)
            for (int i = 0; i < t.Length; ++i)
            {
                char c = t[i];
                // A backspace (pasted text can hold one) deletes in the text
                // being built: deleting in the stored value underneath would
                // be overwritten by it. A selection the insertion replaces is
                // what the first one deletes.
                if (c == '\b')
                {
                    if (selectionGone)
                        selectionGone = false;
                    else if (b.Length > 0)
                        b.RemoveLast();
                    continue;
                }
                selectionGone = false;
                if (maxChars > 0 && b.Length + right.Length >= maxChars)
                    break;
                // A surrogate pair goes in whole, with room for both halves
                // and both taken by the filter, or not at all.
                if (char.IsHighSurrogate(c) && i + 1 < t.Length && char.IsLowSurrogate(t[i + 1]))
                {
                    if (maxChars > 0 && b.Length + right.Length + 2 > maxChars)
                        break;
                    char high = Filter(b, c);
                    if (high != 0)
                    {
                        b.Append(high);
                        char low = Filter(b, t[i + 1]);
                        if (low != 0)
                            b.Append(low);
                        else
                            b.RemoveLast();
                    }
                    ++i;
                    continue;
                }
                char f = Filter(b, c);
                if (f != 0)
                    b.Append(f);
            }
        selStart = selEnd = b.Length;
        for (int i = 0; i < right.Length; ++i)
        {
            char f = Filter(b, right[i]);
            if (f != 0)
                b.Append(f);
        }
        currentValue = b.chars.ToString();
        RefreshLabel();
        NotifyChange();
    }

    protected void DeleteBackward()
    {
        if (string.IsNullOrEmpty(currentValue) || selStart == selEnd && selStart <= 0)
            return;
        if (selStart == selEnd)
            --selStart;
        InsertText(string.Empty);
    }

    protected void Update()
    {
        if (!focused)
            return;
        if (needsInit)
            InitFromLabel();
        if (awaitingKeyboard)
        {
            if (activeKeyboard != null && !activeKeyboard.active)
                return;
            awaitingKeyboard = false;
        }
        if (selectFrame != -1 && selectFrame != Time.frameCount)
        {
            OpenKeyboard();
            return;
        }
        if (activeKeyboard != null)
        {
            PollKeyboard();
        }
        else
        {
            if (nextOnTab != null && Input.KeyDownByCode(KeyTab))
            {
                UICamera.FocusObject = nextOnTab;
                return;
            }
            string composition = Input.compositionString ?? string.Empty;
            if (composition.Length == 0)
            {
                string typed = Input.inputString;
                if (!string.IsNullOrEmpty(typed))
                    foreach (char c in typed)
                        if (c >= ' ' && (c < '\uF700' || c > '\uF703'))
                            InsertText(c.ToString());
            }
            if (composition != lastComposition)
            {
                selEnd = composition.Length == 0 ? selStart : currentValue.Length + composition.Length;
                lastComposition = composition;
                RefreshLabel();
                NotifyChange();
            }
        }
        if (caretWidget != null && nextBlinkTime < UiRealTime.Now())
        {
            nextBlinkTime = UiRealTime.Now() + BlinkSeconds;
            caretWidget.enabled = !caretWidget.enabled;
        }
        if (textLabel != null && LabelAlpha() != lastLabelAlpha)
            RefreshLabel();
    }

    float LabelAlpha() { return textLabel.CombinedAlphaFor(Time.frameCount); }

    void OpenKeyboard()
    {
        selectFrame = -1;
        selStart = 0;
        selEnd = currentValue.Length;
        visibleStart = 0;
        if (textLabel != null)
            textLabel.color = typingColor;
        string initial;
        KeyboardLayoutKind type = (KeyboardLayoutKind)keyboardKind;
        if (KeyboardFieldHidden)
        {
            TouchScreenKeyboard.hideInput = true;
            initial = UiLiterals.KeyboardMarker;
        }
        else
        {
            TouchScreenKeyboard.hideInput = false;
            if (IsSecret)
                type = KeyboardLayoutKind.Default;
            initial = currentValue;
            selStart = selEnd;
        }
        awaitingKeyboard = true;
        if (IsSecret)
            activeKeyboard = TouchScreenKeyboard.Open(initial, type, false, false, true);
        else
            activeKeyboard = TouchScreenKeyboard.Open(initial, type, !KeyboardFieldHidden && entryKind == EntryKind.CorrectedEntry,
                                                      textLabel != null && textLabel.lineLimit != 1 && !KeyboardFieldHidden,
                                                      false, false, placeholderText);
        RefreshLabel();
    }

    void PollKeyboard()
    {
        TouchScreenKeyboard kb = activeKeyboard;
        string t = kb.text ?? string.Empty;
        if (KeyboardFieldHidden)
        {
            if (t != UiLiterals.KeyboardMarker)
            {
                if (t.Length == 0)
                    DeleteBackward();
                else
                    InsertText(t.Substring(1));
                kb.text = UiLiterals.KeyboardMarker;
            }
        }
        else if (t != keyboardEcho)
        {
            keyboardEcho = t;
            value = t;
        }
        if (kb.done || !kb.active)
        {
            if (!kb.wasCanceled)
                SubmitEntry();
            activeKeyboard = null;
            DropFocus();
            keyboardEcho = string.Empty;
        }
    }

    // ---- UI events

    protected virtual void OnUiSelect(bool selected)
    {
        if (selected)
        {
            focusedEntry = this;
            if (needsInit)
                InitFromLabel();
            if (textLabel != null && UiTools.BehaviourIsActive(this))
                selectFrame = Time.frameCount;
            return;
        }
        if (needsInit)
            InitFromLabel();
        if (textLabel != null && UiTools.BehaviourIsActive(this))
        {
            currentValue = value;
            CloseKeyboard();
            textLabel.sourceText = string.IsNullOrEmpty(currentValue) ? placeholderText : Shown(currentValue);
            textLabel.color = string.IsNullOrEmpty(currentValue) ? idleColor : typingColor;
            Input.imeCompositionMode = 0;
            RestoreLabelPivot();
        }
        if (focusedEntry == this)
            focusedEntry = null;
        selectFrame = -1;
        RefreshLabel();
    }

    protected virtual void OnUiPress(bool pressed)
    {
        if (!pressed || !focused || textLabel == null || UICamera.inputMode == UIInputMode.PadInput)
            return;
        selectionEnd = CharacterIndexUnderPointer();
        if (!Input.KeyHeldByCode(KeyShiftLeft) && !Input.KeyHeldByCode(KeyShiftRight))
            selectionStart = selEnd;
    }

    protected virtual void OnUiDrag(Vector2 delta)
    {
        if (textLabel == null || UICamera.inputMode == UIInputMode.PadInput)
            return;
        selectionEnd = CharacterIndexUnderPointer();
    }

    protected int CharacterIndexUnderPointer()
    {
        Vector3[] corners = textLabel.WorldCornerPoints();
        Plane plane = new Plane(corners[0], corners[1], corners[2]);
        Ray ray = UICamera.ActivePointerRay();
        float d;
        if (!plane.Raycast(ray, out d))
            return 0;
        return visibleStart + textLabel.CharacterIndexAt(ray.PointAtDistance(d));
    }

    // ---- keys

    public virtual bool HandleKeyEvent(Event e)
    {
        if (textLabel == null || e == null)
            return false;
        bool control = e.modifierBit1, shift = e.modifierBit0;
        int key = e.keyCode;
        switch (key)
        {
            case KeyBackspace:
                e.Use();
                DeleteBackward();
                return true;
            case KeyDelete:
                e.Use();
                if (selStart != selEnd)
                    InsertText(string.Empty);
                else if (selEnd < currentValue.Length)
                {
                    ++selEnd;
                    InsertText(string.Empty);
                }
                return true;
            case KeyLeft: e.Use(); MoveCaret(selEnd - 1, shift); return true;
            case KeyRight: e.Use(); MoveCaret(selEnd + 1, shift); return true;
            case KeyPageUp: e.Use(); MoveCaret(0, shift); return true;
            case KeyPageDown: e.Use(); MoveCaret(currentValue.Length, shift); return true;
            case KeyHome:
                e.Use();
                MoveCaret(MultiLine() ? textLabel.MoveCaretIndex(selEnd, KeyHome) : 0, shift);
                return true;
            case KeyEnd:
                e.Use();
                MoveCaret(MultiLine() ? textLabel.MoveCaretIndex(selEnd, KeyEnd) : currentValue.Length, shift);
                return true;
            case KeyUp:
            {
                e.Use();
                int r = textLabel.MoveCaretIndex(selEnd, KeyUp);
                MoveCaret(r != 0 ? r + visibleStart : 0, shift);
                return true;
            }
            case KeyDown:
            {
                e.Use();
                int r = textLabel.MoveCaretIndex(selEnd, KeyDown);
                string shownText = textLabel.layoutText ?? string.Empty;
                MoveCaret(r != shownText.Length ? r + visibleStart : currentValue.Length, shift);
                return true;
            }
            case 'a':
                if (control)
                {
                    e.Use();
                    selStart = 0;
                    selEnd = currentValue.Length;
                    RefreshLabel();
                }
                return true;
            case 'c':
                if (control)
                {
                    e.Use();
                    CopySelection();
                }
                return true;
            case 'v':
                if (control)
                {
                    e.Use();
                    InsertText(UiTools.clipboard);
                }
                return true;
            case 'x':
                if (control)
                {
                    e.Use();
                    CopySelection();
                    InsertText(string.Empty);
                }
                return true;
            case KeyReturn:
            case KeyEnter:
                e.Use();
                bool newLine = returnKeyAction == ReturnKeyAction.ReturnNewLine ||
                               returnKeyAction == ReturnKeyAction.ReturnDefault && MultiLine() && !control &&
                               textLabel.overflowMode != TextOverflowMode.CutOff && charRule == CharRule.AnyChar;
                if (newLine)
                {
                    InsertText(UiLiterals.LineBreak);
                    return true;
                }
                UICamera.inputMode = UIInputMode.PadInput;
                UICamera.activeKeyCode = key;
                SubmitEntry();
                UICamera.activeKeyCode = 0;
                return true;
        }
        return false;
    }

    // A secret's text never reaches the clipboard.
    void CopySelection()
    {
        if (!IsSecret)
            UiTools.clipboard = SelectedText;
    }

    bool MultiLine() { return textLabel.lineLimit != 1; }

    void MoveCaret(int to, bool extend)
    {
        if (string.IsNullOrEmpty(currentValue))
            return;
        selEnd = Mathf.ClampInt(to, 0, currentValue.Length);
        if (!extend)
            selStart = selEnd;
        RefreshLabel();
    }

    // ---- drawing

    string Shown(string v)
    {
        if (!IsSecret)
            return v;
        string mask = UiLiterals.EntryMask;
        UIFontAsset font = textLabel.fontAsset;
        if (font != null && font.glyphData != null && font.glyphData.GetGlyph('*') == null)
            mask = UiLiterals.EntryMaskFallback;
        StringBuilder b = new StringBuilder(v.Length);
        for (int i = 0; i < v.Length; ++i)
            b.Append(mask);
        return b.ToString();
    }

    protected void RefreshLabel()
    {
        if (textLabel == null)
            return;
        if (needsInit)
            InitFromLabel();
        string composition = focused ? Input.compositionString ?? string.Empty : string.Empty;
        bool empty = string.IsNullOrEmpty(currentValue) && composition.Length == 0;
        textLabel.color = !empty || focused ? typingColor : idleColor;
        string shown;
        if (empty)
        {
            shown = focused ? string.Empty : placeholderText;
            RestoreLabelPivot();
        }
        else
        {
            shown = Shown(currentValue);
            if (focused)
                shown = shown.Insert(Math.Min(shown.Length, Mathf.ClampInt(caretPosition, 0, shown.Length)), composition);
            if (focused && textLabel.lineLimit == 1 && textLabel.overflowMode == TextOverflowMode.CutOff)
            {
                int k = textLabel.FirstVisibleCharacter(shown);
                int caretAt = caretPosition;
                if (k == 0)
                {
                    visibleStart = 0;
                    RestoreLabelPivot();
                }
                else if (caretAt < visibleStart)
                {
                    visibleStart = caretAt;
                    PinLabel(0);
                }
                else if (k < visibleStart)
                {
                    visibleStart = k;
                    PinLabel(0);
                }
                else
                {
                    int k2 = textLabel.FirstVisibleCharacter(shown.Substring(0, Math.Min(caretAt, shown.Length)));
                    if (k2 > visibleStart)
                    {
                        visibleStart = k2;
                        PinLabel(2);
                    }
                }
                visibleStart = Mathf.ClampInt(visibleStart, 0, shown.Length);
                shown = shown.Substring(visibleStart);
            }
            else
            {
                visibleStart = 0;
                RestoreLabelPivot();
            }
        }
        textLabel.sourceText = shown;
        if (EditsInPlace())
            DrawOverlay(selStart - visibleStart, selEnd - visibleStart);
        else
            HideOverlay();
    }

    void DrawOverlay(int start, int end)
    {
        if (plainTexture == null)
        {
            plainTexture = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            plainTexture.SetPixelsMip0(new[] { Color.white, Color.white, Color.white, Color.white });
            plainTexture.ApplyDefault();
        }
        if (start != end)
            selectionWidget = Overlay(selectionWidget, UiLiterals.EntrySelectionName);
        caretWidget = Overlay(caretWidget, UiLiterals.EntryCaretName);
        textLabel.BuildCaretAndSelection(start, end, caretWidget.geometryBuffer,
                                         selectionWidget != null ? selectionWidget.geometryBuffer : null, caretTint, selectionTint);
        if (selectionWidget != null)
            selectionWidget.enabled = selectionWidget.HasVertices();
        nextBlinkTime = UiRealTime.Now() + BlinkSeconds;
        lastLabelAlpha = LabelAlpha();
    }

    UITextureWidget Overlay(UITextureWidget w, string name)
    {
        if (w == null)
        {
            w = UiTools.NewWidget<UITextureWidget>(textLabel.gameObject);
            w.name = name;
            w.autoFill = false;
            w.AnchorToTransform(textLabel.transform);
        }
        w.pivot = textLabel.pivot;
        w.texture = plainTexture;
        w.MarkContentChanged();
        w.enabled = true;
        return w;
    }

    void PinLabel(int column)
    {
        int row = (int)textLabel.pivot / 3;
        textLabel.pivot = (WidgetPivot)(row * 3 + column);
    }

    void RestoreLabelPivot()
    {
        if (textLabel != null && textLabel.pivot != labelPivot)
            textLabel.pivot = labelPivot;
    }

    public virtual void HideOverlay()
    {
        if (selectionWidget != null)
            selectionWidget.enabled = false;
        if (caretWidget != null)
            caretWidget.enabled = false;
        if (plainTexture != null)
        {
            UiTools.Dispose(plainTexture);
            plainTexture = null;
        }
    }

    void OnDestroy()
    {
        if (focusedEntry == this)
            focusedEntry = null;
        if (notifyingEntry == this)
            notifyingEntry = null;
    }
}
