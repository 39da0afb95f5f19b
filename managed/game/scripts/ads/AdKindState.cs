// The timers and request flags of one ad kind in the ad controller.
using System;

[Serializable]
public class AdKindState
{
    public float fetchInterval = 180f;
    public float fetchDelay;
    public float fetchTimeout = 60f;
    public bool autoFetch;
    public float nextFetchTime;
    public bool timeoutEnabled;
    public float fetchDeadline;
    public bool onScreen;
    public bool showRequested;
    public bool fetchPending;
    public bool showWhenReady;
}
