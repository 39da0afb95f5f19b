// What keeps a script-made asset through Resources.UnloadUnusedAssets: each
// row holds a mesh in one place that only scripts reach; an unheld mesh and
// the one place the heap walk cannot see are unloaded.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    static class PlainHolder
    {
        public static Mesh held;
    }

    static class GenericHolder<T>
    {
        public static Mesh held;
    }

    static class OuterHolder<T>
    {
        // Named only from inside the generic class: its instantiation for a
        // type argument is named nowhere.
        public static class Inner
        {
            public static Mesh held;
        }
        public static void Keep(Mesh mesh) { Inner.held = mesh; }
    }

    static class NamedOuter<T>
    {
        public static class Inner
        {
            public static Mesh held;
        }
    }

    // Instantiated, and written, only through reflection.
    static class ReflectedHolder<T>
    {
#pragma warning disable 649
        public static Mesh held;
#pragma warning restore 649
    }

    static class ThreadHolder
    {
        [ThreadStatic] public static Mesh held;
    }

    struct Slot
    {
        public int id;
        public Mesh mesh;
    }

    static class SlotHolder
    {
        public static Slot[] slots;
    }

    static class ClosureHolder
    {
        public static Func<string> named;
    }

    public class MeshInCoroutine : MonoBehaviour
    {
        public static Mesh handOver;

        public IEnumerator HoldWhileWaiting()
        {
            Mesh mine = handOver;
            handOver = null;
            while (true)
            {
                yield return null;
                if (mine == null)
                    yield break;
            }
        }
    }

    public class UnusedAssetSurvivalTests
    {
        static Mesh Made(string name)
        {
            return new Mesh { name = name };
        }

        [Test]
        public void AssetsHeldOnlyByScriptsSurviveWhereTheWalkReaches()
        {
            var rows = new[]
            {
                new { name = "a plain class's static", survives = true, hold = (Action<Mesh>)(m => PlainHolder.held = m) },
                new { name = "a generic instantiation's static", survives = true, hold = (Action<Mesh>)(m => GenericHolder<long>.held = m) },
                new { name = "a named nested class of an instantiation", survives = true, hold = (Action<Mesh>)(m => NamedOuter<byte>.Inner.held = m) },
                new { name = "a nested class reached through its instantiation", survives = true, hold = (Action<Mesh>)(m => OuterHolder<short>.Keep(m)) },
                new { name = "a thread static of the main thread", survives = true, hold = (Action<Mesh>)(m => ThreadHolder.held = m) },
                new { name = "a struct array", survives = true, hold = (Action<Mesh>)(m => SlotHolder.slots = new[] { new Slot { id = 1 }, new Slot { id = 2, mesh = m } }) },
                new { name = "a closure", survives = true, hold = (Action<Mesh>)(m => ClosureHolder.named = () => m.name) },
                new { name = "a coroutine's local", survives = true, hold = (Action<Mesh>)(m =>
                    {
                        MeshInCoroutine.handOver = m;
                        MeshInCoroutine runner = TestEngine.AddScript<MeshInCoroutine>("mesh in coroutine");
                        runner.RunCoroutine(runner.HoldWhileWaiting());
                    }) },
                new { name = "nothing", survives = false, hold = (Action<Mesh>)(m => { }) },
                // The documented limit: an instantiation that no code names.
                new { name = "an instantiation made through reflection", survives = false, hold = (Action<Mesh>)(m =>
                    typeof(ReflectedHolder<>).MakeGenericType(typeof(Guid)).GetField("held").SetValue(null, m)) },
            };
            var meshes = new Mesh[rows.Length];
            for (int i = 0; i < rows.Length; ++i)
            {
                meshes[i] = Made(rows[i].name);
                rows[i].hold(meshes[i]);
            }
            TestEngine.Frames(1);

            AsyncOperation unload = Resources.UnloadUnusedAssets();
            WWWPeerTests.FramesUntil(() => unload.isDone);
            var wrong = new List<string>();
            for (int i = 0; i < rows.Length; ++i)
                if (rows[i].survives != (meshes[i] != null))
                    wrong.Add(rows[i].name + (rows[i].survives ? " was unloaded" : " was kept"));

            Object.DestroyImmediateDefault(GameObject.Find("mesh in coroutine"));
            foreach (Mesh mesh in meshes)
                if (mesh != null)
                    Object.DestroyImmediateDefault(mesh);
            PlainHolder.held = null;
            GenericHolder<long>.held = null;
            NamedOuter<byte>.Inner.held = null;
            OuterHolder<short>.Keep(null);
            ThreadHolder.held = null;
            SlotHolder.slots = null;
            ClosureHolder.named = null;
            CollectionAssert.IsEmpty(wrong);
        }
    }
}
