// What a layout hint changes on the item or group it is given to.
namespace QortaEngine
{
    public enum GUILayoutHintKind
    {
        ExactWidth = 0,
        ExactHeight = 1,
        LeastWidth = 2,
        MostWidth = 3,
        LeastHeight = 4,
        MostHeight = 5,
        GrowWidth = 6,
        GrowHeight = 7,
        ItemSpacing = 13,
    }
}
