// What scripts can reach of the UI system: no public type offers a static
// field a script could overwrite, so the hooks through which the tests watch
// fades and layout marks stay the tests' own.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class TestHookVisibilityTests
    {
        [Test]
        public void NoPublicTypeHasAWritableStaticFieldAScriptCouldSet()
        {
            Assembly ui = typeof(CanvasRebuildRegistry).Assembly;
            var writable = new List<string>();
            foreach (Type type in ui.GetExportedTypes())
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static | BindingFlags.DeclaredOnly))
                    if (!field.IsInitOnly && !field.IsLiteral)
                        writable.Add(type.FullName + "." + field.Name);
            Assert.IsEmpty(writable, string.Join(", ", writable.ToArray()));
        }

        // The hooks still work for the tests, and each is named here so the
        // scan above cannot pass because one was renamed away.
        [Test]
        public void TheHooksAreInternalAndStillTakeTheirCalls()
        {
            var hooks = new[] {
                new { type = typeof(GraphicFadeSlots), field = "runner" },
                new { type = typeof(LayoutRebuildSlots), field = "marker" },
            };
            foreach (var hook in hooks)
            {
                FieldInfo field = hook.type.GetField(hook.field, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);
                Assert.IsNotNull(field, hook.type.Name + "." + hook.field);
                Assert.IsTrue(field.IsAssembly, hook.type.Name + "." + hook.field + " is internal");
            }
            int runs = 0;
            GraphicFadeSlots.runner = (host, fade) => ++runs;
            try { GraphicFadeSlots.Run(null, new GraphicFade()); }
            finally { GraphicFadeSlots.runner = null; }
            Assert.AreEqual(1, runs, "the test's runner took the fade");
        }

        // The readers through which the tests look at dirty flags, the caret
        // and the label's snapping corner are the tests' own: each exists, and
        // none is part of what a script sees.
        [TestCase(typeof(Graphic), "isGeometryDirty")]
        [TestCase(typeof(Graphic), "isMaterialDirty")]
        [TestCase(typeof(TextEntryField), "caretIndex")]
        [TestCase(typeof(TextEntryField), "selectIndex")]
        [TestCase(typeof(TextEntryField), "visibleStart")]
        [TestCase(typeof(TextEntryField), "visibleEnd")]
        [TestCase(typeof(TextEntryField), "caretShown")]
        [TestCase(typeof(TextEntryField), "blinking")]
        [TestCase(typeof(TextEntryField), "caretTransform")]
        [TestCase(typeof(TextEntryField), "caretRenderer")]
        [TestCase(typeof(TextLabel), "ReferencePoint")]
        [TestCase(typeof(FontUpdateTracker), "LabelsOf")]
        public void TestReadersAreInternal(Type type, string name)
        {
            const BindingFlags any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;
            MemberInfo[] members = type.GetMember(name, any);
            Assert.IsNotEmpty(members, type.Name + "." + name);
            foreach (MemberInfo member in members)
            {
                PropertyInfo property = member as PropertyInfo;
                MethodInfo method = property != null ? property.GetGetMethod(true) : member as MethodInfo;
                Assert.IsNotNull(method, type.Name + "." + name + " is a reader");
                Assert.IsTrue(method.IsAssembly, type.Name + "." + name + " is internal");
            }
        }
    }
}
