// The component beside an engine camera that turns touches, mouse, keys and
// game pads into UI events for the object under the pointer. Every enabled
// UI camera registers in one list (highest camera depth first); the first live
// one polls input each frame and probes every registered camera in turn.
// This file holds the state, the probe, panel clipping of hits, event delivery
// and the focus; the per-frame pointer and key processing is beside it.
//
// Everything that describes the pointer being processed is static, so a
// handler reading it during an event sees the pointer that caused the event.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

public enum UIHitMode
{
    Scene3D = 0,
    Widgets3D = 1,
    Scene2D = 2,
    Widgets2D = 3,
}

public enum UIInputMode
{
    MouseInput = 0,
    TouchInput = 1,
    PadInput = 2,
}

public enum UIClickPolicy
{
    NoClick = 0,
    AlwaysClick = 1,
    ClickIfStill = 2,
}

public partial class UICamera : MonoBehaviour
{
    public class MouseOrTouch
    {
        public Camera pressCamera;
        public GameObject previousTarget;
        public GameObject target;
        public GameObject pressTarget;
        public GameObject dragSource;
        public Vector2 screenPos;
        public Vector2 prevScreenPos;
        public Vector2 moveDelta;
        public Vector2 accumDelta;
        // A pointer that never clicked has no click a first one could pair
        // with, however soon after the start it comes.
        public float lastClickTime = float.NegativeInfinity;
        public UIClickPolicy clickPolicy = UIClickPolicy.AlwaysClick;
        public bool isNew = true;
        public bool pressActive;
        public bool dragActive;
    }

    public struct DepthEntry
    {
        public int hitDepth;
        public RaycastHit physicsHit;
        public Vector3 worldPoint;
        public GameObject hitObject;
    }

    // The UI event messages: handlers are script methods of these names.
    public const string HoverMessage = "OnUiHover";
    public const string PressMessage = "OnUiPress";
    public const string SelectMessage = "OnUiSelect";
    public const string ClickMessage = "OnUiClick";
    public const string DoubleClickMessage = "OnUiDoubleClick";
    public const string DragBeginMessage = "OnUiDragBegin";
    public const string DragMessage = "OnUiDrag";
    public const string DragEnterMessage = "OnUiDragEnter";
    public const string DragLeaveMessage = "OnUiDragLeave";
    public const string DragFinishMessage = "OnUiDragFinish";
    public const string DropMessage = "OnUiDrop";
    public const string KeyMessage = "OnUiKey";
    public const string ScrollMessage = "OnUiScroll";
    public const string TipMessage = "OnUiTip";
    public const string SubmitMessage = "OnUiSubmit";
    public const string ScreenResizedMessage = "OnUiScreenResized";

    const int kNoPickDepth = int.MaxValue;

    public string wheelAxis = "Mouse ScrollWheel";
    public string upDownAxis = "Vertical";
    public string leftRightAxis = "Horizontal";
    public UIHitMode hitMode = UIHitMode.Widgets3D;
    public int layerFilter = -1;
    public bool showHitDebug;
    public bool acceptMouse = true;
    public bool acceptTouch = true;
    public bool multiTouchOn = true;
    public bool acceptKeys = true;
    public bool acceptGamepad = true;
    public bool holdTipOnMove = true;
    public float tipDelay = 1f;
    public float mouseDragDistance = 4f;
    public float mouseClickDistance = 10f;
    public float touchDragDistance = 40f;
    public float touchClickDistance = 40f;
    public float hitRange = -1f;
    public int confirmKeyA = 13;
    public int confirmKeyB = 330;
    public int backKeyA = 27;
    public int backKeyB = 331;

    public GameObject tipTarget;
    protected Camera engineCamera;
    public float tipDueTime;
    public float nextHoverProbe;

    public static BetterList<UICamera> activeCameras = new BetterList<UICamera>();
    public static Action screenResized;
    public static Action extraInputHook;
    public static bool tipsEnabled = true;
    public static Vector2 lastPointerScreenPos;
    public static Vector3 lastHitWorldPos;
    public static RaycastHit lastPhysicsHit;
    public static UICamera activeDispatcher;
    public static Camera activeEngineCamera;
    public static UIInputMode inputMode = UIInputMode.MouseInput;
    public static int activePointerId = -1;
    public static int activeKeyCode;
    public static MouseOrTouch activePointer;
    public static bool textEntryFocused;
    public static GameObject eventMirror;
    public static GameObject missTarget;
    public static GameObject focusObject;
    public static GameObject pendingFocus;
    public static UIInputMode pendingFocusMode = UIInputMode.PadInput;
    public static MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static GameObject hoverTarget;
    public static MouseOrTouch padPointer = new MouseOrTouch();
    public static float nextAxisRepeat;
    public static Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();
    public static int seenScreenWidth;
    public static int seenScreenHeight;
    public static bool dragNotifying;
    public static GameObject probeResult;
    static DepthEntry scratchEntry;
    static BetterList<DepthEntry> scratchEntries = new BetterList<DepthEntry>();
    static Plane flatPlane = new Plane(new Vector3(0f, 0f, -1f), 0f);
    static bool notifyBusy;
    static BetterList<UICamera>.ElementComparison cameraOrder;
    static BetterList<DepthEntry>.ElementComparison entryOrder;

    // Whether an object is a text entry (the focus then takes the keyboard), and
    // the hit-debug overlay's switch (hover tracing of the debug overlay).
    public static Func<GameObject, bool> isTextEntry = UITextEntry.IsTextEntry;
    public static Action<bool> hitDebugOverlay = on => UiDebugOverlay.TraceHover = on;

    public Camera UICameraCachedCamera()
    {
        if (!engineCamera)
            engineCamera = FindComponentTyped<Camera>();
        return engineCamera;
    }

    public bool IsDispatcher() { return FirstLiveDispatcher() == this; }

    public static UICamera FirstLiveDispatcher()
    {
        for (int i = 0; i < activeCameras.count; ++i)
        {
            UICamera cam = activeCameras.items[i];
            if (cam && cam.enabled && UiTools.GameObjectIsActive(cam.gameObject))
                return cam;
        }
        return null;
    }

    public static Camera DispatcherEngineCamera()
    {
        UICamera dispatcher = FirstLiveDispatcher();
        return dispatcher ? dispatcher.UICameraCachedCamera() : null;
    }

    // Enabled state is not asked.
    public static UICamera UICameraForLayer(int layer)
    {
        int mask = 1 << layer;
        for (int i = 0; i < activeCameras.count; ++i)
        {
            UICamera ui = activeCameras.items[i];
            Camera camera = ui ? ui.UICameraCachedCamera() : null;
            if (camera && (camera.cullingMask & mask) != 0)
                return ui;
        }
        return null;
    }

    public static Ray ActivePointerRay()
    {
        if (activeEngineCamera && activePointer != null)
            return activeEngineCamera.ScreenPointToRay(new Vector3(activePointer.screenPos.x, activePointer.screenPos.y, 0f));
        return new Ray(Vector3.zero, Vector3.zero);
    }

    public static GameObject FocusObject
    {
        get { return focusObject; }
        set { RequestFocus(value, inputMode); }
    }

    public static int PressedPointerCount()
    {
        int count = 0;
        foreach (MouseOrTouch touch in touchPointers.Values)
            if (touch.pressTarget)
                ++count;
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].pressTarget)
                ++count;
        if (padPointer.pressTarget)
            ++count;
        return count;
    }

    public static int DraggingPointerCount()
    {
        int count = 0;
        foreach (MouseOrTouch touch in touchPointers.Values)
            if (touch.dragSource)
                ++count;
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].dragSource)
                ++count;
        if (padPointer.dragSource)
            ++count;
        return count;
    }

    public static MouseOrTouch MousePointer(int button) { return mousePointers[button]; }

    public static MouseOrTouch TouchPointer(int id)
    {
        if (id < 0)
            return mousePointers[-id - 1];
        MouseOrTouch touch;
        if (!touchPointers.TryGetValue(id, out touch))
        {
            touch = new MouseOrTouch();
            touchPointers.Add(id, touch);
        }
        return touch;
    }

    public static void DropTouchPointer(int id) { touchPointers.Remove(id); }

    public static int CompareByCameraDepth(UICamera a, UICamera b)
    {
        float da = a.UICameraCachedCamera() ? a.UICameraCachedCamera().depth : 0f;
        float db = b.UICameraCachedCamera() ? b.UICameraCachedCamera().depth : 0f;
        return da < db ? 1 : da > db ? -1 : 0;
    }

    public static int CompareEntriesByDepth(DepthEntry x, DepthEntry y)
    {
        return y.hitDepth > x.hitDepth ? 1 : y.hitDepth < x.hitDepth ? -1 : 0;
    }

    public static bool QueryAlwaysTrue() { return true; }

    // --- probing

    public static bool ProbeScreenPoint(Vector3 screenPos)
    {
        for (int i = 0; i < activeCameras.count; ++i)
        {
            UICamera cam = activeCameras.items[i];
            if (!cam || !cam.enabled || !UiTools.GameObjectIsActive(cam.gameObject))
                continue;
            Camera engine = cam.UICameraCachedCamera();
            activeEngineCamera = engine;
            if (!engine)
                continue;
            Vector3 viewport = engine.ScreenToViewportPoint(screenPos);
            if (float.IsNaN(viewport.x) || float.IsNaN(viewport.y) || viewport.x < 0f || viewport.x > 1f || viewport.y < 0f || viewport.y > 1f)
                continue;
            Ray ray = engine.ScreenPointToRay(screenPos);
            int mask = engine.cullingMask & cam.layerFilter;
            float range = cam.hitRange > 0f ? cam.hitRange : engine.farClipPlane - engine.nearClipPlane;
            if (cam.ProbeCamera(ray, mask, range))
                return true;
        }
        return false;
    }

    bool ProbeCamera(Ray ray, int mask, float range)
    {
        switch (hitMode)
        {
        case UIHitMode.Scene3D:
            if (!Physics.RaycastRayWithHit(ray, out lastPhysicsHit, range, mask))
                return false;
            lastHitWorldPos = lastPhysicsHit.point;
            probeResult = lastPhysicsHit.collider.gameObject;
            return true;
        case UIHitMode.Widgets3D:
            return ProbeWidgets3D(ray, mask, range);
        case UIHitMode.Scene2D:
        {
            float distance;
            if (!flatPlane.Raycast(ray, out distance))
                return false;
            Vector3 p = ray.PointAtDistance(distance);
            Collider2D hit = Physics2D.OverlapPointAnyDepth(new Vector2(p.x, p.y), mask);
            if (!hit)
                return false;
            lastHitWorldPos = p;
            probeResult = hit.gameObject;
            return true;
        }
        case UIHitMode.Widgets2D:
            return ProbeWidgets2D(ray, mask);
        }
        return false;
    }

    static bool ProbeWidgets3D(Ray ray, int mask, float range)
    {
        RaycastHit[] hits = Physics.RaycastAllAlongRay(ray, range, mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject g = hits[i].collider.gameObject;
                if (!HitCounts(g, hits[i].point))
                    continue;
                scratchEntry.hitDepth = ProbeDepth(g);
                if (scratchEntry.hitDepth == kNoPickDepth)
                    continue;
                scratchEntry.physicsHit = hits[i];
                scratchEntry.worldPoint = hits[i].point;
                scratchEntry.hitObject = g;
                scratchEntries.Add(scratchEntry);
            }
            return TakeDeepestEntry(true);
        }
        if (hits.Length == 1)
        {
            GameObject g = hits[0].collider.gameObject;
            if (!HitCounts(g, hits[0].point) || !PassesPanelClip(hits[0].point, g))
                return false;
            lastPhysicsHit = hits[0];
            lastHitWorldPos = hits[0].point;
            probeResult = g;
            return true;
        }
        return false;
    }

    static bool ProbeWidgets2D(Ray ray, int mask)
    {
        float distance;
        if (!flatPlane.Raycast(ray, out distance))
            return false;
        lastHitWorldPos = ray.PointAtDistance(distance);
        Collider2D[] hits = Physics2D.OverlapPointAllAnyDepth(new Vector2(lastHitWorldPos.x, lastHitWorldPos.y), mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject g = hits[i].gameObject;
                if (!HitCounts(g, lastHitWorldPos))
                    continue;
                scratchEntry.hitDepth = ProbeDepth(g);
                if (scratchEntry.hitDepth == kNoPickDepth)
                    continue;
                scratchEntry.worldPoint = lastHitWorldPos;
                scratchEntry.hitObject = g;
                scratchEntries.Add(scratchEntry);
            }
            return TakeDeepestEntry(false);
        }
        if (hits.Length == 1)
        {
            GameObject g = hits[0].gameObject;
            if (!HitCounts(g, lastHitWorldPos) || !PassesPanelClip(lastHitWorldPos, g))
                return false;
            probeResult = g;
            return true;
        }
        return false;
    }

    // The first entry in pick-depth order (equal depths keep the physics
    // order) that its panels do not clip away.
    static bool TakeDeepestEntry(bool physics)
    {
        if (entryOrder == null)
            entryOrder = CompareEntriesByDepth;
        scratchEntries.Sort(entryOrder);
        for (int i = 0; i < scratchEntries.count; ++i)
        {
            DepthEntry entry = scratchEntries.items[i];
            if (!EntryPassesPanelClip(entry))
                continue;
            if (physics)
                lastPhysicsHit = entry.physicsHit;
            probeResult = entry.hitObject;
            lastHitWorldPos = entry.worldPoint;
            ClearEntries();
            return true;
        }
        ClearEntries();
        return false;
    }

    static void ClearEntries()
    {
        // The hit records hold colliders: clear them so they are not kept.
        for (int i = 0; i < scratchEntries.count; ++i)
            scratchEntries.items[i] = new DepthEntry();
        scratchEntries.Clear();
    }

    // A widget counts when it is visible and its filter takes the point; an
    // object without one, when the rect above it is not faded out.
    // The tools give an object without any widget depth 0, which would put a
    // bare collider in front of every widget of negative depth; among several
    // hits it has no depth at all and is never chosen (alone it still wins).
    static int ProbeDepth(GameObject g)
    {
        int depth = UiTools.PickDepth(g);
        if (depth == 0 && !g.FindComponentInChildren<UIWidget>())
            return kNoPickDepth;
        return depth;
    }

    static bool HitCounts(GameObject g, Vector3 point)
    {
        UIWidget widget = g.GetComponent<UIWidget>();
        if (widget)
        {
            if (!widget.IsVisible())
                return false;
            if (widget.hitFilter != null && !widget.hitFilter(point))
                return false;
            return true;
        }
        AnchoredRect rect = UiTools.ComponentUpward<AnchoredRect>(g);
        return !rect || rect.CombinedAlphaFor(Time.frameCount) >= 0.001f;
    }

    public static bool PassesPanelClip(Vector3 worldPoint, GameObject go)
    {
        for (UIPanel panel = UiTools.ComponentUpward<UIPanel>(go); panel; panel = panel.enclosingPanel)
            if (!panel.PointInView(worldPoint))
                return false;
        return true;
    }

    public static bool EntryPassesPanelClip(DepthEntry entry) { return PassesPanelClip(entry.worldPoint, entry.hitObject); }

    // --- delivery

    public static void SendUiEvent(GameObject go, string messageName, object argument)
    {
        if (notifyBusy)
            return;
        notifyBusy = true;
        try
        {
            if (UiTools.GameObjectIsActive(go))
            {
                go.SendMessage(messageName, argument, SendMessageOptions.NoReceiverRequired);
                if (eventMirror && eventMirror != go)
                    eventMirror.SendMessage(messageName, argument, SendMessageOptions.NoReceiverRequired);
            }
        }
        finally
        {
            notifyBusy = false;
        }
    }

    // --- focus

    public static void RequestFocus(GameObject go, UIInputMode mode)
    {
        if (pendingFocus)
        {
            pendingFocus = go;
            return;
        }
        if (focusObject == go)
            return;
        pendingFocus = go;
        pendingFocusMode = mode;
        if (activeCameras.count == 0)
            return;
        UICamera cam = go ? UICameraForLayer(go.layer) : activeCameras.items[0];
        if (cam)
            cam.RunCoroutine(cam.ApplyPendingFocus());
    }

    IEnumerator ApplyPendingFocus()
    {
        yield return new WaitForEndOfFrame();
        SendUiEvent(focusObject, SelectMessage, false);
        focusObject = pendingFocus;
        pendingFocus = null;
        if (focusObject)
        {
            activeDispatcher = this;
            activeEngineCamera = engineCamera;
            inputMode = pendingFocusMode;
            textEntryFocused = isTextEntry != null && isTextEntry(focusObject);
            SendUiEvent(focusObject, SelectMessage, true);
            activeDispatcher = null;
        }
        else
        {
            textEntryFocused = false;
        }
    }

    public static bool IsPointedOrFocused(GameObject go)
    {
        if (inputMode == UIInputMode.MouseInput)
            return go == probeResult;
        if (inputMode == UIInputMode.PadInput)
            return go == focusObject;
        return false;
    }

    public static bool IsHeldDown(GameObject go)
    {
        for (int i = 0; i < mousePointers.Length; ++i)
            if (mousePointers[i].pressTarget == go)
                return true;
        foreach (MouseOrTouch touch in touchPointers.Values)
            if (touch.pressTarget == go)
                return true;
        return false;
    }

    // --- engine messages

    protected void Awake()
    {
        seenScreenWidth = Screen.width;
        seenScreenHeight = Screen.height;
        int platform = Application.platform;
        if (platform == 8 || platform == 11 || platform == 21 || platform == 22)
        {
            acceptMouse = false;
            acceptTouch = true;
            if (platform == 8)
            {
                acceptKeys = false;
                acceptGamepad = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            acceptMouse = false;
            acceptTouch = false;
            acceptKeys = false;
            acceptGamepad = true;
        }
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        mousePointers[0].screenPos = position;
        for (int i = 1; i < 3; ++i)
        {
            mousePointers[i].screenPos = position;
            mousePointers[i].prevScreenPos = position;
        }
        lastPointerScreenPos = position;
    }

    protected void OnEnable()
    {
        activeCameras.Add(this);
        if (cameraOrder == null)
            cameraOrder = CompareByCameraDepth;
        activeCameras.Sort(cameraOrder);
    }

    protected void OnDisable() { activeCameras.Remove(this); }

    protected void Start()
    {
        Camera engine = UICameraCachedCamera();
        if (engine)
        {
            if (hitMode != UIHitMode.Scene3D && engine.transparencySortMode != TransparentSortOrder.Orthographic)
                engine.transparencySortMode = TransparentSortOrder.Orthographic;
            if (Application.isPlaying)
                engine.eventMask = 0;
        }
        if (IsDispatcher() && hitDebugOverlay != null)
            hitDebugOverlay(showHitDebug);
    }

    protected void LateUpdate()
    {
        if (!IsDispatcher())
            return;
        int w = Screen.width, h = Screen.height;
        if (w == seenScreenWidth && h == seenScreenHeight)
            return;
        seenScreenWidth = w;
        seenScreenHeight = h;
        UIScreenRoot.BroadcastToUI(ScreenResizedMessage);
        if (screenResized != null)
            screenResized();
    }

    // A pause (the application leaving the foreground) ends every held
    // pointer without a click, so nothing stays pressed on return.
    protected void OnApplicationPause(bool paused)
    {
        if (paused && IsDispatcher())
            ReleaseAllPointers();
    }
}
