// Plays a sequence of engine sprites on an engine sprite renderer or an
// engine-sprite widget on the same object; a negative rate plays backwards.
// A late frame advances one step only: lost time is not caught up.
using QortaEngine;

public class UIEngineSpriteFlipbook : MonoBehaviour
{
    public Sprite[] frameSprites;
    [System.NonSerialized] SpriteRenderer targetRenderer;
    [System.NonSerialized] UIEngineSpriteWidget targetWidget;
    public int framesPerSecond = 20;
    public bool useRealTime = true;
    [System.NonSerialized] int frameIndex;
    [System.NonSerialized] float nextFrameTime;

    public int currentFrame { get { return frameIndex; } }

    float Now() { return useRealTime ? UiRealTime.Now() : Time.time; }

    public virtual void Start()
    {
        targetRenderer = FindComponentTyped<SpriteRenderer>();
        targetWidget = FindComponentTyped<UIEngineSpriteWidget>();
        if (framesPerSecond > 0)
            nextFrameTime = Now() + 1f / framesPerSecond;
    }

    public virtual void Update()
    {
        if (framesPerSecond == 0 || frameSprites == null || frameSprites.Length == 0)
            return;
        float now = Now();
        if (nextFrameTime >= now)
            return;
        nextFrameTime = now;
        frameIndex = UiMath.WrapIndex(framesPerSecond < 0 ? frameIndex - 1 : frameIndex + 1, frameSprites.Length);
        nextFrameTime = now + Mathf.Abs(1f / framesPerSecond);
        if (targetRenderer != null)
            targetRenderer.sprite = frameSprites[frameIndex];
        else if (targetWidget != null)
            targetWidget.pendingSprite = frameSprites[frameIndex];
    }
}
