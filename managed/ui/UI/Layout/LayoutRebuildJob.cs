// The entry point of automatic layout: a mark finds the topmost rectangle whose
// layout depends on the marked one and queues one job for it; at the layout
// stage the job measures widths bottom-up, applies them top-down, then does the
// same for heights, so every width is final before any height is measured.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine.UI
{
    public struct LayoutRebuildJob : ICanvasElement, IEquatable<LayoutRebuildJob>
    {
        readonly RectTransform m_Rect;

        static Action<Component> s_MeasureWidth, s_ApplyWidth, s_MeasureHeight, s_ApplyHeight;
        static Predicate<Component> s_IsInactiveBehaviour;
        // Each root's job boxed once: queuing a job every frame would box it every frame.
        static readonly Dictionary<RectTransform, ICanvasElement> s_BoxedJobs =
            new Dictionary<RectTransform, ICanvasElement>(ReferenceComparer<RectTransform>.instance);
        static readonly List<RectTransform> s_GoneRoots = new List<RectTransform>();
        static int s_PruneAt = 64;

        // On first use of the type: a rectangle whose driven properties must be
        // reapplied runs its layout again.
        static LayoutRebuildJob()
        {
            RectTransform.drivenPropertiesReapply += OnDrivenPropertiesReapply;
        }

        public LayoutRebuildJob(RectTransform rect) { m_Rect = rect; }

        public Transform transform { get { return m_Rect; } }

        public bool IsElementDestroyed() { return m_Rect == null; }

        // Jobs are keys of the rebuild queue: one per root, compared by reference
        // so a lookup never asks the engine whether the rectangle is alive.
        public override bool Equals(object other)
        {
            return other is LayoutRebuildJob && ReferenceEquals(m_Rect, ((LayoutRebuildJob)other).m_Rect);
        }

        public override int GetHashCode() { return ReferenceEquals(m_Rect, null) ? 0 : RuntimeHelpers.GetHashCode(m_Rect); }

        public bool Equals(LayoutRebuildJob other) { return m_Rect == other.m_Rect; }

        public override string ToString() { return "layout of " + (ReferenceEquals(m_Rect, null) ? "null" : m_Rect.ToString()); }

        public void RebuildForStage(RebuildStage stage)
        {
            if (stage != RebuildStage.LayoutStage)
                return;
            MeasureLayoutUpward(m_Rect, s_MeasureWidth ?? (s_MeasureWidth = c => ((ILayoutElement)c).MeasureWidth()));
            ApplyLayoutDownward(m_Rect, s_ApplyWidth ?? (s_ApplyWidth = c => ((ILayoutApplier)c).ApplyWidth()));
            MeasureLayoutUpward(m_Rect, s_MeasureHeight ?? (s_MeasureHeight = c => ((ILayoutElement)c).MeasureHeight()));
            ApplyLayoutDownward(m_Rect, s_ApplyHeight ?? (s_ApplyHeight = c => ((ILayoutApplier)c).ApplyHeight()));
        }

        public static void MarkForRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
            RectTransform root = rect;
            while (true)
            {
                RectTransform parent = root.parent as RectTransform;
                if (!HasLayoutContainer(parent))
                    break;
                root = parent;
            }
            if (ReferenceEquals(root, rect) && !HasLayoutApplier(rect))
                return;
            QueueRootRebuild(root);
        }

        public static void QueueRootRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
            ICanvasElement job;
            if (!s_BoxedJobs.TryGetValue(rect, out job))
            {
                if (s_BoxedJobs.Count >= s_PruneAt)
                    PruneBoxedJobs();
                job = new LayoutRebuildJob(rect);
                s_BoxedJobs.Add(rect, job);
            }
            CanvasRebuildRegistry.QueueLayoutRebuild(job);
        }

        // Destroyed roots leave the box cache once it doubles.
        static void PruneBoxedJobs()
        {
            foreach (KeyValuePair<RectTransform, ICanvasElement> entry in s_BoxedJobs)
                if (entry.Key == null)
                    s_GoneRoots.Add(entry.Key);
            for (int i = 0; i < s_GoneRoots.Count; ++i)
                s_BoxedJobs.Remove(s_GoneRoots[i]);
            s_GoneRoots.Clear();
            s_PruneAt = Math.Max(64, s_BoxedJobs.Count * 2);
        }

        public static void OnDrivenPropertiesReapply(RectTransform rect) { MarkForRebuild(rect); }

        static bool IsInactiveBehaviour(Component component)
        {
            Behaviour behaviour = component as Behaviour;
            return behaviour != null && !behaviour.enabledJoinedAndActive;
        }

        public static void RemoveInactiveBehaviours(List<Component> components)
        {
            components.RemoveAll(s_IsInactiveBehaviour ?? (s_IsInactiveBehaviour = IsInactiveBehaviour));
        }

        public static bool HasLayoutContainer(RectTransform rect) { return HasActive(rect, typeof(ILayoutContainer)); }
        public static bool HasLayoutApplier(RectTransform rect) { return HasActive(rect, typeof(ILayoutApplier)); }

        static bool HasActive(RectTransform rect, Type type)
        {
            if (rect == null)
                return false;
            List<Component> components = SharedListPool<Component>.Take();
            rect.gameObject.GetComponents(type, components);
            RemoveInactiveBehaviours(components);
            bool any = components.Count > 0;
            SharedListPool<Component>.Give(components);
            return any;
        }

        // Children first, then the rectangle's own elements; a rectangle without
        // elements stops the descent.
        public static void MeasureLayoutUpward(RectTransform rect, Action<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = SharedListPool<Component>.Take();
            rect.gameObject.GetComponents(typeof(ILayoutElement), components);
            RemoveInactiveBehaviours(components);
            if (components.Count > 0)
            {
                int count = rect.childCount;
                for (int i = 0; i < count; ++i)
                    MeasureLayoutUpward(rect.GetChild(i) as RectTransform, action);
                for (int i = 0; i < components.Count; ++i)
                    action(components[i]);
            }
            SharedListPool<Component>.Give(components);
        }

        // The rectangle's self appliers, its other appliers, then its children; a
        // rectangle without appliers stops the descent.
        public static void ApplyLayoutDownward(RectTransform rect, Action<Component> action)
        {
            if (rect == null)
                return;
            List<Component> components = SharedListPool<Component>.Take();
            rect.gameObject.GetComponents(typeof(ILayoutApplier), components);
            RemoveInactiveBehaviours(components);
            if (components.Count > 0)
            {
                for (int i = 0; i < components.Count; ++i)
                    if (components[i] is ILayoutSelfApplier)
                        action(components[i]);
                for (int i = 0; i < components.Count; ++i)
                    if (!(components[i] is ILayoutSelfApplier))
                        action(components[i]);
                int count = rect.childCount;
                for (int i = 0; i < count; ++i)
                    ApplyLayoutDownward(rect.GetChild(i) as RectTransform, action);
            }
            SharedListPool<Component>.Give(components);
        }
    }
}
