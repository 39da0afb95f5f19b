// The track of a GUI slider or scrollbar for one control and one event: a
// press on the thumb starts a drag, a press beside it jumps there or pages
// towards the pointer, and a held press beside the thumb keeps paging from
// the repaints at a fixed rate.
using System;

namespace QortaEngine
{
    // The time paging steps are measured against; tests may script it.
    internal static class SystemClock
    {
        internal static Func<DateTime> s_Source = null;

        public static DateTime now { get { return s_Source != null ? s_Source() : DateTime.Now; } }
    }

    // A slider's drag between events, kept by control ID.
    internal class SliderState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }

    internal struct SliderHandler
    {
        readonly Rect position;
        readonly float currentValue;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horiz;
        readonly int id;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (CurrentEventType())
            {
                case GUIEventKind.PointerDown: return OnMouseDown();
                case GUIEventKind.PointerDrag: return OnMouseDrag();
                case GUIEventKind.PointerUp: return OnMouseUp();
                case GUIEventKind.Paint: return OnRepaint();
                default: return currentValue;
            }
        }

        float OnMouseDown()
        {
            if (!position.ContainsPoint(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.sliderSide = 0;
            GUIUtility.hotControl = id;
            CurrentEvent().Use();
            if (ThumbSelectionRect().ContainsPoint(CurrentEvent().mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.scrollRepeatTime = SystemClock.now.AddMilliseconds(250.0);
                GUI.sliderSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            // A track no longer than its thumb has no value per pixel: keep the value.
            float value = ValueForCurrentMousePosition();
            if (!IsFinite(value))
                return currentValue;
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderState state = SliderState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            CurrentEvent().Use();
            float pixels = ValuesPerPixel();
            if (pixels == 0f || !IsFinite(pixels))
                return currentValue;
            float value = state.dragStartValue + (MousePosition() - state.dragStartPos) / pixels;
            return IsFinite(value) ? Clamp(value) : currentValue;
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                CurrentEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        float OnRepaint()
        {
            slider.DrawForControl(position, GUIContent.none, id);
            thumb.DrawForControl(ThumbRect(), GUIContent.none, id);
            if (GUIUtility.hotControl != id || !position.ContainsPoint(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            if (ThumbRect().ContainsPoint(CurrentEvent().mousePosition))
            {
                if (GUI.sliderSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            if (SystemClock.now < GUI.scrollRepeatTime)
                return currentValue;
            if (CurrentScrollTroughSide() != GUI.sliderSide)
                return currentValue;
            GUI.scrollRepeatTime = SystemClock.now.AddMilliseconds(30.0);
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        static bool IsFinite(float value) { return !float.IsNaN(value) && !float.IsInfinity(value); }

        GUIEventKind CurrentEventType() { return CurrentEvent().GetTypeForControl(id); }

        static Event CurrentEvent() { return Event.current; }

        bool IsEmptySlider() { return start == end; }

        bool SupportsPageMovements() { return size != 0f && GUI.usePageScrollbars; }

        float PageMovementValue()
        {
            float sign = end >= start ? 1f : -1f;
            float value = MousePosition() > PageUpMovementBound() ? currentValue + size * sign * 0.9f
                                                                  : currentValue - size * sign * 0.9f;
            return Clamp(value);
        }

        float PageUpMovementBound()
        {
            Rect r = ThumbRect();
            return horiz ? r.x + r.width - position.x : r.y + r.height - position.y;
        }

        float ValueForCurrentMousePosition()
        {
            Rect r = ThumbRect();
            float length = horiz ? r.width : r.height;
            return (MousePosition() - length * 0.5f) / ValuesPerPixel() + start - size * 0.5f;
        }

        float Clamp(float value) { return Mathf.Clamp(value, MinValue(), MaxValue()); }

        Rect ThumbSelectionRect()
        {
            Rect r = ThumbRect();
            const float kMinimum = 12f;
            if (r.width < kMinimum)
            {
                r.x -= (kMinimum - r.width) / 2f;
                r.width = kMinimum;
            }
            if (r.height < kMinimum)
            {
                r.y -= (kMinimum - r.height) / 2f;
                r.height = kMinimum;
            }
            return r;
        }

        void StartDraggingWithValue(float dragStartValue)
        {
            SliderState state = SliderState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = dragStartValue;
            state.isDragging = true;
        }

        SliderState SliderState() { return (SliderState)GUIUtility.StateObject(typeof(SliderState), id); }

        // The thumb of a track no longer than the thumb sits at the start.
        Rect ThumbRect() { return horiz ? HorizontalThumbRect() : VerticalThumbRect(); }

        float PixelsPerValue()
        {
            float pixels = ValuesPerPixel();
            return IsFinite(pixels) ? pixels : 0f;
        }

        Rect VerticalThumbRect()
        {
            float vpp = PixelsPerValue();
            RectOffset off = slider.padding;
            if (start < end)
                return new Rect(position.x + off.left, (ClampedCurrentValue() - start) * vpp + position.y + off.top,
                                position.width - off.horizontal, size * vpp + ThumbSize());
            return new Rect(position.x + off.left, (ClampedCurrentValue() + size - start) * vpp + position.y + off.top,
                            position.width - off.horizontal, size * -vpp + ThumbSize());
        }

        Rect HorizontalThumbRect()
        {
            float vpp = PixelsPerValue();
            RectOffset off = slider.padding;
            if (start < end)
                return new Rect((ClampedCurrentValue() - start) * vpp + position.x + off.left, position.y + off.top,
                                size * vpp + ThumbSize(), position.height - off.vertical);
            return new Rect((ClampedCurrentValue() + size - start) * vpp + position.x + off.left, position.y + off.top,
                            size * -vpp + ThumbSize(), position.height - off.vertical);
        }

        float ClampedCurrentValue() { return Clamp(currentValue); }

        float MousePosition()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            return horiz ? mouse.x - position.x : mouse.y - position.y;
        }

        // Pixels per slider value, despite the name; negative when end < start.
        float ValuesPerPixel()
        {
            float track = horiz ? position.width - slider.padding.horizontal : position.height - slider.padding.vertical;
            return (track - ThumbSize()) / (end - start);
        }

        float ThumbSize()
        {
            if (horiz)
                return thumb.fixedWidth != 0f ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0f ? thumb.fixedHeight : thumb.padding.vertical;
        }

        float MaxValue() { return Mathf.MaxFloat(start, end) - size; }

        float MinValue() { return Mathf.MinFloat(start, end); }

        int CurrentScrollTroughSide()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            Rect r = ThumbRect();
            return (horiz ? mouse.x : mouse.y) > (horiz ? r.x : r.y) ? 1 : -1;
        }
    }
}
