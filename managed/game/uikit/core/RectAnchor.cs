// One edge anchor of a kit rectangle: the transform the edge follows, a
// fraction between two sides of that target and a whole-unit offset from
// there. The owning rect fills the cached rect and camera of the target.
// Stored with its rect: the target, fraction and offset; the looked-up rect
// and camera are found again when the loaded rect resolves its anchors.
using System;
using QortaEngine;

[Serializable]
public class RectAnchor
{
    public Transform followed;
    [NonSerialized] public AnchoredRect followedRect;
    [NonSerialized] public Camera followedCamera;
    public float fraction;
    public int pixels;

    public RectAnchor() { }

    public RectAnchor(float fraction) { this.fraction = fraction; }

    public void Assign(float fraction, float offset)
    {
        this.fraction = fraction;
        pixels = Mathf.FloorToInt(offset + 0.5f);
    }

    public void Assign(Transform followed, float fraction, float offset)
    {
        this.followed = followed;
        Assign(fraction, offset);
    }

    public void AssignNearest(float offsetLeft, float offsetCentre, float offsetRight)
    {
        AssignNearest(0f, 0.5f, 1f, offsetLeft, offsetCentre, offsetRight);
    }

    // Ties go to the later candidate, so equal left and right offsets pick
    // the right side.
    public void AssignNearest(float f0, float f1, float f2, float o0, float o1, float o2)
    {
        float a0 = Mathf.Abs(o0), a1 = Mathf.Abs(o1), a2 = Mathf.Abs(o2);
        if (a0 < a1 && a0 < a2)
            Assign(f0, o0);
        else if (a1 < a0 && a1 < a2)
            Assign(f1, o1);
        else
            Assign(f2, o2);
    }

    // The offsets that make the anchor reproduce a wanted edge in the
    // parent's space. The target is seen as the owner's anchor pass sees it:
    // between two of its sides when it has them (a rect, or a camera's view),
    // otherwise through the same camera mapping of its position, so a capture
    // followed by that pass gives the wanted edge back.
    public void CaptureHorizontal(AnchoredRect owner, Transform parent, float localX)
    {
        Vector3[] sides = TargetSides(parent);
        float position = sides != null ? Mathf.Lerp(sides[0].x, sides[2].x, fraction)
                                       : owner.AnchorTargetLocalPosition(this, parent).x;
        pixels = Mathf.FloorToInt(localX - position + 0.5f);
    }

    public void CaptureVertical(AnchoredRect owner, Transform parent, float localY)
    {
        Vector3[] sides = TargetSides(parent);
        float position = sides != null ? Mathf.Lerp(sides[3].y, sides[1].y, fraction)
                                       : owner.AnchorTargetLocalPosition(this, parent).y;
        pixels = Mathf.FloorToInt(localY - position + 0.5f);
    }

    // Left, top, right, bottom; null for a free edge or a plain transform.
    public Vector3[] TargetSides(Transform relativeTo)
    {
        if (!followed)
            return null;
        if (followedRect)
            return followedRect.SidesInSpace(relativeTo);
        Camera camera = followed.FindComponentTyped<Camera>();
        return camera ? UiTools.CameraSides(camera, relativeTo) : null;
    }
}
