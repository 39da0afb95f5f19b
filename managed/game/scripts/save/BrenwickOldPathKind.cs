// What an identifier of the older save format names.
public enum BrenwickOldPathKind
{
    File = 0,
    Folder = 1,
    Url = 2
}
