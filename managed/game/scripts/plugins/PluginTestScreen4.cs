// Plug-in test screen 4: the store.
using QortaEngine;

public class PluginTestScreen4 : PluginTestScreen
{
    static PluginInterfaceSession s_Store;

    static readonly Rect[] Rects = Column(15f, 450f, 100f, 100f, 250f, 400f);

    public PluginTestScreen4() { captions = new[] { "Buy the test product", "Restore purchases", "Can purchase?" }; }

    protected override string Title { get { return PluginTestTexts.Screen4Title; } }
    protected override float TitleHeight { get { return 35f; } }
    protected override Rect[] ButtonRects { get { return Rects; } }

    protected override bool Reach(int button)
    {
        if (s_Store == null)
            return false;
        s_Store.Begin(captions[button]);
        return true;
    }
    protected override string UnreachableText { get { return PluginTestTexts.StoreUnreachable; } }
}
