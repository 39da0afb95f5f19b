// Bone weights: the value hash built from the fields' bit patterns, exact
// equality with an object and the == that forgives float rounding.
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class BoneWeightTests
    {
        static BoneWeight Weight(int i0, int i1, int i2, int i3, float w0, float w1, float w2, float w3)
        {
            BoneWeight weight = new BoneWeight();
            weight.boneIndex0 = i0; weight.boneIndex1 = i1; weight.boneIndex2 = i2; weight.boneIndex3 = i3;
            weight.weight0 = w0; weight.weight1 = w1; weight.weight2 = w2; weight.weight3 = w3;
            return weight;
        }

        // Expected hashes computed apart from the engine; the negative values
        // show that the right shifts keep the sign.
        [TestCase(1, 2, 3, 4, 0.5f, 0.25f, 0.125f, 0.125f, 203423755)]
        [TestCase(-8, 0, -16, -2, -1f, 0f, 0f, -0.5f, -132120581)]
        [TestCase(0, 0, 0, 0, 0f, 0f, 0f, 0f, 0)]
        public void HashesTheFieldBits(int i0, int i1, int i2, int i3, float w0, float w1, float w2, float w3, int expected)
        {
            Assert.AreEqual(expected, Weight(i0, i1, i2, i3, w0, w1, w2, w3).GetHashCode());
        }

        [Test]
        public void EqualityIsExactForObjectsAndForgivingForTheOperator()
        {
            BoneWeight a = Weight(1, 2, 3, 4, 0.5f, 0.25f, 0.125f, 0.125f);
            BoneWeight near = Weight(1, 2, 3, 4, 0.5f + 1e-6f, 0.25f, 0.125f, 0.125f);
            BoneWeight otherBone = Weight(1, 2, 4, 3, 0.5f, 0.25f, 0.125f, 0.125f);

            Assert.IsTrue(a.Equals((object)Weight(1, 2, 3, 4, 0.5f, 0.25f, 0.125f, 0.125f)));
            Assert.IsFalse(a.Equals((object)near), "object equality is exact");
            Assert.IsTrue(a == near, "== forgives rounding");
            Assert.IsFalse(a != near);
            Assert.IsFalse(a == otherBone, "indices compare in order");
            Assert.IsFalse(a.Equals(otherBone));
            Assert.IsFalse(a.Equals(new Vector4(0.5f, 0.25f, 0.125f, 0.125f)), "not a bone weight");
            Assert.IsFalse(a.Equals(null));
        }

        // The engine's layout: four weights, then four indices, 32 bytes.
        [Test]
        public void KeepsTheEngineLayout()
        {
            Assert.AreEqual(32, Marshal.SizeOf(typeof(BoneWeight)));
            Assert.AreEqual(0, (int)Marshal.OffsetOf(typeof(BoneWeight), "m_Weight0"));
            Assert.AreEqual(16, (int)Marshal.OffsetOf(typeof(BoneWeight), "m_BoneIndex0"));
        }
    }
}
