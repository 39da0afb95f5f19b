// The managed side of the UI events benchmark: 200 elements over a hierarchy
// of depths 0 to 4, queued for layout and graphics and rebuilt through the
// registry's will-render run, against the same elements' rebuilds called
// directly in depth order. The marks that queue the elements are not part of
// the run.
using System;
using System.Collections.Generic;
using QortaEngine;
using QortaEngine.UI;

namespace UiEventsBench
{
    public class CountingElement : ICanvasElement
    {
        readonly Transform m_Transform;
        public int work;

        public CountingElement(Transform transform) { m_Transform = transform; }

        public void RebuildForStage(RebuildStage stage) { work += (int)stage + 1; }
        public Transform transform { get { return m_Transform; } }
        public bool IsElementDestroyed() { return false; }
    }

    public static class Fixture
    {
        static CountingElement[] s_Elements;
        static CountingElement[] s_ByDepth;
        static int[] s_Depths;
        static long s_HeapMark;

        public static int Prepare(int count)
        {
            s_Elements = new CountingElement[count];
            Transform[] parents = new Transform[5];
            for (int i = 0; i < count; ++i)
            {
                int depth = (i * 7) % 5;
                GameObject go = new GameObject("Element");
                if (depth > 0)
                    go.transform.parent = parents[depth - 1];
                if (parents[depth] == null)
                    parents[depth] = go.transform;
                s_Elements[i] = new CountingElement(go.transform);
            }
            // Elements whose parents came later in the list sit at their real depth.
            s_ByDepth = (CountingElement[])s_Elements.Clone();
            s_Depths = new int[count];
            return 1;
        }

        // Every element marked for both kinds, as their changes during a frame do.
        public static int QueueAll(int unused)
        {
            for (int i = 0; i < s_Elements.Length; ++i)
            {
                CanvasRebuildRegistry.QueueLayoutRebuild(s_Elements[i]);
                CanvasRebuildRegistry.QueueGraphicRebuild(s_Elements[i]);
            }
            return 1;
        }

        // The registry's will-render run over what is queued.
        public static int RunRegistry(int unused)
        {
            Canvas.RefreshCanvasesNow();
            return 1;
        }

        // Frames of the registry: the marks, then the run.
        public static int RegistryFrames(int frames)
        {
            for (int frame = 0; frame < frames; ++frame)
            {
                QueueAll(0);
                RunRegistry(0);
            }
            return 1;
        }

        // The same stages called directly, in the depth order found each frame.
        public static int DirectFrames(int frames)
        {
            for (int frame = 0; frame < frames; ++frame)
            {
                for (int i = 0; i < s_Elements.Length; ++i)
                {
                    s_ByDepth[i] = s_Elements[i];
                    s_Depths[i] = CanvasRebuildRegistry.ParentCount(s_Elements[i].transform);
                }
                Array.Sort(s_Depths, s_ByDepth);
                for (int stage = 0; stage <= (int)RebuildStage.LatePreRenderStage; ++stage)
                    for (int i = 0; i < s_ByDepth.Length; ++i)
                        s_ByDepth[i].RebuildForStage((RebuildStage)stage);
            }
            return 1;
        }

        public static int Work(int unused)
        {
            int sum = 0;
            foreach (CountingElement element in s_Elements)
                sum += element.work;
            return sum;
        }

        public static int MarkHeap(int unused)
        {
            s_HeapMark = GC.GetTotalMemory(true);
            return 1;
        }

        public static int BytesSinceMark(int frames)
        {
            return (int)((GC.GetTotalMemory(false) - s_HeapMark) / Math.Max(frames, 1));
        }
    }
}

namespace UiEventsBench
{
    using QortaEngine.EventSystems;

    // Counts the events it receives; enter, exit and the drag family.
    public class Target : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IInitializePotentialDragHandler,
                          IBeginDragHandler, IDragHandler, IEndDragHandler
    {
        public static int events;
        public void HandlePointerEnter(PointerEventData d) { ++events; }
        public void HandlePointerExit(PointerEventData d) { ++events; }
        public void HandleInitializePotentialDrag(PointerEventData d) { ++events; }
        public void HandleBeginDrag(PointerEventData d) { ++events; }
        public void HandleDrag(PointerEventData d) { ++events; }
        public void HandleEndDrag(PointerEventData d) { ++events; }
    }

    // A grid of 200 objects two cells wide over a 320 x 480 screen: each
    // point hits two of them.
    public class GridRaycaster : RaycasterBase
    {
        public GameObject[] targets;
        const int kColumns = 10, kRows = 20;
        const float kCell = 32f, kRow = 24f;

        public override Camera viewCamera { get { return null; } }

        public override void CastRay(PointerEventData eventData, List<RaycastResult> results)
        {
            Vector2 p = eventData.screenPoint;
            int column = Mathf.ClampInt((int)(p.x / kCell), 0, kColumns - 1);
            int row = Mathf.ClampInt((int)(p.y / kRow), 0, kRows - 1);
            Add(row * kColumns + column, results, 1f);
            Add(row * kColumns + (column + kColumns - 1) % kColumns, results, 2f);
        }

        void Add(int index, List<RaycastResult> results, float distance)
        {
            RaycastResult hit = new RaycastResult();
            hit.hitObject = targets[index];
            hit.raycaster = this;
            hit.hitDistance = distance;
            hit.hitIndex = results.Count;
            results.Add(hit);
        }
    }

    public static class TouchFixture
    {
        static TouchScreenInputModule s_Module;
        static GridRaycaster s_Raycaster;
        static readonly List<RaycastResult> s_Hits = new List<RaycastResult>();
        static readonly List<Component> s_Components = new List<Component>();
        static readonly GameObject[] s_Hover = new GameObject[5];
        static readonly PointerEventData[] s_Records = new PointerEventData[5];
        static readonly Comparison<RaycastResult> s_Order = UIEventSystem.CompareResults;

        public static int Prepare(int count)
        {
            GameObject system = new GameObject("Event System");
            system.AddComponent<UIEventSystem>();
            s_Module = system.AddComponent<TouchScreenInputModule>();
            s_Raycaster = system.AddComponent<GridRaycaster>();
            s_Raycaster.targets = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                s_Raycaster.targets[i] = new GameObject("Target");
                s_Raycaster.targets[i].AddComponent<Target>();
            }
            for (int i = 0; i < s_Records.Length; ++i)
                s_Records[i] = new PointerEventData(system.GetComponent<UIEventSystem>());
            return s_Module.system != null && RaycasterRegistry.all.Count == 1 ? 1 : 0;
        }

        // The module's frame over the touches the table holds.
        public static int ModuleFrame(int unused)
        {
            s_Module.ProcessFrame();
            return Target.events;
        }

        // The same raycasts, sort and handler calls written out: each finger's
        // first hit, exit and enter when it changed, drag on what it moves over.
        public static int DirectFrame(int unused)
        {
            int touches = Input.touchCount;
            for (int i = 0; i < touches && i < s_Records.Length; ++i)
            {
                Touch touch = Input.GetTouch(i);
                PointerEventData record = s_Records[i];
                record.screenPoint = touch.screenPosition;
                s_Hits.Clear();
                s_Raycaster.CastRay(record, s_Hits);
                s_Hits.Sort(s_Order);
                GameObject over = s_Hits.Count > 0 ? s_Hits[0].hitObject : null;
                if (over != s_Hover[i])
                {
                    CallHandlers(s_Hover[i], record, 0);
                    CallHandlers(over, record, 1);
                    s_Hover[i] = over;
                }
                CallHandlers(over, record, 2);
            }
            return Target.events;
        }

        static void CallHandlers(GameObject target, PointerEventData record, int kind)
        {
            if (target == null)
                return;
            target.GetComponents(typeof(Component), s_Components);
            for (int i = 0; i < s_Components.Count; ++i)
            {
                if (kind == 0)
                {
                    IPointerExitHandler exit = s_Components[i] as IPointerExitHandler;
                    if (exit != null)
                        exit.HandlePointerExit(record);
                }
                else if (kind == 1)
                {
                    IPointerEnterHandler enter = s_Components[i] as IPointerEnterHandler;
                    if (enter != null)
                        enter.HandlePointerEnter(record);
                }
                else
                {
                    IDragHandler drag = s_Components[i] as IDragHandler;
                    if (drag != null)
                        drag.HandleDrag(record);
                }
            }
            s_Components.Clear();
        }
    }
}
