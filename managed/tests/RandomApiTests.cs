// The scripts' generator: its seeding, its sequences bit for bit against an
// independent single-precision reference, and the shapes of its draws.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RandomApiTests
    {
        static uint Bits(float value) { return BitConverter.ToUInt32(BitConverter.GetBytes(value), 0); }

        // value, Range(-3, 7.5) and Range(-1000, 1000) of each round after seed 12345.
        static readonly long[][] kReference = {
            new long[] {0x3F163BD9, 0xBFF9026A, 199 },
            new long[] {0x3F6A5D46, 0x409966C2, 41 },
            new long[] {0x3EE6E8E6, 0x40055257, 90 },
            new long[] {0x3DCC0362, 0x3FB8A424, -937 },
            new long[] {0x3E204281, 0x40BD11BF, -235 },
            new long[] {0x3F19B90F, 0x408EBC80, -24 },
            new long[] {0x3C9D4C41, 0x4055B0C2, -873 },
            new long[] {0x3E08A151, 0x406F99C6, -46 },
            new long[] {0x3F34BBB1, 0x408926CA, 783 },
            new long[] {0x3DC0AA42, 0x3EC5A0A8, 57 },
            new long[] {0x3F5AC0E6, 0x40EA9387, 48 },
            new long[] {0x3E7DDD6A, 0x40EA2D0B, -163 },
            new long[] {0x3E169CC9, 0x40285600, -319 },
            new long[] {0x3F597EBA, 0x40D686A6, -918 },
            new long[] {0x3EF2ACD2, 0x40282535, -432 },
            new long[] {0x3EF59046, 0x40ACF91A, -316 },
            new long[] {0x3F6146FA, 0x40BEA8AD, 844 },
            new long[] {0x3D8E1F81, 0x406FC368, 183 },
            new long[] {0x3DE82022, 0x40BC7BBB, 324 },
            new long[] {0x3F012B7F, 0x40D072A4, 804 },
            new long[] {0x3F68E29A, 0xC02D3466, -595 },
            new long[] {0x3F298CB1, 0x3E143D70, -649 },
            new long[] {0x3EF42C0E, 0xC022A581, -125 },
            new long[] {0x3F07CF75, 0x3F5A1A1C, 306 },
            new long[] {0x3EF9DFC6, 0x40E13385, 971 },
            new long[] {0x3EEEDBD6, 0x4091F6FD, -720 },
            new long[] {0x3F62C87E, 0xBFF1ED26, -253 },
            new long[] {0x3F59A79C, 0x400A9E51, 113 },
            new long[] {0x3EDAAA6A, 0x407E7A32, -213 },
            new long[] {0x3EE11D72, 0x3EACD8E0, -473 },
            new long[] {0x3EBF3A15, 0x40BBC5F1, -398 },
            new long[] {0x3F0999B7, 0x40C4F8D8, -948 },
            new long[] {0x3E141619, 0x4034020C, -443 },
            new long[] {0x3F16F531, 0x3D3103C0, -511 },
            new long[] {0x3F3E321F, 0x40D163FC, 689 },
            new long[] {0x3EFD2392, 0xC0195AFE, -491 },
            new long[] {0x3F2C21E7, 0x4021F78B, -148 },
            new long[] {0x3F7A9376, 0x40EE9571, 344 },
            new long[] {0x3F3BB1C1, 0x3F46A5FC, -82 },
            new long[] {0x3C986901, 0x403685DF, -317 },
            new long[] {0x3EF1B76E, 0xBFDF1109, -294 },
            new long[] {0x3EF7C126, 0xC013706E, -181 },
            new long[] {0x3F39CA79, 0x4074591C, -344 },
            new long[] {0x3F187203, 0xBE8F853C, -922 },
            new long[] {0x3F0B8223, 0x406F17BC, -731 },
            new long[] {0x3EA9472D, 0xBFE036E8, -222 },
            new long[] {0x3F365D27, 0x3FFF77C2, -204 },
            new long[] {0x3D5E17C2, 0x4091B40E, 452 },
            new long[] {0x3F02C4EB, 0x3E78C3A0, 847 },
            new long[] {0x3B1DC801, 0xBFA6CC6E, 962 },
        };

        [Test]
        public void SeedZeroGivesTheDocumentedState()
        {
            Random.seed = 0;
            Assert.AreEqual(0, Random.seed);
            Random.IntInRange(0, 100);
            Assert.AreEqual(1, Random.seed, "the first word moves on by one step");
        }

        [Test]
        public void DrawsMatchTheReferenceBitForBit()
        {
            Random.seed = 12345;
            for (int i = 0; i < kReference.Length; ++i)
            {
                Assert.AreEqual((uint)kReference[i][0], Bits(Random.value), "value, round " + i);
                Assert.AreEqual((uint)kReference[i][1], Bits(Random.Range(-3f, 7.5f)), "float range, round " + i);
                Assert.AreEqual((int)kReference[i][2], Random.IntInRange(-1000, 1000), "int range, round " + i);
            }
        }

        [Test]
        public void IntegerRangesKeepTheirBounds()
        {
            Random.seed = 7;
            int before = Random.seed;
            Assert.AreEqual(5, Random.IntInRange(5, 5));
            Assert.AreEqual(before, Random.seed, "equal bounds draw nothing");
            for (int i = 0; i < 200; ++i)
            {
                int down = Random.IntInRange(5, 3);
                Assert.That(down == 5 || down == 4, "reversed bounds: " + down);
                int wide = Random.IntInRange(int.MinValue, int.MaxValue);
                Assert.That(wide != int.MaxValue, "max is never reached");
            }
            Assert.AreEqual(2f, Random.Range(2f, 2f));
        }

        [Test]
        public void UnitShapesStayOnOrInsideTheirShapes()
        {
            Random.seed = 99;
            for (int i = 0; i < 100; ++i)
            {
                Vector2 circle = Random.insideUnitCircle;
                Assert.LessOrEqual(circle.x * circle.x + circle.y * circle.y, 1f + 1e-6f);
                Vector3 on = Random.onUnitSphere;
                Assert.AreEqual(1.0, on.x * on.x + on.y * on.y + on.z * on.z, 1e-6);
                Vector3 inside = Random.insideUnitSphere;
                Assert.LessOrEqual(inside.x * inside.x + inside.y * inside.y + inside.z * inside.z, 1f + 1e-6f);
                foreach (Quaternion q in new Quaternion[] { Random.rotation, Random.rotationUniform })
                {
                    Assert.AreEqual(1.0, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1e-6);
                    Assert.GreaterOrEqual(q.w, 0f);
                }
            }
        }
    }
}
