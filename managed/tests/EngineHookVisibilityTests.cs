// What scripts can reach of the engine's hooks: no slot holder offers a
// static field a script could overwrite, so the GUI matrix slots and the mouse
// events' hit tests stay the engine's own.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    [TestFixture]
    public class EngineHookVisibilityTests
    {
        // The scripting surface's own static values (GUIContent.none and the
        // like) are the API; the engine's hook holders, named for their slots,
        // offer none a script could write.
        [Test]
        public void NoSlotHolderHasAWritableStaticFieldAScriptCouldSet()
        {
            Assembly engine = typeof(GUIMatrixSlots).Assembly;
            var writable = new List<string>();
            int holders = 0;
            foreach (Type type in engine.GetExportedTypes())
            {
                if (!type.Name.EndsWith("Slots"))
                    continue;
                ++holders;
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static | BindingFlags.DeclaredOnly))
                    if (!field.IsInitOnly && !field.IsLiteral)
                        writable.Add(type.FullName + "." + field.Name);
            }
            Assert.GreaterOrEqual(holders, 2, "the GUI matrix and mouse event slots are found");
            Assert.IsEmpty(writable, string.Join(", ", writable.ToArray()));
        }

        // Each hook is named here, so the scan above cannot pass because one
        // was renamed away; the engine still fills them and still uses them.
        [Test]
        public void TheHooksAreInternalAndTheEnginesOwnAreInPlace()
        {
            var hooks = new[] {
                new { type = typeof(GUIMatrixSlots), field = "get" },
                new { type = typeof(GUIMatrixSlots), field = "set" },
                new { type = typeof(MouseEventSlots), field = "GUILayerHitTest" },
                new { type = typeof(MouseEventSlots), field = "PhysicsRaycast" },
                new { type = typeof(MouseEventSlots), field = "Physics2DRayIntersection" },
            };
            foreach (var hook in hooks)
            {
                FieldInfo field = hook.type.GetField(hook.field, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);
                Assert.IsNotNull(field, hook.type.Name + "." + hook.field);
                Assert.IsTrue(field.IsAssembly, hook.type.Name + "." + hook.field + " is internal");
            }
            Assert.AreSame(MouseEventSlots.EngineGUILayerHitTest, MouseEventSlots.GUILayerHitTest);
            Assert.AreSame(MouseEventSlots.EnginePhysicsRaycast, MouseEventSlots.PhysicsRaycast);
            Assert.AreSame(MouseEventSlots.EngineRayIntersection2D, MouseEventSlots.Physics2DRayIntersection);
            // Touching the GUI runs its set-up, which fills the matrix slots.
            Matrix4x4 saved = GUI.matrix;
            Assert.IsNotNull(GUIMatrixSlots.get, "the GUI filled the reader");
            Assert.IsNotNull(GUIMatrixSlots.set, "the GUI filled the writer");
            Assert.IsTrue(GUIMatrixSlots.Get() == saved);
        }
    }
}
