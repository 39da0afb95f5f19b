// A GUI event (a pointer press, move or release, a key, a command) held in a
// native record: one this object made (its constructors) and frees in its
// finalizer, or one it borrows (the GUI's own event) and never frees.
// The GUI's current event is set through Internal_SetNativeEvent.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public enum GUIEventKind
    {
        PointerDown = 0,
        PointerUp = 1,
        PointerMove = 2,
        PointerDrag = 3,
        KeyPress = 4,
        KeyRelease = 5,
        WheelScroll = 6,
        Paint = 7,
        LayoutPass = 8,
        DragHover = 9,
        DragDrop = 10,
        Ignored = 11,
        Consumed = 12,
        CommandQuery = 13,
        CommandRun = 14,
        DragLeft = 15,
    }

    // The modifier bits of an event.
    [Flags]
    public enum EventModifierBits
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64,
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        [NonSerialized] internal IntPtr m_Ptr;
        // Whether m_Ptr is a record this object made; a borrowed one stays its owner's.
        [NonSerialized] bool m_OwnsRecord;

        static Event s_Current;
        static Event s_MasterEvent;

        public Event() { Init(); m_OwnsRecord = true; }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
            m_OwnsRecord = true;
        }

        // A wrapper of an event record of the engine's; it does not own the record.
        internal Event(IntPtr address) { Borrow(address); }

        ~Event()
        {
            if (m_OwnsRecord)
                Cleanup();
            m_Ptr = IntPtr.Zero;
        }

        // Points this event at a record it does not own. A record it made
        // itself is freed once the new address was accepted (an address the
        // engine refuses changes nothing); borrowing its own record keeps it.
        internal void Borrow(IntPtr address)
        {
            IntPtr previous = m_Ptr;
            InitPtr(address);
            if (!m_OwnsRecord || previous == address)
                return;
            IntPtr borrowed = m_Ptr;
            m_Ptr = previous;
            Cleanup();
            m_Ptr = borrowed;
            m_OwnsRecord = false;
        }

        // The event the GUI is handling; null outside event handling.
        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value ?? MasterEvent();
                Internal_SetNativeEvent(s_Current.m_Ptr);
            }
        }

        static Event MasterEvent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            return s_MasterEvent;
        }

        // The engine calls this by name before it hands events to scripts: the
        // master event becomes current, and the engine fills it for every event.
        static void Internal_MakeMasterEventCurrent()
        {
            s_Current = MasterEvent();
            Internal_SetNativeEvent(s_Current.m_Ptr);
        }

        // Events carry no ray here: it is always straight up from (0, 1, 0).
        public Ray mouseRay
        {
            get { return new Ray(Vector3.axisY, Vector3.axisY); }
            set { }
        }

        bool ModifierBit(EventModifierBits bit) { return ((EventModifierBits)modifiers & bit) != 0; }

        void SetModifierBit(EventModifierBits bit, bool on)
        {
            int bits = modifiers;
            modifiers = on ? bits | (int)bit : bits & ~(int)bit;
        }

        // One accessor per modifier bit: 0 shift, 1 control, 2 alternate, 3 command,
        // 4 numeric keypad, 5 caps lock, 6 function key.
        public bool modifierBit0 { get { return ModifierBit(EventModifierBits.Shift); } set { SetModifierBit(EventModifierBits.Shift, value); } }
        public bool modifierBit1 { get { return ModifierBit(EventModifierBits.Control); } set { SetModifierBit(EventModifierBits.Control, value); } }
        public bool modifierBit2 { get { return ModifierBit(EventModifierBits.Alt); } set { SetModifierBit(EventModifierBits.Alt, value); } }
        public bool modifierBit3 { get { return ModifierBit(EventModifierBits.Command); } set { SetModifierBit(EventModifierBits.Command, value); } }
        public bool modifierBit5 { get { return ModifierBit(EventModifierBits.CapsLock); } set { SetModifierBit(EventModifierBits.CapsLock, value); } }
        public bool modifierBit4 { get { return ModifierBit(EventModifierBits.Numeric); } set { SetModifierBit(EventModifierBits.Numeric, value); } }
        // The function-key bit is the engine's to set.
        public bool modifierBit6 { get { return ModifierBit(EventModifierBits.FunctionKey); } }

        // A key press or release.
        public bool typeIsFourOrFive
        {
            get { GUIEventKind t = type; return t == GUIEventKind.KeyPress || t == GUIEventKind.KeyRelease; }
        }

        // A pointer event: down, up, move or drag.
        public bool typeIsZeroToThree
        {
            get { GUIEventKind t = type; return t == GUIEventKind.PointerDown || t == GUIEventKind.PointerUp || t == GUIEventKind.PointerMove || t == GUIEventKind.PointerDrag; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(Event other);

        public extern GUIEventKind rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Reading goes through the GUI's filters: the type as the current GUI state
        // lets controls see it.
        public extern GUIEventKind type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The type as the control sees it: Ignore when the event is not meant for it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern GUIEventKind GetTypeForControl(int controlID);

        // Points the event at a record of the engine's (the GUI's own event, or
        // one an Event made); any other address raises ArgumentException.
        // Only Borrow calls it, which keeps the ownership flag true.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void InitPtr(IntPtr address);

        // Makes the record the GUI's current event; the same addresses as InitPtr.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_SetNativeEvent(IntPtr address);

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMousePosition(out Vector2 value);

        public Vector2 mouseDelta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetMouseDelta(out Vector2 value);

        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int modifiers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Kept in 16 bits.
        public extern int keyCode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Marks the event handled (type 12).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        // Moves the oldest queued input event into outEvent; false, outEvent
        // unchanged, when the queue is empty.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PopEvent(Event outEvent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetEventCount();
    }
}
