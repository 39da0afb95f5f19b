// What FontUpdateTracker needs of a text label: the font it draws with and
// the notice that the font's texture was rebuilt.
namespace QortaEngine.UI
{
    public interface IFontTrackedLabel
    {
        Font font { get; }
        void FontTextureChanged();
    }
}
