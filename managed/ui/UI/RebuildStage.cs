// The stages of one frame's element rebuilds: three layout stages, then two
// graphic stages.
namespace QortaEngine.UI
{
    public enum RebuildStage
    {
        PrelayoutStage = 0,
        LayoutStage = 1,
        PostLayoutStage = 2,
        PreRenderStage = 3,
        LatePreRenderStage = 4
    }
}
