// The immediate-mode GUI's state, window, clip and event rows from scripts,
// reached by reflection (their public faces come with the managed GUI).
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ImmediateGuiBindingTests
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        internal static object Call(Type type, string name, params object[] arguments)
        {
            return CallOn(type, null, name, arguments);
        }

        static object CallOn(Type type, object self, string name, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, kAny);
            Assert.IsNotNull(method, type.Name + "." + name);
            try
            {
                return method.Invoke(self, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        [Test]
        public void TooltipsReadBackAndAnEmptyOneIsNull()
        {
            Call(typeof(GUI), "Internal_SetTooltip", "a");
            Assert.AreEqual("a", Call(typeof(GUI), "Internal_GetTooltip"));
            Assert.AreEqual("a", Call(typeof(GUI), "Internal_GetMouseTooltip"));
            Call(typeof(GUI), "Internal_SetTooltip", "");
            Assert.IsNull(Call(typeof(GUI), "Internal_GetTooltip"));
            Assert.IsNull(Call(typeof(GUI), "Internal_GetMouseTooltip"));
        }

        [Test]
        public void FixedAnswersCountersAndTheCopyBuffer()
        {
            int first = (int)Call(typeof(GUIUtility), "GetPermanentControlID");
            Assert.AreEqual(first + 1, (int)Call(typeof(GUIUtility), "GetPermanentControlID"));
            Assert.AreEqual(2.0f, (float)Call(typeof(GUISettings), "Internal_GetCursorFlashSpeed"));
            Assert.IsTrue((bool)Call(typeof(GUI), "get_usePageScrollbars"));
            Call(typeof(GUIUtility), "set_systemCopyBuffer", "kept \u00e9");
            Assert.AreEqual("kept \u00e9", Call(typeof(GUIUtility), "get_systemCopyBuffer"));
            Call(typeof(GUI), "set_enabled", false);
            Assert.IsFalse((bool)Call(typeof(GUI), "get_enabled"));
            Call(typeof(GUI), "set_enabled", true);
            Assert.IsFalse((bool)Call(typeof(GUIUtility), "get_hasModalWindow"));
        }

        [Test]
        public void ColoursAndClipConversionsCopyWholeValues()
        {
            object[] colour = { new Color(0.25f, 0.5f, 0.75f, 1f) };
            Call(typeof(GUI), "INTERNAL_set_color", colour);
            object[] back = { new Color(0f, 0f, 0f, 0f) };
            Call(typeof(GUI), "INTERNAL_get_color", back);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), back[0]);
            Call(typeof(GUI), "INTERNAL_set_color", new object[] { Color.white });
            // Outside a GUI pass the stack is empty: conversions give zeros.
            object[] point = { new Vector2(3f, 4f) };
            Call(typeof(GUIClip), "INTERNAL_CALL_Unclip_Vector2", point);
            Assert.AreEqual(Vector2.zero, point[0]);
        }

        // Rows that answer a value type are called through a delegate, as the
        // managed GUI calls them, not through reflection's invoke.
        static T Bind<T>(Type type, string name) where T : class
        {
            MethodInfo method = type.GetMethod(name, kAny);
            Assert.IsNotNull(method, type.Name + "." + name);
            return Delegate.CreateDelegate(typeof(T), method) as T;
        }

        [Test]
        public void WindowRectsOfUnknownWindowsAreZero()
        {
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Bind<Func<int, Rect>>(typeof(GUILayoutUtility), "Internal_GetWindowRect")(12345));
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Bind<Func<Rect>>(typeof(GUILayoutUtility), "GetWindowsBounds")());
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Bind<Func<Rect>>(typeof(GUIClip), "GetTopRect")());
            Call(typeof(GUI), "UnfocusWindow");
        }

        [Test]
        public void OnlyEngineEventRecordsCanBeBorrowed()
        {
            Event owned = new Event();
            owned.type = GUIEventKind.KeyPress;
            IntPtr address = (IntPtr)typeof(Event).GetField("m_Ptr", kAny).GetValue(owned);
            Event borrower = new Event();
            IntPtr before = (IntPtr)typeof(Event).GetField("m_Ptr", kAny).GetValue(borrower);
            foreach (IntPtr bad in new[] { IntPtr.Zero, new IntPtr(0x1234), address + 8 })
            {
                Assert.Throws<ArgumentException>(() => CallOn(typeof(Event), borrower, "InitPtr", bad), bad.ToString());
                Assert.Throws<ArgumentException>(() => Call(typeof(Event), "Internal_SetNativeEvent", bad), bad.ToString());
                Assert.AreEqual(before, typeof(Event).GetField("m_Ptr", kAny).GetValue(borrower));
            }
            Call(typeof(Event), "Internal_SetNativeEvent", address);
            Event view = new Event();
            IntPtr viewOwn = (IntPtr)typeof(Event).GetField("m_Ptr", kAny).GetValue(view);
            CallOn(typeof(Event), view, "InitPtr", address);
            Assert.AreEqual(GUIEventKind.KeyPress, view.rawType);
            // Put the view's own record back so its finalizer frees what it made.
            typeof(Event).GetField("m_Ptr", kAny).SetValue(view, viewOwn);
        }

        [Test]
        public void TypesAsControlsSeeThem()
        {
            Event e = new Event();
            e.type = GUIEventKind.Paint;
            Call(typeof(GUI), "set_enabled", false);
            Assert.AreEqual(GUIEventKind.Paint, CallOn(typeof(Event), e, "get_type"));
            e.type = GUIEventKind.PointerDown;
            Assert.AreEqual(GUIEventKind.Ignored, CallOn(typeof(Event), e, "get_type"));
            Assert.AreEqual(GUIEventKind.Ignored, CallOn(typeof(Event), e, "GetTypeForControl", 3));
            e.Use();
            Assert.AreEqual(GUIEventKind.Consumed, CallOn(typeof(Event), e, "get_type"));
            Call(typeof(GUI), "set_enabled", true);
        }

        [Test]
        public void StylesMeasureOnlyThroughTheirOwnRecords()
        {
            GUIStyle style = new GUIStyle();
            IntPtr record = (IntPtr)typeof(GUIStyle).GetField("m_Ptr", kAny).GetValue(style);
            foreach (IntPtr bad in new[] { IntPtr.Zero, new IntPtr(0x1234), record + 4 })
                Assert.Throws<ArgumentException>(() => Call(typeof(GUIStyle), "Internal_GetLineHeight", bad), bad.ToString());
            Assert.AreEqual(0, (int)Call(typeof(GUIStyle), "Internal_GetNumCharactersThatFitWithinWidth", record, "", 10f));
            // A null content measures as empty, with the warning.
            object[] size = { record, null, Vector2.zero };
            Call(typeof(GUIStyle), "Internal_CalcSize", size);
            Assert.IsNull(Call(typeof(GUIUtility), "Internal_GetBuiltinSkin", 7));
            Assert.IsNull(Call(typeof(GUIUtility), "Internal_GetBuiltinSkin", -1));
        }
    }
}
