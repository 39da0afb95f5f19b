// UI elements queue themselves here when something changed; once a frame,
// just before the canvases render, the registry runs the layout stages over
// the layout queue (parents first) and then the graphic stages over the
// graphic queue. A failing element is logged and the others go on.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine.UI
{
    public class CanvasRebuildRegistry
    {
        readonly IndexedList<ICanvasElement> m_LayoutQueue = new IndexedList<ICanvasElement>();
        readonly IndexedList<ICanvasElement> m_GraphicQueue = new IndexedList<ICanvasElement>();
        bool m_RunningLayout;
        bool m_RunningGraphics;

        static CanvasRebuildRegistry s_Instance;
        // Depth keys of the layout queue, reused from frame to frame.
        int[] m_DepthKeys = new int[0];
        ICanvasElement[] m_DepthOrder = new ICanvasElement[0];

        // Each queued transform's depth, kept with its change count: the
        // engine moves a transform's count on whenever it or any transform
        // above it gets a new parent (and on every pose change), so an equal
        // count means the same parent chain and the walk up, one engine call
        // a level, is not made again.
        struct KnownDepth
        {
            public int changeCount;
            public int depth;
        }
        readonly Dictionary<Transform, KnownDepth> m_KnownDepths = new Dictionary<Transform, KnownDepth>(ReferenceComparer<Transform>.instance);

        protected CanvasRebuildRegistry()
        {
            Canvas.canvasesWillRender += PerformRebuilds;
        }

        public static CanvasRebuildRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasRebuildRegistry();
                return s_Instance;
            }
        }

        // A missing element has nothing to rebuild and no place in the queues' maps.
        public static void QueueLayoutRebuild(ICanvasElement element)
        {
            if (element != null)
                instance.m_LayoutQueue.AddIfAbsent(element);
        }

        // Graphic work queued while the graphic stages run would never be drawn this frame.
        public static void QueueGraphicRebuild(ICanvasElement element)
        {
            CanvasRebuildRegistry registry = instance;
            if (element == null)
                return;
            if (registry.m_RunningGraphics)
            {
                Debug.LogLevel2(string.Format("{0} asked for a graphic rebuild while the graphic rebuilds run; it was not queued.", element));
                return;
            }
            registry.m_GraphicQueue.AddIfAbsent(element);
        }

        public static void CancelRebuild(ICanvasElement element)
        {
            CanvasRebuildRegistry registry = instance;
            if (element == null)
                return;
            if (registry.m_RunningLayout)
                LogRefusedRemoval(element);
            else
                registry.m_LayoutQueue.Remove(element);
            if (registry.m_RunningGraphics)
                LogRefusedRemoval(element);
            else
                registry.m_GraphicQueue.Remove(element);
        }

        static void LogRefusedRemoval(ICanvasElement element)
        {
            Debug.LogLevel2(string.Format("{0} cannot leave the rebuild queue while its rebuilds run.", element));
        }

        public static bool IsRebuildingLayout() { return instance.m_RunningLayout; }
        public static bool IsRebuildingGraphics() { return instance.m_RunningGraphics; }

        public static int CompareDepth(ICanvasElement a, ICanvasElement b)
        {
            return ParentCount(a.transform) - ParentCount(b.transform);
        }

        public static int ParentCount(Transform transform)
        {
            if (transform == null)
                return 0;
            int count = 0;
            for (Transform parent = transform.parent; parent != null; parent = parent.parent)
                ++count;
            return count;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool IsUsable(ICanvasElement element)
        {
            if (element == null)
                return false;
            Object engineObject = element as Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject != null;
            return true;
        }

        // RemoveAll(IsGone) written out: no delegate call for every element of
        // every frame. A removal moves the last element into place i.
        static void PurgeGone(IndexedList<ICanvasElement> queue)
        {
            List<ICanvasElement> items = queue.items;
            int i = 0;
            while (i < items.Count)
            {
                ICanvasElement element = items[i];
                if (element == null || element.IsElementDestroyed())
                    queue.RemoveAt(i);
                else
                    ++i;
            }
        }

        // Elements queued for layout during the layout stages join the walk
        // that is running; graphic work that layout queues runs this frame.
        // A run asked for from inside a run (an element's rebuild reaching
        // the will-render event) is refused: it would walk the queues the
        // running stages hold.
        void PerformRebuilds()
        {
            if (m_RunningLayout || m_RunningGraphics)
            {
                Debug.LogLevel2("The canvas rebuilds were asked to run from inside a rebuild; the nested run was refused.");
                return;
            }
            PurgeGone(m_LayoutQueue);
            PurgeGone(m_GraphicQueue);

            // An element's transform or depth may throw; the flags must not stay set.
            try
            {
                m_RunningLayout = true;
                SortLayoutQueueByDepth();
                for (int stage = (int)RebuildStage.PrelayoutStage; stage <= (int)RebuildStage.PostLayoutStage; ++stage)
                    RunStage(m_LayoutQueue, (RebuildStage)stage);
                m_LayoutQueue.Clear();
                m_RunningLayout = false;

                m_RunningGraphics = true;
                for (int stage = (int)RebuildStage.PreRenderStage; stage <= (int)RebuildStage.LatePreRenderStage; ++stage)
                    RunStage(m_GraphicQueue, (RebuildStage)stage);
                m_GraphicQueue.Clear();
            }
            finally
            {
                m_RunningLayout = false;
                m_RunningGraphics = false;
            }
        }

        // The order CompareDepth gives, with each element's depth counted once
        // instead of once a comparison.
        void SortLayoutQueueByDepth()
        {
            int count = m_LayoutQueue.Count;
            if (m_DepthKeys.Length < count)
            {
                m_DepthKeys = new int[Math.Max(count, m_DepthKeys.Length * 2)];
                m_DepthOrder = new ICanvasElement[m_DepthKeys.Length];
            }
            // Transforms no longer queued are dropped now and then, all at once.
            if (m_KnownDepths.Count > 2 * count + 256)
                m_KnownDepths.Clear();
            for (int i = 0; i < count; ++i)
                m_DepthKeys[i] = KnownParentCount(m_LayoutQueue[i].transform);
            m_LayoutQueue.SortByKeys(m_DepthKeys, m_DepthOrder);
        }

        int KnownParentCount(Transform transform)
        {
            if (transform == null)
                return 0;
            int changeCount = transform.changeCount;
            KnownDepth known;
            if (m_KnownDepths.TryGetValue(transform, out known) && known.changeCount == changeCount)
                return known.depth;
            known.changeCount = changeCount;
            known.depth = ParentCount(transform);
            m_KnownDepths[transform] = known;
            return known.depth;
        }

        // Read through the queue's list: an element queued by a rebuild is
        // appended there and reached later in the same walk.
        static void RunStage(IndexedList<ICanvasElement> queue, RebuildStage stage)
        {
            List<ICanvasElement> items = queue.items;
            for (int i = 0; i < items.Count; ++i)
            {
                ICanvasElement element = items[i];
                // An earlier rebuild may have destroyed it (or its object).
                if (!IsUsable(element) || element.IsElementDestroyed())
                    continue;
                try
                {
                    element.RebuildForStage(stage);
                }
                catch (Exception e)
                {
                    Debug.LogExceptionWithContext(e, LogContextOf(element));
                }
            }
        }

        // The element's transform for the log, or none when the rebuild
        // destroyed the element or its object: asking would raise a new
        // exception in the catch, in place of the rebuild's, and end the run.
        static Object LogContextOf(ICanvasElement element)
        {
            if (!IsUsable(element))
                return null;
            try
            {
                return element.IsElementDestroyed() ? null : element.transform;
            }
            catch (Exception)
            {
                return null;
            }
        }
    }
}
