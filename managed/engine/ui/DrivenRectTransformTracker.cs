// What layout code records of the rectangle properties it drives: nothing is
// kept here, so both members return at once.
namespace QortaEngine
{
    public struct DrivenRectTransformTracker
    {
        public void RecordDrivenProperties(Object driver, RectTransform rectTransform, int drivenProperties) {}
        public void ReleaseAll() {}
    }
}
