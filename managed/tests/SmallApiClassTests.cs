// The small engine classes: pointer-compared native references, attribute
// values and the platform wrappers that never wrap nothing.
using System;
using System.Collections;
using System.Runtime.InteropServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class SmallApiClassTests
    {
        class Reference : TrackedReference
        {
            public Reference(long pointer) { SetPointer(this, pointer); }
        }

        static void SetPointer(TrackedReference reference, long pointer)
        {
            typeof(TrackedReference).GetField("m_Ptr", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .SetValue(reference, new IntPtr(pointer));
        }

        [Test]
        public void TrackedReferencesCompareByPointer()
        {
            var a = new Reference(0x1000);
            var b = new Reference(0x1000);
            var other = new Reference(0x2000);
            var gone = new Reference(0);
            Assert.IsTrue(a == b);
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.IsTrue(a != other);
            Assert.IsTrue(gone == null, "a zero pointer equals null");
            Assert.IsTrue(null == gone);
            Assert.IsFalse(a == null);
            Assert.IsFalse((bool)gone);
            Assert.IsTrue((bool)a);
            Assert.IsFalse(a.Equals("not a reference"));
            var table = new Hashtable { { a, "first" } };
            Assert.AreEqual("first", table[b], "an equal reference finds the entry");
        }

        [Test]
        public void ParameterDefaultsCompareByValue()
        {
            Assert.AreEqual(new ParameterDefaultAttribute(null), new ParameterDefaultAttribute(null));
            Assert.AreNotEqual(new ParameterDefaultAttribute(null), new ParameterDefaultAttribute(3));
            Assert.AreNotEqual(new ParameterDefaultAttribute(3), new ParameterDefaultAttribute(null));
            Assert.AreEqual(new ParameterDefaultAttribute(3), new ParameterDefaultAttribute(3));
            Assert.AreEqual(new ParameterDefaultAttribute("x").GetHashCode(), "x".GetHashCode());
            Assert.IsFalse(new ParameterDefaultAttribute(null).Equals(new EmptyMarkerAttribute()));
            Assert.AreEqual("Monday", new InferenceRuleAttribute(DayOfWeek.Monday).ToString());
            Assert.AreEqual("rule", new InferenceRuleAttribute("rule").ToString());
            var stack = new GenericStackCollection();
            stack.Push(1);
            Assert.AreEqual(1, stack.Pop());
        }

        [Test]
        public void AZeroPointerNeverBecomesAWrapper()
        {
            Assert.IsNull(iPhone.NSError.Create(IntPtr.Zero));
            Assert.IsNull(iPhone.NSNotification.Create(IntPtr.Zero));
        }
    }
}
