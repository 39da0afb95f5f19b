// Engine states the mesh, renderer, material and sprite tests need that
// scripts cannot make, and the device's matrices.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class RenderTestCalls
    {
        // A readable, opaque white texture of the size.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Texture2D NewTexture(int width, int height);
        // A flare asset of one element.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Flare NewFlare();
        // Positions and normals declared for the count, but no vertex block.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Mesh MeshWithoutVertexBlock(int vertexCount);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetSpritePacking(Sprite sprite, uint word);
        // Stores the ID in the object's (or a style state's) reference of that name as a loaded file can,
        // whatever class it names.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StoreReferenceID(object target, string slot, int instanceID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDeviceMatrices(ref Matrix4x4 view, ref Matrix4x4 world);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ReadDeviceMatrices(out Matrix4x4 view, out Matrix4x4 world);
        // The keyword's bit, registering it when new.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int KeywordIndex(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void GlobalKeywordWords(out uint low, out uint high);

        // Passes without programs are kept, as the GL device's emulation keeps them.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseFixedFunctionPasses();

        public static string Logged(System.Action call)
        {
            NativeCalls.StartLogCapture();
            try { call(); }
            catch { NativeCalls.StopLogCapture(); throw; }
            return NativeCalls.StopLogCapture();
        }

        // A refusal is said once: the first call refused under a name must log
        // "<name>: ", a later one under a name already in said (the same
        // setter, no value taken since) must log nothing.
        public static void RefusedOnce(System.Collections.Generic.HashSet<string> said, string name, System.Action call)
        {
            string log = Logged(call);
            if (said.Add(name))
                NUnit.Framework.StringAssert.Contains(name + ": ", log, name + " is refused by name");
            else
                NUnit.Framework.Assert.AreEqual("", log, name + " refused again is not said again");
        }
    }
}
