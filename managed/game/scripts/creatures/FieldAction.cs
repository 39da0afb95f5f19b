// What a field action button does when tapped.
public enum FieldAction
{
    ClearField = 0,
    ResetProgress = 1,
}
