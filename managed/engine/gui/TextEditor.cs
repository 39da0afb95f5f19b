// The editing state of one text field: text, cursor and selection, their
// pixel positions, the scroll offset, focus, drag selection and one level of
// undo. Keys reach operations through one key table shared by all editors.
// Layout, drawing, events and the clipboard go through TextEditorSlots.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    public class TextEditor
    {
        enum CharacterClass { LetterLike = 0, Other = 1, WhiteSpace = 3 }

        const string kNotImplemented = "Unimplemented: ";
        const int kShiftModifier = 1;
        const int kCapsLockModifier = 0x20;

        public object touchKeyboard;
        string m_Content = "";
        public object style;
        string backupText;
        public int cursorIndex;
        public int selectIndex;
        public int controlId;
        public Rect rect;
        public bool isMultiline;
        public bool hasPixelCursor;
        public bool isPassword;
        public bool hasFocus;
        public Vector2 scroll;
        bool heightDirty;
        public Vector2 cursorPixel;
        public Vector2 selectPixel;
        bool dragByWords;
        int dragAnchorIndex;
        byte dragSnap;
        bool justSelectedWord;
        public int altCursorIndex = -1;
        int backupCursorIndex;
        int backupSelectIndex;

        static Dictionary<object, TextEditOp> keyActions;

        public TextEditor()
        {
            style = TextEditorSlots.DefaultStyle != null ? TextEditorSlots.DefaultStyle() : null;
        }

        // The edited text (the GUI's content holds it once that class lands
        // here); null reads as empty.
        public string content
        {
            get { return m_Content; }
            set { m_Content = value ?? ""; }
        }

        // A new text keeps the cursor and the selection inside it, so a script
        // that shortens the text of its editor can go on editing.
        public string text
        {
            get { return m_Content; }
            set
            {
                m_Content = value ?? "";
                int len = m_Content.Length;
                cursorIndex = Math.Min(cursorIndex, len);
                selectIndex = Math.Min(selectIndex, len);
            }
        }

        int Length { get { return content.Length; } }

        // --- what the slots answer

        int IndexAt(Rect rect, Vector2 point)
        {
            return TextEditorSlots.CursorStringIndex != null ? TextEditorSlots.CursorStringIndex(style, rect, content, point) : 0;
        }

        int IndexAt(Vector2 point) { return IndexAt(rect, point); }

        Vector2 PixelOf(Rect rect, string shown, int index)
        {
            return TextEditorSlots.CursorPixelPosition != null ? TextEditorSlots.CursorPixelPosition(style, rect, shown, index) : Vector2.zero;
        }

        Vector2 PixelOf(int index) { return PixelOf(rect, content, index); }

        float LineHeight { get { return TextEditorSlots.LineHeightRounded != null ? TextEditorSlots.LineHeightRounded(style) : 0f; } }

        void GetPadding(out int left, out int right, out int top, out int bottom)
        {
            left = right = top = bottom = 0;
            if (TextEditorSlots.Padding != null)
                TextEditorSlots.Padding(style, out left, out right, out top, out bottom);
        }

        static string Clipboard
        {
            get { return TextEditorSlots.GetSystemCopyBuffer != null ? TextEditorSlots.GetSystemCopyBuffer() ?? "" : ""; }
            set { if (TextEditorSlots.SetSystemCopyBuffer != null) TextEditorSlots.SetSystemCopyBuffer(value); }
        }

        static int KeyboardControl { get { return TextEditorSlots.KeyboardControl != null ? TextEditorSlots.KeyboardControl() : 0; } }

        // --- focus

        public bool ClearOrSelectAll()
        {
            if (isMultiline)
                cursorIndex = selectIndex = 0;
            else
                SelectAll();
            hasFocus = true;
            return true;
        }

        public void LostFocus()
        {
            hasFocus = false;
            scroll = Vector2.zero;
        }

        // Focus follows the GUI's keyboard control; indices come back into the text.
        public void ClampPos()
        {
            if (hasFocus && controlId != KeyboardControl)
                LostFocus();
            if (!hasFocus && controlId == KeyboardControl)
                ClearOrSelectAll();
            if (cursorIndex < 0)
                cursorIndex = 0;
            else if (cursorIndex > Length)
                cursorIndex = Length;
            if (selectIndex < 0)
                selectIndex = 0;
            else if (selectIndex > Length)
                selectIndex = Length;
            if (altCursorIndex > Length)
                altCursorIndex = Length;
        }

        void ClearCursorPos()
        {
            hasPixelCursor = false;
            altCursorIndex = -1;
        }

        int Min { get { return Math.Min(cursorIndex, selectIndex); } }
        int Max { get { return Math.Max(cursorIndex, selectIndex); } }

        // --- keyboard

        public bool HandleKeyEvent(object e)
        {
            InitKeyActions();
            int modifiers = TextEditorSlots.GetModifiers != null ? TextEditorSlots.GetModifiers(e) : 0;
            if (TextEditorSlots.SetModifiers != null)
                TextEditorSlots.SetModifiers(e, modifiers & ~kCapsLockModifier);
            TextEditOp op;
            bool found = keyActions.TryGetValue(e, out op);
            if (TextEditorSlots.SetModifiers != null)
                TextEditorSlots.SetModifiers(e, modifiers);
            if (!found)
                return false;
            PerformOperation(op);
            UpdateScrollOffset();
            return true;
        }

        public bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
                case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
                case TextEditOp.MoveWordStartBack: MoveWordStartBack(); break;
                case TextEditOp.MoveWordEndForward: MoveWordEndForward(); break;
                case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.MoveWordForward: MoveWordForward(); break;
                case TextEditOp.MoveWordBack: MoveWordBack(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectTextStart: SelectTextStart(); break;
                case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
                case TextEditOp.ExpandSelectionToLineStart: ExpandSelectionToLineStart(); break;
                case TextEditOp.ExpandSelectionToLineEnd: ExpandSelectionToLineEnd(); break;
                case TextEditOp.SelectToLineStart: SelectToLineStart(); break;
                case TextEditOp.SelectToLineEnd: SelectToLineEnd(); break;
                case TextEditOp.SelectWordStartBack: SelectWordStartBack(); break;
                case TextEditOp.SelectWordEndForward: SelectWordEndForward(); break;
                case TextEditOp.SelectWordBack: SelectWordBack(); break;
                case TextEditOp.SelectWordForward: SelectWordForward(); break;
                case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.DeleteWordBack: return DeleteWordBack();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteLineBack: return DeleteLineBack();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: CopySelection(); break;
                case TextEditOp.Paste: return PasteClipboard();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: SelectNone(); break;
                default:
                    Debug.LogMessage(kNotImplemented + operation);
                    break;
            }
            return false;
        }

        static void MapKey(string key, TextEditOp action)
        {
            object e = TextEditorSlots.EventFromKeyDescription != null ? TextEditorSlots.EventFromKeyDescription(key) : null;
            if (e != null)
                keyActions[e] = action;
        }

        static readonly string[] kCommonKeys =
        {
            "left", "right", "up", "down", "#left", "#right", "#up", "#down", "delete", "backspace", "#backspace",
        };
        static readonly TextEditOp[] kCommonOps =
        {
            TextEditOp.MoveLeft, TextEditOp.MoveRight, TextEditOp.MoveUp, TextEditOp.MoveDown, TextEditOp.SelectLeft,
            TextEditOp.SelectRight, TextEditOp.SelectUp, TextEditOp.SelectDown, TextEditOp.Delete, TextEditOp.Backspace,
            TextEditOp.Backspace,
        };
        // The command-key platforms (identifiers 0, 1, 3 and 4).
        static readonly string[] kCommandKeys =
        {
            "%left", "%right", "&left", "&right", "&up", "&down", "^left", "^right", "home", "end", "#home", "#end",
            "#%left", "#%right", "#&up", "#&down", "#&left", "#&right", "#^up", "#^down", "#^left", "#^right", "#%up",
            "#%down", "%a", "%x", "%c", "%v", "^d", "^h", "^b", "^f", "^a", "^e", "&delete", "&backspace", "%backspace",
        };
        static readonly int[] kCommandOps =
        {
            10, 11, 12, 13, 15, 14, 10, 11, 6, 7, 22, 23, 26, 27, 34, 35, 30, 31, 34, 35, 26, 27, 22, 23, 44, 41, 42, 43,
            36, 37, 0, 1, 4, 5, 39, 38, 40,
        };
        // Every other platform, this one among them.
        static readonly string[] kControlKeys =
        {
            "home", "end", "&left", "&right", "&up", "&down", "^left", "^right", "^up", "^down", "#^left", "#^right",
            "#^up", "#^down", "#home", "#end", "^delete", "^backspace", "%backspace", "^a", "^x", "^c", "^v", "#delete",
            "^insert", "#insert",
        };
        static readonly int[] kControlOps =
        {
            10, 11, 12, 13, 15, 14, 17, 16, 15, 14, 32, 33, 34, 35, 28, 29, 39, 38, 40, 44, 41, 42, 43, 41, 42, 43,
        };

        static void InitKeyActions()
        {
            if (keyActions != null)
                return;
            keyActions = new Dictionary<object, TextEditOp>();
            for (int i = 0; i < kCommonKeys.Length; ++i)
                MapKey(kCommonKeys[i], kCommonOps[i]);
            int platform = TextEditorSlots.Platform != null ? TextEditorSlots.Platform() : Application.platform;
            bool command = platform == 0 || platform == 1 || platform == 3 || platform == 4;
            string[] keys = command ? kCommandKeys : kControlKeys;
            int[] ops = command ? kCommandOps : kControlOps;
            for (int i = 0; i < keys.Length; ++i)
                MapKey(keys[i], (TextEditOp)ops[i]);
        }

        // Forgets the key table, so the next key event builds it again (tests switch platforms).
        internal static void ResetKeyActions() { keyActions = null; }

        // --- editing

        public bool DeleteSelection()
        {
            int len = Length;
            if (cursorIndex > len)
                cursorIndex = len;
            if (selectIndex > len)
                selectIndex = len;
            if (cursorIndex == selectIndex)
                return false;
            int start = Min;
            content = content.Substring(0, start) + content.Substring(Max);
            cursorIndex = selectIndex = start;
            ClearCursorPos();
            return true;
        }

        public bool Delete()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex < Length)
            {
                content = content.Remove(cursorIndex, 1);
                return true;
            }
            return false;
        }

        public bool Backspace()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex > 0)
            {
                content = content.Remove(cursorIndex - 1, 1);
                selectIndex = cursorIndex = cursorIndex - 1;
                ClearCursorPos();
                return true;
            }
            return false;
        }

        public bool DeleteWordBack()
        {
            if (hasSelection)
                return DeleteSelection();
            int p = FindEndOfPreviousWord(cursorIndex);
            if (p != cursorIndex)
            {
                content = content.Remove(p, cursorIndex - p);
                selectIndex = cursorIndex = p;
                return true;
            }
            return false;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex < Length)
            {
                int end = FindStartOfNextWord(cursorIndex);
                content = content.Remove(cursorIndex, end - cursorIndex);
                return true;
            }
            return false;
        }

        public bool DeleteLineBack()
        {
            if (hasSelection)
                return DeleteSelection();
            int p = cursorIndex;
            int i = p;
            while (i-- != 0)
            {
                if (content[i] == '\n')
                {
                    p = i + 1;
                    break;
                }
            }
            if (i == -1)
                p = 0;
            if (p != cursorIndex)
            {
                content = content.Remove(p, cursorIndex - p);
                selectIndex = cursorIndex = p;
                return true;
            }
            return false;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            string insert = replace ?? "";
            content = content.Insert(cursorIndex, insert);
            selectIndex = cursorIndex += insert.Length;
            ClearCursorPos();
            UpdateScrollOffset();
            heightDirty = true;
        }

        public void InsertChar(char c) { ReplaceSelection(c.ToString()); }

        public void MoveSelectionToAltCursor()
        {
            if (altCursorIndex == -1)
                return;
            int p = altCursorIndex;
            string selected = selectedText;
            content = content.Insert(p, selected);
            if (p < cursorIndex)
            {
                cursorIndex += selected.Length;
                selectIndex += selected.Length;
            }
            DeleteSelection();
            selectIndex = cursorIndex = p;
            ClearCursorPos();
            UpdateScrollOffset();
        }

        // --- selection

        public void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = Length;
            ClearCursorPos();
        }

        public void SelectNone()
        {
            selectIndex = cursorIndex;
            ClearCursorPos();
        }

        public bool hasSelection { get { return cursorIndex != selectIndex; } }

        public string selectedText
        {
            get
            {
                int len = Length;
                if (cursorIndex > len)
                    cursorIndex = len;
                if (selectIndex > len)
                    selectIndex = len;
                if (cursorIndex == selectIndex)
                    return "";
                return content.Substring(Min, Max - Min);
            }
        }

        public void SelectCurrentWord()
        {
            ClearCursorPos();
            selectIndex = cursorIndex;
            int len = Length;
            if (len == 0)
                return;
            if (cursorIndex >= len)
                cursorIndex = len - 1;
            if (selectIndex >= len)
                selectIndex--;
            cursorIndex = FindEndOfClassification(cursorIndex, 1);
            selectIndex = FindEndOfClassification(selectIndex, -1);
            justSelectedWord = true;
            UpdateScrollOffset();
        }

        public void SelectCurrentParagraph()
        {
            ClearCursorPos();
            int len = Length;
            if (cursorIndex < len)
            {
                int next = content.IndexOf('\n', cursorIndex);
                cursorIndex = next == -1 ? len : next + 1;
            }
            if (selectIndex != 0)
                selectIndex = content.LastIndexOf('\n', selectIndex - 1) + 1;
            UpdateScrollOffset();
        }

        // --- moves

        public void MoveLeft()
        {
            if (cursorIndex == selectIndex)
            {
                cursorIndex = Math.Max(cursorIndex - 1, 0);
                selectIndex = cursorIndex;
            }
            else
            {
                cursorIndex = selectIndex = Min;
            }
            ClearCursorPos();
            UpdateScrollOffset();
        }

        public void MoveRight()
        {
            ClearCursorPos();
            if (cursorIndex == selectIndex)
            {
                cursorIndex++;
                ClampPos();
                selectIndex = cursorIndex;
            }
            else
            {
                cursorIndex = selectIndex = Max;
            }
            UpdateScrollOffset();
        }

        public void MoveUp()
        {
            cursorIndex = selectIndex = Max;
            GrabPixelPositions();
            cursorPixel.y -= 1f;
            cursorIndex = selectIndex = IndexAt(cursorPixel);
            if (cursorIndex <= 0)
                ClearCursorPos();
            UpdateScrollOffset();
        }

        public void MoveDown()
        {
            cursorIndex = selectIndex = Min;
            GrabPixelPositions();
            cursorPixel.y += LineHeight + 5f;
            cursorIndex = selectIndex = IndexAt(cursorPixel);
            if (cursorIndex == Length)
                ClearCursorPos();
            UpdateScrollOffset();
        }

        public void MoveLineStart()
        {
            int p = Min;
            while (p-- != 0)
            {
                if (content[p] == '\n')
                {
                    selectIndex = cursorIndex = p + 1;
                    return;
                }
            }
            selectIndex = cursorIndex = 0;
            UpdateScrollOffset();
        }

        public void MoveLineEnd()
        {
            int p = Max;
            int len = Length;
            while (p < len)
            {
                if (content[p] == '\n')
                {
                    selectIndex = cursorIndex = p;
                    return;
                }
                p++;
            }
            selectIndex = cursorIndex = len;
            UpdateScrollOffset();
        }

        public void MoveTextStart()
        {
            selectIndex = cursorIndex = 0;
            UpdateScrollOffset();
        }

        public void MoveTextEnd()
        {
            selectIndex = cursorIndex = Length;
            UpdateScrollOffset();
        }

        public void MoveGraphicalLineStart()
        {
            cursorIndex = selectIndex = GraphicalLineStartIndex(Min);
            UpdateScrollOffset();
        }

        public void MoveGraphicalLineEnd()
        {
            cursorIndex = selectIndex = GraphicalLineEndIndex(Max);
            UpdateScrollOffset();
        }

        public void MoveWordStartBack()
        {
            cursorIndex = Min;
            cursorIndex = selectIndex = FindPrevSeparator(cursorIndex);
            UpdateScrollOffset();
        }

        public void MoveWordEndForward()
        {
            cursorIndex = Max;
            cursorIndex = selectIndex = FindNextSeparator(cursorIndex);
            ClearCursorPos();
            UpdateScrollOffset();
        }

        public void MoveParagraphForward()
        {
            cursorIndex = Max;
            if (cursorIndex < Length)
            {
                int next = content.IndexOf('\n', cursorIndex + 1);
                selectIndex = cursorIndex = next == -1 ? Length : next;
            }
            UpdateScrollOffset();
        }

        public void MoveParagraphBackward()
        {
            cursorIndex = Min;
            selectIndex = cursorIndex = cursorIndex >= 2 ? content.LastIndexOf('\n', cursorIndex - 2) + 1 : 0;
            UpdateScrollOffset();
        }

        public void MoveWordForward()
        {
            ClearCursorPos();
            if (hasSelection)
                MoveRight();
            else
                cursorIndex = selectIndex = FindStartOfNextWord(cursorIndex);
            UpdateScrollOffset();
        }

        public void MoveWordBack()
        {
            ClearCursorPos();
            if (hasSelection)
                MoveLeft();
            else
                cursorIndex = selectIndex = FindEndOfPreviousWord(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectLeft()
        {
            if (justSelectedWord && cursorIndex > selectIndex)
                Swap();
            justSelectedWord = false;
            cursorIndex = Math.Max(cursorIndex - 1, 0);
            UpdateScrollOffset();
        }

        public void SelectRight()
        {
            if (justSelectedWord && cursorIndex < selectIndex)
                Swap();
            justSelectedWord = false;
            cursorIndex = Math.Min(cursorIndex + 1, Length);
            UpdateScrollOffset();
        }

        void Swap()
        {
            int t = cursorIndex;
            cursorIndex = selectIndex;
            selectIndex = t;
        }

        public void SelectUp()
        {
            GrabPixelPositions();
            cursorPixel.y -= 1f;
            cursorIndex = IndexAt(cursorPixel);
            UpdateScrollOffset();
        }

        public void SelectDown()
        {
            GrabPixelPositions();
            cursorPixel.y += LineHeight + 5f;
            cursorIndex = IndexAt(cursorPixel);
            UpdateScrollOffset();
        }

        public void SelectTextStart()
        {
            cursorIndex = 0;
            UpdateScrollOffset();
        }

        public void SelectTextEnd()
        {
            cursorIndex = Length;
            UpdateScrollOffset();
        }

        public void ExpandSelectionToLineStart()
        {
            ClearCursorPos();
            // The earlier end moves to its line's start; the later one stays as the anchor.
            if (cursorIndex >= selectIndex)
                Swap();
            cursorIndex = GraphicalLineStartIndex(cursorIndex);
            UpdateScrollOffset();
        }

        public void ExpandSelectionToLineEnd()
        {
            ClearCursorPos();
            // The later end moves to its line's end; the earlier one stays as the anchor.
            if (cursorIndex <= selectIndex)
                Swap();
            cursorIndex = GraphicalLineEndIndex(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectToLineStart()
        {
            ClearCursorPos();
            cursorIndex = GraphicalLineStartIndex(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectToLineEnd()
        {
            ClearCursorPos();
            cursorIndex = GraphicalLineEndIndex(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectWordStartBack()
        {
            ClearCursorPos();
            int anchor = selectIndex;
            int oldCursor = cursorIndex;
            selectIndex = cursorIndex;
            MoveWordStartBack();
            selectIndex = anchor;
            if (anchor < oldCursor)
                cursorIndex = Math.Max(cursorIndex, anchor);
            else
                UpdateScrollOffset();
        }

        public void SelectWordEndForward()
        {
            ClearCursorPos();
            int anchor = selectIndex;
            int oldCursor = cursorIndex;
            selectIndex = cursorIndex;
            MoveWordEndForward();
            selectIndex = anchor;
            if (anchor > oldCursor)
                cursorIndex = Math.Min(cursorIndex, anchor);
            else
                UpdateScrollOffset();
        }

        public void SelectWordBack()
        {
            ClearCursorPos();
            cursorIndex = FindEndOfPreviousWord(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectWordForward()
        {
            ClearCursorPos();
            cursorIndex = FindStartOfNextWord(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectParagraphBackward()
        {
            ClearCursorPos();
            bool anchorBefore = selectIndex < cursorIndex;
            if (cursorIndex >= 2)
            {
                cursorIndex = content.LastIndexOf('\n', cursorIndex - 2) + 1;
                if (anchorBefore && cursorIndex < selectIndex)
                    cursorIndex = selectIndex;
            }
            else
            {
                selectIndex = cursorIndex = 0;
            }
            UpdateScrollOffset();
        }

        public void SelectParagraphForward()
        {
            ClearCursorPos();
            bool cursorBefore = cursorIndex < selectIndex;
            if (cursorIndex < Length)
            {
                int next = content.IndexOf('\n', cursorIndex + 1);
                cursorIndex = next == -1 ? Length : next;
                if (cursorBefore && cursorIndex > selectIndex)
                    cursorIndex = selectIndex;
            }
            UpdateScrollOffset();
        }

        public int GraphicalLineStartIndex(int p)
        {
            Vector2 point = PixelOf(p);
            point.x = 0f;
            return IndexAt(point);
        }

        public int GraphicalLineEndIndex(int p)
        {
            Vector2 point = PixelOf(p);
            point.x += 5000f;
            return IndexAt(point);
        }

        // --- word boundaries

        static bool IsLetterLike(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        static CharacterClass ClassifyChar(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterClass.WhiteSpace;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharacterClass.LetterLike;
            return CharacterClass.Other;
        }

        public int FindStartOfNextWord(int p)
        {
            int len = Length;
            if (p >= len)
                return len;
            char c = content[p];
            CharacterClass type = ClassifyChar(c);
            if (type != CharacterClass.WhiteSpace)
            {
                p++;
                while (p < len && ClassifyChar(content[p]) == type)
                    p++;
            }
            else if (c == '\t' || c == '\n')
            {
                return p + 1;
            }
            if (p == len)
                return p;
            if (content[p] == ' ')
            {
                while (p < len && char.IsWhiteSpace(content[p]))
                    p++;
            }
            return p;
        }

        public int FindEndOfPreviousWord(int p)
        {
            if (p <= 0)
                return 0;
            if (p > Length)
                p = Length;
            p--;
            while (p > 0 && content[p] == ' ')
                p--;
            CharacterClass type = ClassifyChar(content[p]);
            if (type != CharacterClass.WhiteSpace)
            {
                while (p > 0 && ClassifyChar(content[p - 1]) == type)
                    p--;
            }
            return p;
        }

        int FindEndOfClassification(int p, int dir)
        {
            int len = Length;
            if (p >= len || p < 0)
                return p;
            CharacterClass type = ClassifyChar(content[p]);
            while (true)
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= len)
                    return len;
                if (ClassifyChar(content[p]) != type)
                    return dir == 1 ? p : p + 1;
            }
        }

        int FindNextSeparator(int startPos)
        {
            int len = Length;
            while (startPos < len && !IsLetterLike(content[startPos]))
                startPos++;
            while (startPos < len && IsLetterLike(content[startPos]))
                startPos++;
            return startPos;
        }

        int FindPrevSeparator(int startPos)
        {
            startPos--;
            if (startPos >= Length)
                startPos = Length - 1;
            while (startPos > 0 && !IsLetterLike(content[startPos]))
                startPos--;
            while (startPos >= 0 && IsLetterLike(content[startPos]))
                startPos--;
            return startPos + 1;
        }

        // --- pixel positions and the mouse

        public void GrabPixelPositions()
        {
            if (!hasPixelCursor)
            {
                cursorPixel = PixelOf(cursorIndex);
                selectPixel = PixelOf(selectIndex);
            }
            hasPixelCursor = false;
        }

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectIndex = IndexAt(cursorPosition + scroll);
            int modifiers = TextEditorSlots.CurrentEventModifiers != null ? TextEditorSlots.CurrentEventModifiers() : 0;
            if ((modifiers & kShiftModifier) == 0)
                cursorIndex = selectIndex;
            ClampPos();
            UpdateScrollOffset();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            altCursorIndex = IndexAt(cursorPosition + scroll);
            ClampPos();
            UpdateScrollOffset();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scroll);
            return p < Max && p > Min;
        }

        public void SelectToPosition(Vector2 cursorPosition)
        {
            int h = IndexAt(cursorPosition + scroll);
            int len = Length;
            if (!dragByWords)
            {
                cursorIndex = h;
            }
            else if (dragSnap == 0)
            {
                if (h < dragAnchorIndex)
                {
                    cursorIndex = FindEndOfClassification(h, -1);
                    selectIndex = FindEndOfClassification(dragAnchorIndex, 1);
                }
                else
                {
                    if (h >= len)
                        h = len - 1;
                    cursorIndex = FindEndOfClassification(h, 1);
                    selectIndex = FindEndOfClassification(dragAnchorIndex - 1, -1);
                }
            }
            else if (h < dragAnchorIndex)
            {
                cursorIndex = h < 2 ? 0 : content.LastIndexOf('\n', h - 2) + 1;
                selectIndex = LastNewlineAtOrBefore(dragAnchorIndex);
            }
            else
            {
                if (h < len)
                {
                    int next = content.IndexOf('\n', h + 1);
                    cursorIndex = next == -1 ? len : next + 1;
                }
                else
                {
                    cursorIndex = len;
                }
                selectIndex = dragAnchorIndex < 2 ? 0 : content.LastIndexOf('\n', dragAnchorIndex - 2) + 1;
            }
            UpdateScrollOffset();
        }

        // The last '\n' at or before p, -1 when none. An anchor at the text's
        // end has no character to start from: the search starts at the last one.
        int LastNewlineAtOrBefore(int p)
        {
            if (Length == 0)
                return -1;
            return content.LastIndexOf('\n', Math.Min(p, Length - 1));
        }

        public void BeginWordDrag(bool on)
        {
            dragByWords = on;
            dragAnchorIndex = cursorIndex;
        }

        // 0: a drag selects by words, otherwise by paragraphs.
        public void SetDragSnap(byte mode)
        {
            dragSnap = mode;
        }

        // --- clipboard

        public bool CanPaste() { return Clipboard.Length != 0; }

        public void CopySelection()
        {
            if (selectIndex == cursorIndex || isPassword)
                return;
            Clipboard = selectedText;
        }

        public bool Cut()
        {
            if (isPassword)
                return false;
            CopySelection();
            return DeleteSelection();
        }

        public bool PasteClipboard()
        {
            string pasted = Clipboard;
            if (pasted != "")
            {
                ReplaceSelection(pasted);
                return true;
            }
            return false;
        }

        // --- undo

        public void SaveBackup()
        {
            backupText = content;
            backupCursorIndex = cursorIndex;
            backupSelectIndex = selectIndex;
        }

        public void Undo()
        {
            content = backupText ?? "";
            cursorIndex = backupCursorIndex;
            selectIndex = backupSelectIndex;
            UpdateScrollOffset();
        }

        // --- view

        public void UpdateScrollOffset()
        {
            int cursorPos = cursorIndex;
            cursorPixel = PixelOf(new Rect(0f, 0f, rect.width, rect.height), content, cursorPos);
            int left, right, top, bottom;
            GetPadding(out left, out right, out top, out bottom);
            Rect r = new Rect(rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom);
            float contentWidth = TextEditorSlots.CalcSize != null ? TextEditorSlots.CalcSize(style, content).x : 0f;
            float contentHeight = TextEditorSlots.CalcHeight != null ? TextEditorSlots.CalcHeight(style, content, rect.width) : 0f;

            if (contentWidth < rect.width)
            {
                scroll.x = 0f;
            }
            else
            {
                if (scroll.x + r.width < cursorPixel.x + 1f)
                    scroll.x = cursorPixel.x - r.width;
                if (cursorPixel.x < scroll.x + left)
                    scroll.x = cursorPixel.x - left;
            }

            if (contentHeight < r.height)
            {
                scroll.y = 0f;
            }
            else
            {
                float lineHeight = LineHeight;
                if (scroll.y + r.height + top < cursorPixel.y + lineHeight)
                    scroll.y = cursorPixel.y - r.height - top + lineHeight;
                if (cursorPixel.y < scroll.y + top)
                    scroll.y = cursorPixel.y - top;
            }

            if (scroll.y > 0f && contentHeight - scroll.y < r.height)
                scroll.y = contentHeight - r.height - top - bottom;
            scroll.y = scroll.y < 0f ? 0f : scroll.y;
        }

        public bool UpdateScrollIfNeeded()
        {
            if (heightDirty)
            {
                UpdateScrollOffset();
                heightDirty = false;
            }
            return false;
        }

        public void DrawCursor(string newText)
        {
            string kept = content;
            int cursorPos = cursorIndex;
            string shown = newText ?? "";
            string composition = Input.compositionString ?? "";
            if (composition.Length > 0)
            {
                // Indices outside the shown text are clamped rather than trusted.
                int select = Math.Min(Math.Max(selectIndex, 0), shown.Length);
                int cursor = Math.Min(Math.Max(cursorIndex, 0), select);
                content = shown.Substring(0, cursor) + composition + shown.Substring(select);
                cursorPos += composition.Length;
            }
            else
            {
                content = shown;
            }

            cursorPixel = PixelOf(new Rect(0f, 0f, rect.width, rect.height), content, cursorPos);
            UpdateScrollOffset();

            Vector2 contentOffset = TextEditorSlots.GetContentOffset != null ? TextEditorSlots.GetContentOffset(style) : Vector2.zero;
            if (TextEditorSlots.SetContentOffset != null)
                TextEditorSlots.SetContentOffset(style, contentOffset - scroll);
            if (TextEditorSlots.SetClipOffset != null)
                TextEditorSlots.SetClipOffset(style, scroll);

            Input.compositionCursorPos = cursorPixel + new Vector2(rect.x, rect.y + LineHeight) - scroll;

            if (composition.Length > 0)
            {
                if (TextEditorSlots.DrawWithCompositionSelection != null)
                    TextEditorSlots.DrawWithCompositionSelection(style, rect, content, controlId, cursorIndex, cursorIndex + composition.Length);
            }
            else if (TextEditorSlots.DrawWithTextSelection != null)
            {
                TextEditorSlots.DrawWithTextSelection(style, rect, content, controlId, cursorIndex, selectIndex);
            }
            if (altCursorIndex != -1 && TextEditorSlots.DrawCursorAt != null)
                TextEditorSlots.DrawCursorAt(style, rect, content, controlId, altCursorIndex);

            if (TextEditorSlots.SetContentOffset != null)
                TextEditorSlots.SetContentOffset(style, contentOffset);
            if (TextEditorSlots.SetClipOffset != null)
                TextEditorSlots.SetClipOffset(style, Vector2.zero);
            content = kept;
        }
    }
}
