// The handler table the game registers at start-up: the type hashes stored
// saves name their types with, the registration order that legacy codes rely
// on, and the one-entry cache of the lookups.
using System;
using NUnit.Framework;
using QortaEngine;

namespace SaveTests
{
    public class TypeRegistryTests
    {
        enum Suit { Hearts, Spades }

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        // Expected values computed apart from the engine, from the published
        // algorithm over UTF-16 units seeded with the number of units.
        public static readonly object[][] NameHashes =
        {
            new object[] { "", 0u },
            new object[] { "a", 0xCAFAE02Cu },
            new object[] { "abc", 0x7AAF7D48u },
        };

        [Test, TestCaseSource("NameHashes")]
        public void HashesNames(string name, uint expected)
        {
            Assert.AreEqual(unchecked((int)expected), TolqType.HashOfName(name));
        }

        [Test]
        public void OneLetterFollowsTheOddTail()
        {
            uint h = 1u + 'a';
            h ^= h << 11;
            h += h >> 17;
            h ^= h << 3; h += h >> 5; h ^= h << 4; h += h >> 17; h ^= h << 25; h += h >> 6;
            Assert.AreEqual(unchecked((int)h), TolqType.HashOfName("a"));
        }

        // The registered handlers in their order, with their codes and the
        // hashes of their types' full names.
        public static readonly object[][] Registered =
        {
            new object[] { typeof(Vector2), (byte)10, 0xAB27990Cu },
            new object[] { typeof(Vector3), (byte)11, 0xB34CFA48u },
            new object[] { typeof(Vector4), (byte)12, 0x1F575B0Au },
            new object[] { typeof(Texture2D), (byte)17, 0x03546057u },
            new object[] { typeof(Quaternion), (byte)14, 0x047171B3u },
            new object[] { typeof(Mesh), (byte)15, 0x3EA8F262u },
            new object[] { typeof(Color), (byte)13, 0xE3333C11u },
            new object[] { typeof(Color32), (byte)26, 0xBC8746A0u },
            new object[] { typeof(Material), (byte)27, 0x886B15BAu },
            new object[] { typeof(Rect), (byte)29, 0x3AAC286Cu },
            new object[] { typeof(Bounds), (byte)30, 0x361B069Fu },
            new object[] { typeof(Transform), (byte)16, 0xE3571DFFu },
            new object[] { typeof(BoxCollider), (byte)22, 0x36D8EC45u },
            new object[] { typeof(CapsuleCollider), (byte)23, 0x8BE2E2B1u },
            new object[] { typeof(SphereCollider), (byte)21, 0x177D6FE0u },
            new object[] { typeof(MeshCollider), (byte)24, 0xDFC28D19u },
            new object[] { typeof(bool), (byte)9, 0xAD4D7C9Cu },
            new object[] { typeof(byte), (byte)0, 0x369FC2DBu },
            new object[] { typeof(char), (byte)19, 0x1B57FF74u },
            new object[] { typeof(decimal), (byte)34, 0x0D98FA5Eu },
            new object[] { typeof(double), (byte)8, 0x0080CA22u },
            new object[] { typeof(float), (byte)6, 0x6E3ED76Bu },
            new object[] { typeof(int), (byte)2, 0xE2A80856u },
            new object[] { typeof(long), (byte)7, 0xBB565D87u },
            new object[] { typeof(short), (byte)4, 0x9A709DB9u },
            new object[] { typeof(string), (byte)1, 0xFDE9F1EEu },
            new object[] { typeof(uint), (byte)3, 0xE8D68ADAu },
            new object[] { typeof(ulong), (byte)20, 0x76E00123u },
            new object[] { typeof(ushort), (byte)5, 0xCAE6ACE7u },
            new object[] { typeof(Enum), (byte)32, 0x84AE0090u },
            new object[] { typeof(Matrix4x4), (byte)32, 0xE8E169E6u },
            new object[] { typeof(BoneWeight), (byte)33, 0x431DC8BFu },
            new object[] { typeof(SkinnedMeshRenderer), (byte)34, 0x973A78C7u },
            new object[] { typeof(sbyte), (byte)32, 0x2227761Au },
            new object[] { typeof(Sprite), (byte)31, 0x69ACCCD8u },
        };

        [Test]
        public void RegistersEveryTypeInOrderWithItsCodeAndHash()
        {
            var ordered = TolqTypeRegistry.types.Ordered;
            Assert.AreEqual(Registered.Length, ordered.Count);
            for (int i = 0; i < Registered.Length; i++)
            {
                var type = (Type)Registered[i][0];
                TolqType handler = ordered[i];
                Assert.AreEqual(type, handler.type, "place " + i);
                Assert.AreEqual((byte)Registered[i][1], handler.key, type.Name);
                Assert.AreEqual(unchecked((int)(uint)Registered[i][2]), handler.hash, type.Name);
                Assert.AreSame(handler, TolqTypeRegistry.GetType(type), type.Name + " by type");
                Assert.AreSame(handler, TolqTypeRegistry.GetTypeByHash(handler.hash), type.Name + " by hash");
            }
        }

        // Codes several handlers share give the first registered, also right
        // after one of the later ones was found.
        [TestCase((byte)32, typeof(Enum), null)]
        [TestCase((byte)32, typeof(Enum), typeof(Matrix4x4))]
        [TestCase((byte)32, typeof(Enum), typeof(sbyte))]
        [TestCase((byte)34, typeof(decimal), null)]
        [TestCase((byte)34, typeof(decimal), typeof(SkinnedMeshRenderer))]
        [TestCase((byte)31, typeof(Sprite), null)]
        [TestCase((byte)2, typeof(int), typeof(string))]
        [TestCase((byte)0, typeof(byte), null)]
        public void LegacyCodeFindsTheFirstRegistered(byte code, Type expected, Type foundBefore)
        {
            if (foundBefore != null)
                Assert.IsNotNull(TolqTypeRegistry.GetType(foundBefore));
            TolqType handler = TolqTypeRegistry.GetType(code);
            Assert.AreEqual(expected, handler.type);
            Assert.AreSame(handler, TolqTypeRegistry.lastFound);
            Assert.AreSame(handler, TolqTypeRegistry.GetType((TolqTypeCode)code), "the code enumeration forwards");
        }

        // 18, 25 and 28 belong to no handler at all. A miss keeps the cache.
        [TestCase((byte)18)]
        [TestCase((byte)25)]
        [TestCase((byte)28)]
        [TestCase((byte)255)]
        public void UnusedCodeFindsNothing(byte code)
        {
            TolqType vector = TolqTypeRegistry.GetType(typeof(Vector3));
            Assert.IsNull(TolqTypeRegistry.GetType(code));
            Assert.AreSame(vector, TolqTypeRegistry.lastFound);
        }

        sealed class Keyless : TolqType
        {
            public Keyless() : base(typeof(DateTime)) { }
            public override void Write(object value, TolqWriter writer) { }
        }

        [Test]
        public void AHandlerWithoutCodeIsNotFoundByCode()
        {
            TolqTypeRegistry.Add(new Keyless());
            try
            {
                Assert.IsNull(TolqTypeRegistry.GetType((byte)255));
                Assert.IsInstanceOf<Keyless>(TolqTypeRegistry.GetType(typeof(DateTime)));
            }
            finally
            {
                SaveTypeRegistration.RegisterSaveTypes();
            }
        }

        [Test]
        public void TypeLookupsUseTheCacheAndAMissClearsIt()
        {
            TolqType first = TolqTypeRegistry.GetType(typeof(int));
            Assert.AreSame(first, TolqTypeRegistry.lastFound);
            Assert.AreSame(first, TolqTypeRegistry.GetType(typeof(int)));

            Assert.IsNull(TolqTypeRegistry.GetType(typeof(DateTime)), "no handler");
            Assert.IsNull(TolqTypeRegistry.lastFound, "the miss cleared the cache");
            Assert.IsNull(TolqTypeRegistry.GetTypeByHash(12345), "no such hash");
            Assert.AreSame(first, TolqTypeRegistry.GetType(typeof(int)), "from the table again");
        }

        [Test]
        public void EachEnumerationLookupMakesAFreshHandler()
        {
            TolqType a = TolqTypeRegistry.GetType(typeof(Suit));
            TolqType b = TolqTypeRegistry.GetType(typeof(Suit));
            Assert.IsInstanceOf<TolqEnumType>(a);
            Assert.AreNotSame(a, b);
            Assert.AreEqual(typeof(Enum), a.type);
            Assert.AreEqual(32, a.key);
            TolqType registered = TolqTypeRegistry.GetType(typeof(Enum));
            Assert.AreNotSame(a, registered);
            Assert.AreEqual(registered.hash, a.hash, "every enumeration is stored under the hash of System.Enum");
            Assert.AreEqual(new TolqInt32Type().hash, new TolqInt32Type().hash);
        }

        [Test]
        public void WithoutTableEveryLookupAnswersNull()
        {
            TolqTypeRegistry.types = null;
            TolqTypeRegistry.lastFound = null;
            try
            {
                Assert.IsNull(TolqTypeRegistry.GetType(typeof(int)));
                Assert.IsNull(TolqTypeRegistry.GetType(typeof(Suit)));
                Assert.IsNull(TolqTypeRegistry.GetType((byte)2));
                Assert.IsNull(TolqTypeRegistry.GetTypeByHash(new TolqInt32Type().hash));
            }
            finally
            {
                SaveTypeRegistration.RegisterSaveTypes();
            }
        }

        [Test]
        public void RegisteringAgainBuildsAFreshTable()
        {
            TolqType before = TolqTypeRegistry.GetType(typeof(float));
            SaveTypeRegistration.RegisterSaveTypes();
            Assert.IsNull(TolqTypeRegistry.lastFound);
            TolqType after = TolqTypeRegistry.GetType(typeof(float));
            Assert.AreNotSame(before, after);
            Assert.AreEqual(before.hash, after.hash);
        }
    }
}
