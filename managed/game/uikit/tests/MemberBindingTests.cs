// Member binding: the conversions between strings, whole numbers and floats,
// the sync directions and moments, labels, equality, and the names stored
// data may not reach.
using System;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    public class BoundValues : MonoBehaviour
    {
        public int count = 7;
        public float amount = 1.5f;
        public string text = "start";
        public Vector3 place;
        public int Doubled { get { return count * 2; } set { count = value / 2; } }
        public int ReadOnly { get { return 3; } }
        public int Broken { get { throw new InvalidOperationException("no"); } }
        int hidden = 5;
        public static int shared = 9;
        public int Hidden() { return hidden; }
    }

    [TestFixture]
    public class MemberBindingTests : KitObjects
    {
        [TestCase("42", typeof(int), true, 42)]
        [TestCase("x", typeof(int), false, "x")]
        [TestCase("2.5", typeof(float), true, 2.5f)]
        [TestCase("2,5", typeof(float), false, "2,5")]
        [TestCase(2.5f, typeof(int), true, 2)]
        [TestCase(3.5f, typeof(int), true, 4)]
        [TestCase(2.5f, typeof(string), true, "2.5")]
        [TestCase(42, typeof(string), true, "42")]
        [TestCase(null, typeof(string), true, "null")]
        [TestCase(null, typeof(int), false, null)]
        [TestCase(4, typeof(float), false, 4)]
        [TestCase(true, typeof(int), false, true)]
        public void ConvertsBetweenTheSupportedTypes(object value, Type to, bool ok, object expected)
        {
            object v = value;
            Type from = value != null ? value.GetType() : typeof(object);
            Assert.AreEqual(ok, ComponentMember.ConvertValue(ref v, from, to));
            Assert.AreEqual(expected, v);
        }

        [Test]
        public void AValueThatIsNotOfItsStatedTypeDoesNotConvert()
        {
            object v = 42;
            Assert.IsFalse(ComponentMember.ConvertValue(ref v, typeof(string), typeof(int)));
            Assert.IsFalse(ComponentMember.ConvertValue(ref v, typeof(string), typeof(float)));
            Assert.AreEqual(42, v);
        }

        [Test]
        public void ReadsAndWritesFieldsAndProperties()
        {
            BoundValues b = Add<BoundValues>("Values");
            var count = new ComponentMember(b, "count");
            Assert.AreEqual(typeof(int), count.MemberType);
            Assert.IsTrue(count.WriteMember("42"));
            Assert.AreEqual(42, b.count);
            Assert.AreEqual(84, new ComponentMember(b, "Doubled").ReadMember());
            Assert.IsTrue(new ComponentMember(b, "Doubled").WriteMember(2.6f));
            Assert.AreEqual(1, b.count);
            Assert.IsTrue(new ComponentMember(b, "text").WriteMember(0.25f));
            Assert.AreEqual("0.25", b.text);
            Assert.IsTrue(new ComponentMember(b, "text").WriteMember(null));
            Assert.IsNull(b.text);

            NativeCalls.StartLogCapture();
            Assert.IsFalse(count.WriteMember("x"));
            Assert.IsFalse(count.WriteMember(null));
            Assert.IsFalse(new ComponentMember(b, "ReadOnly").WriteMember(4));
            Assert.IsFalse(new ComponentMember(b, "place").WriteMember(1));
            Assert.IsNull(new ComponentMember(b, "Broken").ReadMember());
            NativeCalls.StopLogCapture();
            // A refused write leaves the member as it was, a null one too.
            Assert.AreEqual(1, b.count);
        }

        [TestCase("hidden")]
        [TestCase("shared")]
        [TestCase("Hidden")]
        [TestCase("missing")]
        [TestCase("")]
        public void OnlyPublicInstanceFieldsAndPropertiesResolve(string name)
        {
            BoundValues b = Add<BoundValues>("Values");
            var m = new ComponentMember(b, name);
            NativeCalls.StartLogCapture();
            Assert.IsNull(m.ReadMember());
            Assert.IsFalse(m.WriteMember(1));
            Assert.AreEqual(typeof(void), m.MemberType);
            string log = NativeCalls.StopLogCapture();
            if (name.Length > 0)
                Assert.AreEqual(1, log.Split(new[] { UiLiterals.MemberNotFound }, StringSplitOptions.None).Length - 1, log);
            Assert.AreEqual(5, b.Hidden());
            Assert.AreEqual(9, BoundValues.shared);
        }

        [Test]
        public void LabelsEqualityAndHash()
        {
            BoundValues b = Add<BoundValues>("Values");
            BoundValues c = Add<BoundValues>("Other");
            Assert.AreEqual("BoundValues.count", new ComponentMember(b, "count").ToString());
            Assert.AreEqual("BoundValues" + UiLiterals.MemberLabelNoMember, ComponentMember.MemberLabel(b, ""));
            Assert.IsNull(ComponentMember.MemberLabel(null, "count"));
            Assert.AreEqual(new ComponentMember(b, "count"), new ComponentMember(b, "count"));
            Assert.AreNotEqual(new ComponentMember(b, "count"), new ComponentMember(c, "count"));
            Assert.AreNotEqual(new ComponentMember(b, "count"), new ComponentMember(b, "text"));
            Assert.IsTrue(new ComponentMember().Equals(null));
            Assert.IsFalse(new ComponentMember(b, "count").Equals(null));
            Assert.IsFalse(new ComponentMember(b, "count").Equals("count"));
            Assert.AreEqual(new ComponentMember(b, "a").GetHashCode(), new ComponentMember(c, "b").GetHashCode());
            Assert.IsTrue(new ComponentMember(b, "count").IsOwnerEnabled);
            b.enabled = false;
            Assert.IsFalse(new ComponentMember(b, "count").IsOwnerEnabled);
            Assert.IsTrue(new ComponentMember(b.transform, "position").IsOwnerEnabled);
            Assert.IsFalse(new ComponentMember().IsOwnerEnabled);
        }

        [Test]
        public void ASetterForgetsTheResolutionAndSetMemberKeepsIt()
        {
            BoundValues b = Add<BoundValues>("Values");
            var m = new ComponentMember(b, "count");
            Assert.AreEqual(typeof(int), m.MemberType);
            m.SetMember(b, "text");
            Assert.AreEqual(typeof(int), m.MemberType);
            m.MemberName = "text";
            Assert.AreEqual(typeof(string), m.MemberType);

            // A kept resolution that no longer fits the owner reads and writes nothing.
            m.SetMember(b.transform, "text");
            Assert.IsNull(m.ReadMember());
            Assert.IsFalse(m.WriteMember("x"));
            m.ClearMember();
            Assert.IsNull(m.ReadMember());
            Assert.IsFalse(m.WriteMember("x"));
            Assert.AreEqual("start", b.text);
        }

        MemberSync Sync(BoundValues a, string an, BoundValues b, string bn, SyncDirection d, SyncMoment m)
        {
            MemberSync s = a.gameObject.AddComponent<MemberSync>();
            s.syncSource = new ComponentMember(a, an);
            s.syncTarget = new ComponentMember(b, bn);
            s.syncDirection = d;
            s.syncMoment = m;
            return s;
        }

        [Test]
        public void SyncCopiesOneWayOrWhicheverEndChanged()
        {
            BoundValues a = Add<BoundValues>("A");
            BoundValues b = Add<BoundValues>("B");
            Sync(a, "count", b, "text", SyncDirection.SourceToTarget, SyncMoment.OnUpdate);
            TestEngine.Frames(1);
            Assert.AreEqual("7", b.text);
            a.count = 8;
            TestEngine.Frames(1);
            Assert.AreEqual("8", b.text);

            BoundValues c = Add<BoundValues>("C");
            BoundValues d = Add<BoundValues>("D");
            d.count = 1;
            Sync(c, "count", d, "count", SyncDirection.TwoWay, SyncMoment.OnLateUpdate);
            TestEngine.Frames(1);
            Assert.AreEqual(7, d.count);
            d.count = 3;
            TestEngine.Frames(1);
            Assert.AreEqual(3, c.count);
            c.count = 4;
            TestEngine.Frames(1);
            Assert.AreEqual(4, d.count);

            // Mixed types copy nothing both ways.
            BoundValues e = Add<BoundValues>("E");
            BoundValues f = Add<BoundValues>("F");
            Sync(e, "count", f, "text", SyncDirection.TwoWay, SyncMoment.OnUpdate);
            TestEngine.Frames(2);
            Assert.AreEqual("start", f.text);
            Assert.AreEqual(7, e.count);
        }

        [Test]
        public void StartOnlyCopiesOnceAndSwitchesOff()
        {
            BoundValues a = Add<BoundValues>("A");
            BoundValues b = Add<BoundValues>("B");
            b.text = "3.25";
            MemberSync s = Sync(a, "amount", b, "text", SyncDirection.TargetToSource, SyncMoment.OnStartOnly);
            TestEngine.Frames(1);
            Assert.AreEqual(3.25f, a.amount);
            Assert.IsFalse(s.enabled);
            b.text = "2";
            TestEngine.Frames(1);
            Assert.AreEqual(3.25f, a.amount);
        }
    }
}
