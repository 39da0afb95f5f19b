// Entry point of legacy reads: the caller's settings stay as they were.
public static class BrenwickOldSave
{
    public static T Load<T>(string identifier, BrenwickOldSettings settings)
    {
        return BrenwickOldLoad.Load<T>(settings.Clone(identifier));
    }
}
