// The operations of the text editor, as its key table and callers name them.
// Values 8, 9, 24 and 25 have no operation.
namespace QortaEngine
{
    public enum TextEditOp
    {
        MoveLeft = 0, MoveRight, MoveUp, MoveDown, MoveLineStart, MoveLineEnd, MoveTextStart, MoveTextEnd,
        MoveGraphicalLineStart = 10, MoveGraphicalLineEnd, MoveWordStartBack, MoveWordEndForward, MoveParagraphForward,
        MoveParagraphBackward, MoveWordForward, MoveWordBack, SelectLeft, SelectRight, SelectUp, SelectDown,
        SelectTextStart, SelectTextEnd,
        ExpandSelectionToLineStart = 26, ExpandSelectionToLineEnd, SelectToLineStart, SelectToLineEnd,
        SelectWordStartBack, SelectWordEndForward, SelectWordBack, SelectWordForward, SelectParagraphBackward,
        SelectParagraphForward, Delete, Backspace, DeleteWordBack, DeleteWordForward, DeleteLineBack, Cut, Copy,
        Paste, SelectAll, SelectNone,
    }
}
