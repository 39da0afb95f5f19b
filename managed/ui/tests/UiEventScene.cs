// What the UI system's tests share: handler components that log the events
// they receive, a raycaster that reports the objects of given screen regions,
// and a scene of one event system that the tests build and tear down.
using System.Collections.Generic;
using QortaEngine;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    public static class EventLog
    {
        public static readonly List<string> lines = new List<string>();
        public static void Add(Component who, string what) { lines.Add(who.name + " " + what); }
        public static string Joined() { return string.Join(", ", lines.ToArray()); }
    }

    public class PointerLog : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                              IPointerUpHandler, IPointerClickHandler
    {
        public int lastPressCount;
        public void HandlePointerEnter(PointerEventData d) { EventLog.Add(this, "enter"); }
        public void HandlePointerExit(PointerEventData d) { EventLog.Add(this, "exit"); }
        public void HandlePointerDown(PointerEventData d) { EventLog.Add(this, "down"); }
        public void HandlePointerUp(PointerEventData d) { EventLog.Add(this, "up"); }
        public void HandlePointerClick(PointerEventData d) { EventLog.Add(this, "click"); lastPressCount = d.pressCount; }
    }

    public class DragLog : MonoBehaviour, IInitializePotentialDragHandler, IBeginDragHandler, IDragHandler, IEndDragHandler, IDropHandler
    {
        public void HandleInitializePotentialDrag(PointerEventData d) { EventLog.Add(this, "potential drag"); }
        public void HandleBeginDrag(PointerEventData d) { EventLog.Add(this, "begin drag"); }
        public void HandleDrag(PointerEventData d) { EventLog.Add(this, "drag"); }
        public void OnDebug(PointerEventData d) {}
        public void HandleEndDrag(PointerEventData d) { EventLog.Add(this, "end drag"); }
        public void HandleDrop(PointerEventData d) { EventLog.Add(this, "drop"); }
    }

    public class SelectionLog : MonoBehaviour, ISelectHandler, IDeselectHandler, IUpdateSelectedHandler, IMoveHandler,
                                ISubmitHandler, ICancelHandler
    {
        public bool consumeUpdate;
        public System.Action<BaseEventData> onSelect;
        public void HandleSelect(BaseEventData d) { EventLog.Add(this, "select"); if (onSelect != null) onSelect(d); }
        public void HandleDeselect(BaseEventData d) { EventLog.Add(this, "deselect"); }
        public void HandleUpdateSelected(BaseEventData d) { EventLog.Add(this, "update"); if (consumeUpdate) d.Consume(); }
        public void HandleMove(MoveEventData d) { EventLog.Add(this, "move " + d.direction + " " + d.rawMove.x + "," + d.rawMove.y); }
        public void HandleSubmit(BaseEventData d) { EventLog.Add(this, "submit"); }
        public void HandleCancel(BaseEventData d) { EventLog.Add(this, "cancel"); }
    }

    // Reports, for a screen point, the target of every region that holds it, in region order.
    public class RegionRaycaster : RaycasterBase
    {
        public struct Region
        {
            public Rect rect;
            public GameObject target;
        }

        public readonly List<Region> regions = new List<Region>();
        public Camera viewFrom;
        public int sortPriority = int.MinValue;
        public int casts;

        public void Add(float x, float y, float width, float height, GameObject target)
        {
            regions.Add(new Region { rect = new Rect(x, y, width, height), target = target });
        }

        public override Camera viewCamera { get { return viewFrom; } }
        public override int SortPriority { get { return sortPriority; } }

        public override void CastRay(PointerEventData eventData, List<RaycastResult> results)
        {
            ++casts;
            for (int i = 0; i < regions.Count; ++i)
            {
                if (!regions[i].rect.ContainsPoint(eventData.screenPoint))
                    continue;
                RaycastResult hit = new RaycastResult();
                hit.hitObject = regions[i].target;
                hit.raycaster = this;
                hit.hitDistance = 1f;
                hit.hitIndex = results.Count;
                results.Add(hit);
            }
        }
    }

    // One event system with a module and a region raycaster over a 320 x 480 screen.
    public class UiEventScene
    {
        public const int kWidth = 320, kHeight = 480;
        public readonly List<GameObject> made = new List<GameObject>();
        public UIEventSystem system;
        public RegionRaycaster raycaster;
        int oldWidth, oldHeight;
        public double touchTime = 50.0;

        public UiEventScene()
        {
            TestEngine.SetScreenSize(kWidth, kHeight, out oldWidth, out oldHeight);
            TestEngine.ResetTouches();
            EventLog.lines.Clear();
        }

        public T WithModule<T>() where T : InputModuleBase
        {
            GameObject go = Make("Event System");
            system = go.AddComponent<UIEventSystem>();
            T module = go.AddComponent<T>();
            raycaster = go.AddComponent<RegionRaycaster>();
            return module;
        }

        public GameObject Make(string name, GameObject parent = null)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent.transform;
            else
                made.Add(go);
            return go;
        }

        public GameObject MakeTarget(string name, GameObject parent = null)
        {
            GameObject go = Make(name, parent);
            go.AddComponent<PointerLog>();
            return go;
        }

        // A finger step in screen pixels (the view's points are pixels here, y from the bottom).
        public void Touch(int finger, int phase, float x, float y)
        {
            touchTime += 0.02;
            TestEngine.FeedTouch(finger, phase, x, kHeight - y, touchTime, 1);
        }

        public void Frame(double seconds = 0.02) { TestEngine.InputFrame(seconds); }

        public void TearDown()
        {
            foreach (GameObject go in made)
                if (go)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            TestEngine.ResetTouches();
            TestEngine.ForgetFingers();
            TestEngine.SetKeyState(323, false);
            TestEngine.ClearAxes();
            TestEngine.InputFrame();
            EventLog.lines.Clear();
        }
    }
}
