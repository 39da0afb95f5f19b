// Internal calls run inside the engine's own host: engine value types cross the
// boundary intact in both directions, and exceptions raised by native code
// reach managed catch blocks.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class NativeCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 ScaleVector3(Vector3 value, float factor);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScaleVector3Ref(ref Vector3 value, float factor);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion ConjugateQuaternion(Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 TransposeMatrix(Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void TransposeMatrixOut(ref Matrix4x4 value, out Matrix4x4 result);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Ray ReverseRay(Ray value, int tag, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Bounds GrowBounds(Bounds value, Vector3 amount);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseArgument(string message);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseLongArgument(int length);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseNullReference();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseQorta(string message);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int DestructorRuns();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int IndexOrRaise(int index, int count);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NativeLengthOrRaise(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int CallsPastTheRaise();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StartLogCapture();
        // Each message the log broadcast since the start, followed by a blank line.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StopLogCapture();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StartConsoleCapture();
        // Everything printed to the console since the start.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string StopConsoleCapture();
    }

    public class ValueTypeCallTests
    {
        static Matrix4x4 Sequence()
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = 1; m.m10 = 2; m.m20 = 3; m.m30 = 4;
            m.m01 = 5; m.m11 = 6; m.m21 = 7; m.m31 = 8;
            m.m02 = 9; m.m12 = 10; m.m22 = 11; m.m32 = 12;
            m.m03 = 13; m.m13 = 14; m.m23 = 15; m.m33 = 16;
            return m;
        }

        [Test]
        public void Vector3ByValueAndByReference()
        {
            Vector3[] inputs = { new Vector3(1, 2, 3), new Vector3(-0.5f, 0, 1e6f), new Vector3(0, 0, 0) };
            foreach (Vector3 input in inputs)
            {
                Vector3 scaled = NativeCalls.ScaleVector3(input, 2);
                Assert.AreEqual(input.x * 2, scaled.x, "x of " + input);
                Assert.AreEqual(input.y * 2, scaled.y, "y of " + input);
                Assert.AreEqual(input.z * 2, scaled.z, "z of " + input);
                Vector3 inPlace = input;
                NativeCalls.ScaleVector3Ref(ref inPlace, 3);
                Assert.AreEqual(input.z * 3, inPlace.z, "by reference " + input);
            }
        }

        [Test]
        public void QuaternionByValue()
        {
            Quaternion q = NativeCalls.ConjugateQuaternion(new Quaternion(0.1f, 0.2f, 0.3f, 0.9f));
            Assert.AreEqual(new float[] { -0.1f, -0.2f, -0.3f, 0.9f }, new float[] { q.x, q.y, q.z, q.w });
        }

        [Test]
        public void Matrix4x4ByValueAndThroughOutParameter()
        {
            Matrix4x4 input = Sequence();
            Matrix4x4 byValue = NativeCalls.TransposeMatrix(input);
            Matrix4x4 byOut;
            NativeCalls.TransposeMatrixOut(ref input, out byOut);
            foreach (Matrix4x4 t in new Matrix4x4[] { byValue, byOut })
            {
                Assert.AreEqual(input.m10, t.m01, "m01");
                Assert.AreEqual(input.m32, t.m23, "m23");
                Assert.AreEqual(input.m03, t.m30, "m30");
                Assert.AreEqual(input.m33, t.m33, "m33");
            }
        }

        [Test]
        public void RayWithScalarsAfterIt()
        {
            Ray r = NativeCalls.ReverseRay(new Ray(new Vector3(1, 2, 3), new Vector3(0, 1, 0)), 7, 0.5f);
            Assert.AreEqual(1 + 7, r.origin.x, "origin moved by the integer argument");
            Assert.AreEqual(-0.5f, r.direction.y, "direction reversed and scaled");
        }

        [Test]
        public void BoundsWithAVectorArgument()
        {
            Bounds b = NativeCalls.GrowBounds(new Bounds(new Vector3(1, 1, 1), new Vector3(4, 6, 8)), new Vector3(1, 2, 3));
            Assert.AreEqual(1, b.center.x);
            Assert.AreEqual(new float[] { 3, 5, 7 }, new float[] { b.extents.x, b.extents.y, b.extents.z });
        }

        [Test]
        public void InstanceMemberOfAValueTypeGetsItsAddress()
        {
            // The engine reads the 16 values behind the pointer it is given: an
            // element off anywhere, the last one included, must be seen.
            Matrix4x4 m = Matrix4x4.identity;
            Assert.IsTrue(m.isIdentity, "identity");
            for (int i = 0; i < 16; ++i)
            {
                Matrix4x4 off = Matrix4x4.identity;
                off[i] += 0.001f;
                Assert.IsFalse(off.isIdentity, "element " + i + " off by 0.001");
            }
        }
    }

    public class NativeExceptionTests
    {
        [Test]
        public void ExceptionsRaisedByInternalCallsReachManagedCatch()
        {
            int before = NativeCalls.DestructorRuns();
            try
            {
                NativeCalls.RaiseArgument("bad argument");
                Assert.Fail("the internal call returned normally");
            }
            catch (ArgumentException e)
            {
                Assert.AreEqual("bad argument", e.Message);
            }
            Assert.AreEqual(before + 1, NativeCalls.DestructorRuns(), "native destructors ran before the throw");

            Assert.Throws<NullReferenceException>(() => NativeCalls.RaiseNullReference());
            QortaException qorta = Assert.Throws<QortaException>(() => NativeCalls.RaiseQorta("engine says no"));
            Assert.AreEqual("engine says no", qorta.Message);
        }

        [Test]
        public void ARaiseLeavesTheInternalCall()
        {
            int before = NativeCalls.CallsPastTheRaise();
            Assert.Throws<IndexOutOfRangeException>(() => NativeCalls.IndexOrRaise(5, 5));
            Assert.Throws<NullReferenceException>(() => NativeCalls.NativeLengthOrRaise(null));
            Assert.AreEqual(before, NativeCalls.CallsPastTheRaise(), "code after a raise ran");

            Assert.AreEqual(4, NativeCalls.IndexOrRaise(4, 5));
            Assert.AreEqual(3, NativeCalls.NativeLengthOrRaise("abc"));
            Assert.AreEqual(before + 2, NativeCalls.CallsPastTheRaise());
        }

        [Test]
        public void LongMessagesAreCutToTheBuffer()
        {
            int[] lengths = { 10, 5119, 5120, 6000 };
            foreach (int length in lengths)
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => NativeCalls.RaiseLongArgument(length));
                Assert.AreEqual(Math.Min(length, 5119), e.Message.Length, "message of " + length + " characters");
            }
        }

        [Test]
        public void ExceptionTextNamesTypeAndMessage()
        {
            string message;
            string trace;
            try
            {
                throw new InvalidOperationException("broken");
            }
            catch (Exception e)
            {
                object[] arguments = { e, null, null };
                typeof(StackTraceUtility).GetMethod("ExtractStringFromExceptionInternal",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).Invoke(null, arguments);
                message = (string)arguments[1];
                trace = (string)arguments[2];
            }
            Assert.AreEqual("InvalidOperationException: broken", message);
            StringAssert.Contains("ExceptionTextNamesTypeAndMessage", trace);
        }
    }

    // The runtime starts with signal chaining on (faults outside managed code
    // go to the process's own handler): faults inside managed code are still
    // the runtime's, and become exceptions a catch block sees.
    public class ManagedFaultTests
    {
        class Holder { public int value; }

        static Holder Nothing() { return null; }
        static int Zero() { return 0; }
        public static int s_Sink;

        [Test]
        public void ANullDereferenceAndAnIntegerDivisionByZeroAreExceptions()
        {
            Assert.Throws<NullReferenceException>(() => { Nothing().value = 1; });
            Assert.Throws<NullReferenceException>(() => { s_Sink = Nothing().value; });
            Assert.Throws<DivideByZeroException>(() => { s_Sink = 7 / Zero(); });
        }
    }
}
