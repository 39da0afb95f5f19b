// The managed side of the UI events benchmark: 200 elements over a hierarchy
// of depths 0 to 4, queued for layout and graphics and rebuilt through the
// registry's will-render run, against the same elements' rebuilds called
// directly in depth order.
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

        // One frame of the registry: every element queued for both kinds, then the run.
        public static int RegistryFrames(int frames)
        {
            for (int frame = 0; frame < frames; ++frame)
            {
                for (int i = 0; i < s_Elements.Length; ++i)
                {
                    CanvasRebuildRegistry.QueueLayoutRebuild(s_Elements[i]);
                    CanvasRebuildRegistry.QueueGraphicRebuild(s_Elements[i]);
                }
                Canvas.RefreshCanvasesNow();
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
            s_HeapMark = GC.GetTotalMemory(false);
            return 1;
        }

        public static int BytesSinceMark(int frames)
        {
            return (int)((GC.GetTotalMemory(false) - s_HeapMark) / Math.Max(frames, 1));
        }
    }
}
