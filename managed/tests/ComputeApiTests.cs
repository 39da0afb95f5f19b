// Compute buffers and the compute rows of materials, shaders and graphics as
// scripts use them on a device without compute support.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ComputeApiTests
    {
        [Test]
        public void ABufferKeepsItsShapeAndReleasesOnce()
        {
            var buffer = new ComputeBuffer(10, 16);
            Assert.AreEqual(10, buffer.count);
            Assert.AreEqual(16, buffer.stride);
            var values = new Vector4[10];
            for (int i = 0; i < values.Length; ++i)
                values[i] = new Vector4(i, i, i, i);
            buffer.SetData(values);
            // This device keeps no compute storage: reading back leaves the array as it was.
            var back = new Vector4[10];
            back[3] = new Vector4(7, 7, 7, 7);
            buffer.GetData(back);
            Assert.AreEqual(new Vector4(7, 7, 7, 7), back[3]);
            Assert.Throws<NullReferenceException>(() => buffer.SetData(null));

            buffer.Release();
            buffer.Release(); // harmless
            var error = Assert.Throws<NullReferenceException>(() => { int n = buffer.count; });
            Assert.AreEqual("GetRef", error.Message);
            Assert.Throws<NullReferenceException>(() => { int n = buffer.stride; });
            Assert.Throws<NullReferenceException>(() => buffer.SetData(values));
            Assert.Throws<NullReferenceException>(() => Graphics.SetRandomWriteTarget(0, buffer));
        }

        static WeakReference Forgotten() { return new WeakReference(new ComputeBuffer(8, 4)); }

        // The finalizer's thread hands the native buffer to the main thread,
        // which releases it at its next buffer call.
        [Test]
        public void AForgottenBufferIsReleasedThroughTheMainThread()
        {
            WeakReference forgotten = Forgotten();
            for (int i = 0; i < 5 && forgotten.IsAlive; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            var next = new ComputeBuffer(2, 4);
            Assert.AreEqual(2, next.count);
            next.Release();
        }

        [Test]
        public void BuffersBindToMaterialsAndGlobalsAndCountCopiesNeedACounter()
        {
            var buffer = new ComputeBuffer(4, 4, ComputeBufferType.Append);
            var plain = new ComputeBuffer(4, 4);
            var material = new Material("Shader \"ComputeApi\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            material.SetBuffer("_Points", buffer);
            material.SetBuffer("_Points", null);
            Shader.SetGlobalBuffer("_Points", buffer);
            Shader.SetGlobalBuffer("_Points", null);
            ComputeBuffer.CopyCount(buffer, plain, 0);
            ComputeBuffer.CopyCount(null, plain, 0);
            Graphics.SetRandomWriteTarget(1, buffer);
            Graphics.ClearRandomWriteTargets();
            Assert.IsFalse(SystemInfo.supportsComputeShaders);
            buffer.Dispose();
            plain.Dispose();
            Object.DestroyImmediateDefault(material);
        }
    }
}
