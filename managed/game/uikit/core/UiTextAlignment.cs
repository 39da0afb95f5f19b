// How printed lines sit in the text box. Auto leaves lines where Left does;
// the label resolves it from its pivot before storing it.
public enum UiTextAlignment
{
    Auto = 0,
    Left = 1,
    Centre = 2,
    Right = 3,
    Justify = 4,
}
