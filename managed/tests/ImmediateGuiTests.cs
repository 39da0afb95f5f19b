// The managed immediate-mode GUI from scripts' GUI methods, driven through the
// engine's dispatcher by touches fed between frames.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ImmediateGuiTests : GuiProbeFixture
    {
        static object Call(Type type, string name, params object[] arguments)
        {
            return ImmediateGuiBindingTests.Call(type, name, arguments);
        }

        static GUIContent TempText(string text)
        {
            return (GUIContent)typeof(GUIContent).GetMethod("TempText", kAny, null, new[] { typeof(string) }, null).Invoke(null, new object[] { text });
        }

        [Test]
        public void ScaledTextureRectsFollowTheMode()
        {
            Rect rect = new Rect(0f, 0f, 200f, 100f);
            var cases = new[]
            {
                new { mode = 0, ok = true, screen = rect, source = new Rect(0f, 0f, 1f, 1f) },
                new { mode = 1, ok = true, screen = rect, source = new Rect(0f, 0.25f, 1f, 0.5f) },
                new { mode = 2, ok = true, screen = new Rect(50f, 0f, 100f, 100f), source = new Rect(0f, 0f, 1f, 1f) },
                new { mode = 3, ok = false, screen = new Rect(7f, 7f, 7f, 7f), source = new Rect(7f, 7f, 7f, 7f) },
            };
            foreach (var c in cases)
            {
                object[] arguments = { rect, (GUIImageScaleMode)c.mode, 1f, new Rect(7f, 7f, 7f, 7f), new Rect(7f, 7f, 7f, 7f) };
                Assert.AreEqual(c.ok, Call(typeof(GUI), "ScaledTextureRects", arguments), "mode " + c.mode);
                Assert.AreEqual(c.screen, arguments[3], "screen of mode " + c.mode);
                Assert.AreEqual(c.source, arguments[4], "source of mode " + c.mode);
            }
            // A tall rectangle crops the sides; one that is not a number takes the second branch.
            object[] tall = { new Rect(0f, 0f, 50f, 100f), GUIImageScaleMode.CropToAspect, 1f, new Rect(), new Rect() };
            Call(typeof(GUI), "ScaledTextureRects", tall);
            Assert.AreEqual(new Rect(0.25f, 0f, 0.5f, 1f), tall[4]);
        }

        [Test]
        public void ARepeatButtonHoldsWhilePressedInsideAndAReleaseOutsideIsNoClick()
        {
            Rect rect = new Rect(0f, 0f, 50f, 50f);
            var results = new List<KeyValuePair<GUIEventKind, bool>>();
            var where = new List<string>();
            probe.body = () =>
            {
                GUIEventKind type = Event.current.type;
                bool held = GUI.RepeatButtonTextDefaultStyle(rect, "hold");
                results.Add(new KeyValuePair<GUIEventKind, bool>(type, held));
                where.Add(type + "@" + Event.current.mousePosition);
            };
            Touch(10f, 10f, 0);
            Assert.Contains(new KeyValuePair<GUIEventKind, bool>(GUIEventKind.PointerDown, false), results);
            Assert.Contains(new KeyValuePair<GUIEventKind, bool>(GUIEventKind.Paint, true), results, string.Join(" ", where.ToArray()));
            results.Clear();
            Touch(100f, 100f, 1);
            Touch(100f, 100f, 3);
            Assert.Contains(new KeyValuePair<GUIEventKind, bool>(GUIEventKind.PointerUp, false), results, string.Join(" ", where.ToArray()) + " h=" + Screen.height);
            Assert.IsFalse(results.Exists(r => r.Value), "a release outside is no click");
            Assert.AreEqual(0, GUIUtility.hotControl);
            probe.body = null;
        }

        // The touches start afresh (as at graphics start) between a finger's
        // press and the frame that would have handled it: the press is
        // forgotten with the finger, so no button is held with no release to
        // come.
        [Test]
        public void ATouchForgottenByAResetPressesNothing()
        {
            Rect rect = new Rect(0f, 0f, 50f, 50f);
            bool held = false;
            probe.body = () => { held |= GUI.RepeatButtonTextDefaultStyle(rect, "hold"); };
            TestEngine.FeedTouch(0, 10f, 10f, TestEngine.ClockSeconds(), 1);
            TestEngine.AdvanceTouches();
            TestEngine.ResetTouches();
            probe.seen.Clear();
            Frame();
            Frame();
            probe.body = null;
            CollectionAssert.DoesNotContain(probe.seen, GUIEventKind.PointerDown);
            Assert.IsFalse(held, "the forgotten finger holds the button");
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void ANullSkinIsTheDefaultAndTheTooltipIsNeverNull()
        {
            InRepaint(() =>
            {
                GUI.skin = null;
                GUISkin skin = GUI.skin;
                Assert.IsNotNull(skin);
                Assert.AreSame(skin.ButtonStyle, skin.FindStyle("BUTTON"));
                GUI.tooltip = "";
                Assert.AreEqual("", GUI.tooltip);
                GUI.tooltip = null;
                Assert.AreEqual("", GUI.tooltip);
            });
        }

        [Test]
        public void GUICallsOutsideAPassThrow()
        {
            Assert.Throws<ArgumentException>(() => { GUISkin skin = GUI.skin; });
            Assert.Throws<ArgumentException>(() => GUI.BoxTextDefaultStyle(new Rect(0f, 0f, 1f, 1f), "b"));
            Assert.Throws<ArgumentException>(() => GUI.RepeatButtonTextDefaultStyle(new Rect(0f, 0f, 1f, 1f), "r"));
            // A default-style form reads the skin, which only a pass has.
            Assert.Throws<ArgumentException>(() => GUI.LabelTextDefaultStyle(new Rect(0f, 0f, 1f, 1f), "l"));
            Assert.Throws<ArgumentException>(() => GUI.TextFieldText(new Rect(0f, 0f, 1f, 1f), "t"));
        }

        [Test]
        public void EndingAPassClearsTheSharedContentsAndOnlyExitSignalsEndItNormally()
        {
            InRepaint(() =>
            {
                GUIContent shared = TempText("kept");
                shared.tooltip = "tip";
                // Not a layout event: no layout, yet the shared contents are emptied.
                Call(typeof(GUIUtility), "EndGUI", 1);
                Assert.IsNull(shared.text);
                Assert.AreSame(shared, TempText("a"));
                Assert.AreEqual("a", shared.text);
                Assert.AreEqual("tip", shared.tooltip);
                shared.tooltip = "";
            });
            var cases = new[]
            {
                new { thrown = (Exception)null, handled = false },
                new { thrown = (Exception)new GUIExitSignal(), handled = true },
                new { thrown = (Exception)new ArgumentException("wrapped", new GUIExitSignal()), handled = true },
                new { thrown = new Exception(), handled = false },
                new { thrown = (Exception)new ArgumentException("other", new Exception()), handled = false },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.handled, Call(typeof(GUIUtility), "EndGUIFromException", c.thrown), c.thrown == null ? "null" : c.thrown.ToString());
        }

        [Test]
        public void AnExitSignalLeavesTheGUIMethodAsAHandledPass()
        {
            int after = 0;
            probe.body = () => { GUIUtility.ExitGUI(); ++after; };
            Frame();
            Assert.AreEqual(0, after);
            Assert.IsNull(probe.failure);
            probe.body = null;
        }

        [Test]
        public void TheMatrixTurnsAndScalesAboutAPivot()
        {
            InRepaint(() =>
            {
                GUI.matrix = Matrix4x4.identity;
                GUIUtility.RotateMatrixAboutPoint(90f, new Vector2(10f, 0f));
                Vector3 pivot = GUI.matrix.TransformPoint(new Vector3(10f, 0f, 0f));
                Vector3 turned = GUI.matrix.TransformPoint(new Vector3(11f, 0f, 0f));
                Assert.AreEqual(10f, pivot.x, 1e-4f);
                Assert.AreEqual(0f, pivot.y, 1e-4f);
                Assert.AreEqual(10f, turned.x, 1e-4f);
                Assert.AreEqual(1f, turned.y, 1e-4f);
                GUI.matrix = Matrix4x4.identity;
                GUIUtility.ScaleMatrixAboutPoint(new Vector2(2f, 2f), new Vector2(5f, 5f));
                Vector3 scaled = GUI.matrix.TransformPoint(new Vector3(6f, 5f, 0f));
                Assert.AreEqual(7f, scaled.x, 1e-4f);
                Assert.AreEqual(5f, scaled.y, 1e-4f);
                Assert.AreEqual(GUI.matrix, GUIMatrixSlots.Get());
                GUIMatrixSlots.Set(Matrix4x4.identity);
                Assert.AreEqual(Matrix4x4.identity, GUI.matrix);
                // No offset and no clip: screen and GUI points are the same.
                Assert.AreEqual(new Vector2(3f, 4f), GUIUtility.GuiPointToScreen(new Vector2(3f, 4f)));
                Assert.AreEqual(new Vector2(3f, 4f), GUIUtility.ScreenPointToGui(new Vector2(3f, 4f)));
            });
        }

        [Test]
        public void SkinsFindStylesByNameIgnoringCase()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            Assert.AreEqual(1, skin.CustomStyles.Length);
            Assert.IsNull(skin.CustomStyles[0]);
            GUIStyle custom = new GUIStyle();
            custom.name = "Banner";
            skin.CustomStyles = new GUIStyle[] { null, custom };
            int count = 0;
            foreach (GUIStyle style in skin)
            {
                Assert.IsNotNull(style);
                Assert.AreSame(style, skin.FindStyle(style.name));
                ++count;
            }
            Assert.AreEqual(21, count);
            Assert.AreEqual("textfield", skin.TextFieldStyle.name);
            Assert.AreSame(skin.VerticalScrollbarDownButtonStyle, skin.FindStyle("VerticalScrollbarDownButton"));
            Assert.AreSame(custom, skin.FindStyle("banner"));
            Assert.IsNull(skin.FindStyle("nothing"));
            GUIStyle error = skin.GetStyle("nothing");
            Assert.IsTrue(error.stretchHeight);
            Assert.AreEqual(Color.red, error.normal.textColor);
            Object.DestroyImmediateDefault(skin);
            Assert.IsNull(skin.FindStyle("box"));
        }

        [Test]
        public void SettingsAndContents()
        {
            GUISettings settings = new GUISettings();
            Assert.AreEqual(2.0f, settings.CaretBlinkSpeed, "the system's speed");
            settings.CaretBlinkSpeed = 0f;
            Assert.AreEqual(0f, settings.CaretBlinkSpeed);
            settings.CaretBlinkSpeed = float.NaN;
            Assert.AreEqual(2.0f, settings.CaretBlinkSpeed);
            Assert.AreEqual(new Color(0.5f, 0.5f, 1f, 1f), settings.SelectionHighlightColor);

            PropertyInfo hash = typeof(GUIContent).GetProperty("Hash", kAny);
            Assert.AreEqual(0, hash.GetValue(new GUIContent((string)null), null));
            Assert.AreEqual(0, hash.GetValue(new GUIContent(""), null));
            Assert.AreEqual(hash.GetValue(new GUIContent("ok"), null), hash.GetValue(new GUIContent("ok", "tip"), null));
            Assert.AreNotEqual(0, hash.GetValue(new GUIContent("ok"), null));
            GUIContent copy = new GUIContent(new GUIContent("t", (Texture)null, "tip"));
            Assert.AreEqual("t", copy.text);
            Assert.AreEqual("tip", copy.tooltip);
            Assert.AreEqual("", new GUIContent().text);
            Assert.AreEqual("", GUIContent.none.tooltip);
        }

        [Test]
        public void TheCurrentEventFallsBackToTheMasterEvent()
        {
            Event.current = null;
            Event master = Event.current;
            Assert.IsNotNull(master);
            Event other = new Event();
            Event.current = other;
            Assert.AreSame(other, Event.current);
            Event.current = null;
            Assert.AreSame(master, Event.current);
            Assert.AreEqual(GUIEventKind.Ignored, new Event().rawType);
        }

        [Test]
        public void ModifierBitsAndTypeTests()
        {
            Event e = new Event();
            e.modifierBit4 = true;
            Assert.AreEqual(16, e.modifiers);
            Assert.IsFalse(e.modifierBit0);
            e.modifiers = 0x7f;
            e.modifierBit0 = false;
            Assert.AreEqual(0x7e, e.modifiers);
            var bits = new[]
            {
                new { bit = 1, read = (Func<Event, bool>)(x => x.modifierBit0) },
                new { bit = 2, read = (Func<Event, bool>)(x => x.modifierBit1) },
                new { bit = 4, read = (Func<Event, bool>)(x => x.modifierBit2) },
                new { bit = 8, read = (Func<Event, bool>)(x => x.modifierBit3) },
                new { bit = 16, read = (Func<Event, bool>)(x => x.modifierBit4) },
                new { bit = 32, read = (Func<Event, bool>)(x => x.modifierBit5) },
                new { bit = 64, read = (Func<Event, bool>)(x => x.modifierBit6) },
            };
            foreach (var b in bits)
            {
                e.modifiers = b.bit;
                Assert.IsTrue(b.read(e), "bit " + b.bit);
                e.modifiers = 0x7f & ~b.bit;
                Assert.IsFalse(b.read(e), "without bit " + b.bit);
            }
            e.type = GUIEventKind.PointerDrag;
            Assert.IsTrue(e.typeIsZeroToThree);
            e.Use();
            Assert.AreEqual(GUIEventKind.Consumed, e.type);
            Assert.IsFalse(e.typeIsZeroToThree);
            e.type = GUIEventKind.KeyRelease;
            Assert.IsTrue(e.typeIsFourOrFive);
            e.mouseRay = new Ray(Vector3.zero, Vector3.axisX);
            Assert.AreEqual(Vector3.axisY, e.mouseRay.origin);
            Assert.AreEqual(Vector3.axisY, e.mouseRay.direction);
        }

        static IntPtr RecordOf(Event e) { return (IntPtr)typeof(Event).GetField("m_Ptr", kAny).GetValue(e); }

        static Event Borrowing(IntPtr address)
        {
            ConstructorInfo make = typeof(Event).GetConstructor(kAny, null, new[] { typeof(IntPtr) }, null);
            return (Event)make.Invoke(new object[] { address });
        }

        // A wrapper's finalizer must leave the record to its owner.
        static void MakeWrappers(IntPtr address, Event owner)
        {
            Borrowing(address);
            Event reused = new Event();
            reused.type = GUIEventKind.KeyRelease;
            MethodInfo borrow = typeof(Event).GetMethod("Borrow", kAny);
            borrow.Invoke(reused, new object[] { address });
            Assert.AreEqual(GUIEventKind.KeyPress, reused.rawType);
            Assert.Throws<TargetInvocationException>(() => borrow.Invoke(reused, new object[] { new IntPtr(0x1234) }));
            Assert.AreEqual(address, RecordOf(reused));
        }

        [Test]
        public void WrappersNeverFreeTheRecordTheyBorrow()
        {
            Event owner = new Event();
            owner.type = GUIEventKind.KeyPress;
            MakeWrappers(RecordOf(owner), owner);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            // Under the address sanitizer a freed record fails here.
            Assert.AreEqual(GUIEventKind.KeyPress, owner.rawType);
            owner.keyCode = 3;
            Assert.AreEqual(3, owner.keyCode);
        }

        [Test]
        public void StylesMeasureTheirOuterSizeAndKeepOneWrapperPerSlot()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreSame(style.hover, style.hover);
            GUIStyleState loose = new GUIStyleState();
            loose.textColor = Color.red;
            GUIStyleState kept = style.hover;
            style.hover = loose;
            Assert.AreSame(kept, style.hover);
            Assert.AreEqual(Color.red, style.hover.textColor);

            RectOffset offset = new RectOffset(1, 2, 3, 4);
            Assert.AreEqual(3, offset.horizontal);
            Assert.AreEqual(7, offset.vertical);

            style.padding = new RectOffset(1, 1, 2, 2);
            Assert.AreEqual(new Vector2(13f, 9f), style.CalcScreenSize(new Vector2(10.2f, 5f)));
            style.fixedWidth = 40f;
            Assert.AreEqual(new Vector2(40f, 9f), style.CalcScreenSize(new Vector2(500f, 5f)));

            var cases = new[]
            {
                new { wrap = true, fixedHeight = 0f, imagePosition = 0, depends = true },
                new { wrap = false, fixedHeight = 0f, imagePosition = 0, depends = false },
                new { wrap = true, fixedHeight = 10f, imagePosition = 0, depends = false },
                new { wrap = true, fixedHeight = 0f, imagePosition = 2, depends = false },
            };
            foreach (var c in cases)
            {
                GUIStyle s = new GUIStyle();
                s.wordWrap = c.wrap;
                s.fixedHeight = c.fixedHeight;
                s.imagePosition = c.imagePosition;
                Assert.AreEqual(c.depends, s.HeightDependsOnWidth, c.ToString());
            }
        }

        // A GUI method that uses its tap and then pops the queue dry moves every
        // queued event under the dispatcher's feet; the next tap still arrives.
        [Test]
        public void AGUIMethodThatUsesATapAndDrainsTheQueueKeepsThePlayerRunning()
        {
            int downs = 0, drained = 0;
            probe.body = () =>
            {
                if (Event.current.type != GUIEventKind.PointerDown)
                    return;
                ++downs;
                Event.current.Use();
                Event popped = new Event();
                while (Event.PopEvent(popped))
                    ++drained;
            };
            Touch(10f, 10f, 0);
            Touch(10f, 10f, 3);
            Assert.AreEqual(1, downs);
            Touch(40f, 40f, 0);
            Touch(40f, 40f, 3);
            Assert.AreEqual(2, downs, "the next tap reaches the GUI method");
            Assert.Greater(drained, 0, "the press itself was still queued while it was dispatched");
            probe.body = null;
        }

        [Test]
        public void AStyleNamedWithoutACurrentSkinIsTheErrorStyle()
        {
            FieldInfo current = typeof(GUISkin).GetField("Current", kAny);
            object saved = current.GetValue(null);
            current.SetValue(null, null);
            try
            {
                GUIStyle named = "button";
                Assert.IsNotNull(named);
                Assert.IsTrue(named.stretchHeight);
            }
            finally
            {
                current.SetValue(null, saved);
            }
            InRepaint(() =>
            {
                GUIStyle named = "Button";
                Assert.AreSame(GUI.skin.ButtonStyle, named);
            });
        }
    }
}
