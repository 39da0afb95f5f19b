// Placeholder until the cross-promotion panel lands.
public enum PromoPanelState
{
    Hidden = 0,
    Collapsed = 1,
    Expanded = 2,
    Closing = 3,
    Opening = 4,
}
