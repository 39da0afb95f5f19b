// The automatic layout's protocol: elements report three sizes per axis and a
// rank, appliers place or size rectangles. Axis 0 is the width, any other axis
// the height. LayoutQuery folds every element on one rectangle into one value.
using System;
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public interface ILayoutElement
    {
        void MeasureWidth();
        void MeasureHeight();
        float minimumWidth { get; }
        float preferredWidth { get; }
        float flexibleWidth { get; }
        float minimumHeight { get; }
        float preferredHeight { get; }
        float flexibleHeight { get; }
        int layoutRank { get; }
    }

    public interface ILayoutApplier
    {
        void ApplyWidth();
        void ApplyHeight();
    }

    // Lays out its children; its presence on a parent decides where a layout root is.
    public interface ILayoutContainer : ILayoutApplier {}

    // Sizes its own rectangle; applied before the other appliers on it.
    public interface ILayoutSelfApplier : ILayoutApplier {}

    public interface ILayoutOptOut
    {
        bool excludeFromLayout { get; }
    }

    public static class LayoutQuery
    {
        static Func<ILayoutElement, float> s_MinimumWidth, s_PreferredWidth, s_FlexibleWidth;
        static Func<ILayoutElement, float> s_MinimumHeight, s_PreferredHeight, s_FlexibleHeight;

        static Func<ILayoutElement, float> MinimumWidthOf { get { return s_MinimumWidth ?? (s_MinimumWidth = e => e.minimumWidth); } }
        static Func<ILayoutElement, float> PreferredWidthOf { get { return s_PreferredWidth ?? (s_PreferredWidth = e => e.preferredWidth); } }
        static Func<ILayoutElement, float> FlexibleWidthOf { get { return s_FlexibleWidth ?? (s_FlexibleWidth = e => e.flexibleWidth); } }
        static Func<ILayoutElement, float> MinimumHeightOf { get { return s_MinimumHeight ?? (s_MinimumHeight = e => e.minimumHeight); } }
        static Func<ILayoutElement, float> PreferredHeightOf { get { return s_PreferredHeight ?? (s_PreferredHeight = e => e.preferredHeight); } }
        static Func<ILayoutElement, float> FlexibleHeightOf { get { return s_FlexibleHeight ?? (s_FlexibleHeight = e => e.flexibleHeight); } }

        public static float QueryMinimum(RectTransform rect, int axis) { return axis == 0 ? QueryMinimumWidth(rect) : QueryMinimumHeight(rect); }
        public static float QueryPreferred(RectTransform rect, int axis) { return axis == 0 ? QueryPreferredWidth(rect) : QueryPreferredHeight(rect); }
        public static float QueryFlexible(RectTransform rect, int axis) { return axis == 0 ? QueryFlexibleWidth(rect) : QueryFlexibleHeight(rect); }

        public static float QueryMinimumWidth(RectTransform rect) { return ResolveProperty(rect, MinimumWidthOf, 0f); }
        public static float QueryFlexibleWidth(RectTransform rect) { return ResolveProperty(rect, FlexibleWidthOf, 0f); }
        public static float QueryMinimumHeight(RectTransform rect) { return ResolveProperty(rect, MinimumHeightOf, 0f); }
        public static float QueryFlexibleHeight(RectTransform rect) { return ResolveProperty(rect, FlexibleHeightOf, 0f); }

        // Never below the minimum, even when another element supplies it.
        public static float QueryPreferredWidth(RectTransform rect)
        {
            return Math.Max(ResolveProperty(rect, MinimumWidthOf, 0f), ResolveProperty(rect, PreferredWidthOf, 0f));
        }

        public static float QueryPreferredHeight(RectTransform rect)
        {
            return Math.Max(ResolveProperty(rect, MinimumHeightOf, 0f), ResolveProperty(rect, PreferredHeightOf, 0f));
        }

        // Enabled and active: one crossing instead of two.
        static bool Counts(Component component)
        {
            Behaviour behaviour = component as Behaviour;
            return behaviour == null || behaviour.enabledJoinedAndActive;
        }

        // Negative values are no opinion, and so are NaN and endless ones: NaN
        // would beat nothing, and an endless size times a zero share gives NaN,
        // so either would give every sibling of the row a NaN rectangle.
        static bool IsHint(float value) { return value >= 0f && value <= float.MaxValue; }

        // One value of the resolution below, kept while the components are walked once.
        struct Resolution
        {
            public float best;
            public int bestRank;

            public void Offer(int rank, float value)
            {
                if (rank < bestRank || !IsHint(value))
                    return;
                if (rank > bestRank)
                {
                    best = value;
                    bestRank = rank;
                }
                else if (value > best)
                    best = value;
            }
        }

        // The minimum, preferred and flexible queries of one axis from one walk
        // of the components: the values the three queries give one by one.
        public static void QueryAxis(RectTransform rect, int axis, out float minimum, out float preferred, out float flexible)
        {
            minimum = preferred = flexible = 0f;
            if (rect == null)
                return;
            Resolution min = new Resolution { best = 0f, bestRank = int.MinValue };
            Resolution pref = min, flex = min;
            List<Component> components = SharedListPool<Component>.Take();
            rect.gameObject.GetComponents(typeof(ILayoutElement), components);
            for (int i = 0; i < components.Count; ++i)
            {
                ILayoutElement element = components[i] as ILayoutElement;
                if (element == null || !Counts(components[i]))
                    continue;
                int rank = element.layoutRank;
                if (axis == 0)
                {
                    min.Offer(rank, element.minimumWidth);
                    pref.Offer(rank, element.preferredWidth);
                    flex.Offer(rank, element.flexibleWidth);
                }
                else
                {
                    min.Offer(rank, element.minimumHeight);
                    pref.Offer(rank, element.preferredHeight);
                    flex.Offer(rank, element.flexibleHeight);
                }
            }
            SharedListPool<Component>.Give(components);
            minimum = min.best;
            preferred = Math.Max(min.best, pref.best);
            flexible = flex.best;
        }

        public static float ResolveProperty(RectTransform rect, Func<ILayoutElement, float> selector, float fallback)
        {
            ILayoutElement source;
            return ResolveProperty(rect, selector, fallback, out source);
        }

        // A higher rank wins whatever its value; among equal ranks the largest
        // value, the earlier element on a tie. Negative values are no opinion.
        public static float ResolveProperty(RectTransform rect, Func<ILayoutElement, float> selector, float fallback, out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0f;
            List<Component> components = SharedListPool<Component>.Take();
            rect.gameObject.GetComponents(typeof(ILayoutElement), components);
            float best = fallback;
            int bestRank = int.MinValue;
            for (int i = 0; i < components.Count; ++i)
            {
                ILayoutElement element = components[i] as ILayoutElement;
                if (element == null || !Counts(components[i]))
                    continue;
                int rank = element.layoutRank;
                if (rank < bestRank)
                    continue;
                float value = selector(element);
                if (!IsHint(value))
                    continue;
                if (rank > bestRank)
                {
                    best = value;
                    bestRank = rank;
                    source = element;
                }
                else if (value > best)
                {
                    best = value;
                    source = element;
                }
            }
            SharedListPool<Component>.Give(components);
            return best;
        }
    }
}
