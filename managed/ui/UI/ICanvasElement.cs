// What a UI element offers the canvas rebuild registry: its work for one
// stage, its transform (depth and log context) and whether it is gone.
namespace QortaEngine.UI
{
    public interface ICanvasElement
    {
        void RebuildForStage(RebuildStage stage);
        Transform transform { get; }
        bool IsElementDestroyed();
    }
}
