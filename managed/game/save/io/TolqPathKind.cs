// What an identifier names.
public enum TolqPathKind
{
    File = 0,
    Folder = 1,
    Url = 2
}
