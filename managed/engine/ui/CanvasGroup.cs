// Fades, disables or lets pointer hits through a whole UI subtree.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class CanvasGroup : Behaviour, IScreenPointRaycastFilter
    {
        public extern float alpha
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool interactable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool blocksRaycasts
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool ignoreParentGroups
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Whatever the point and camera: the group blocks hits or it does not.
        public bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera) { return blocksRaycasts; }
    }
}
