// Animates the sprite widget on the same game object by switching its sprite,
// at a fixed rate, through the atlas sprites whose names share a prefix, in
// name order. It runs on real time, so it keeps playing in paused menus.
using System;
using QortaEngine;

public class UISpriteFlipbook : MonoBehaviour
{
    [SerializeField] string mFramePrefix = "";
    [SerializeField] UISpriteWidget targetSprite;
    [System.NonSerialized] BetterList<string> frameNames = new BetterList<string>();
    [SerializeField] int mFrameRate = 30;
    [SerializeField] bool mRepeat = true;
    public bool fitAfterChange = true;
    [System.NonSerialized] float elapsed;
    [System.NonSerialized] int frameIndex;
    [System.NonSerialized] bool running = true;

    public int FrameCount { get { return frameNames.count; } }

    public int frameRate
    {
        get { return mFrameRate; }
        set { mFrameRate = value; }
    }

    public string framePrefix
    {
        get { return mFramePrefix; }
        set
        {
            if (string.Equals(mFramePrefix, value, StringComparison.Ordinal))
                return;
            mFramePrefix = value;
            CollectFrames();
        }
    }

    public bool repeat
    {
        get { return mRepeat; }
        set { mRepeat = value; }
    }

    public bool IsRunning { get { return running; } }

    // The index of the frame shown, in name order.
    public int currentFrame { get { return frameIndex; } }

    public virtual void Update()
    {
        if (!running || frameNames.count < 2 || !Application.isPlaying || mFrameRate <= 0)
            return;
        elapsed += UiRealTime.Delta();
        float rate = 1f / mFrameRate;
        if (rate >= elapsed)
            return;
        // One frame per update at most; the remainder carries over.
        elapsed = rate > 0f ? elapsed - rate : 0f;
        if (++frameIndex >= frameNames.count)
        {
            frameIndex = 0;
            running = mRepeat;
        }
        if (running)
            Show(frameNames[frameIndex]);
    }

    public virtual void Start()
    {
        CollectFrames();
    }

    public void CollectFrames()
    {
        if (targetSprite == null)
            targetSprite = FindComponentTyped<UISpriteWidget>();
        frameNames.Clear();
        if (targetSprite != null && targetSprite.atlas != null)
        {
            bool all = string.IsNullOrEmpty(mFramePrefix);
            foreach (UISpriteData s in targetSprite.atlas.spriteList)
                if (all || s.name.StartsWith(mFramePrefix, StringComparison.Ordinal))
                    frameNames.Add(s.name);
        }
        frameNames.Sort((a, b) => string.Compare(a, b));
    }

    public void Restart()
    {
        running = true;
        frameIndex = 0;
        if (targetSprite != null && frameNames.count > 0)
            Show(frameNames[0]);
    }

    void Show(string name)
    {
        targetSprite.spriteName = name;
        if (fitAfterChange)
            targetSprite.SnapToPixels();
    }
}
