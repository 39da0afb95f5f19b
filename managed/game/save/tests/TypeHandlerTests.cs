// The built-in handlers and the engine value encodings: what a handler lets
// through to the writer (and what it refuses before a byte is written), the
// byte order of the engine values, and transforms read into new or existing
// game objects.
using System;
using System.IO;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class TypeHandlerTests
    {
        enum Suit { Hearts, Spades = 7 }
        enum Small : byte { One = 1 }
        enum Wide : long { Big = 1L << 40 }

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        // The payload a handler writes for a value, with no entry around it.
        static byte[] Payload(TolqType handler, object value)
        {
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                try
                {
                    handler.Write(value, writer);
                }
                finally
                {
                    Assert.AreEqual(0, writer.stream.ReadAll().Length, "nothing written before the refusal");
                }
                return writer.stream.ReadAll();
            }
        }

        static byte[] Written(TolqType handler, object value)
        {
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                handler.Write(value, writer);
                return writer.stream.ReadAll();
            }
        }

        static byte[] Raw(params int[] values)
        {
            byte[] bytes = new byte[values.Length];
            for (int i = 0; i < values.Length; i++)
                bytes[i] = (byte)values[i];
            return bytes;
        }

        static byte[] Floats(params float[] values)
        {
            byte[] bytes = new byte[values.Length * 4];
            for (int i = 0; i < values.Length; i++)
                BitConverter.GetBytes(values[i]).CopyTo(bytes, i * 4);
            return bytes;
        }

        public static readonly object[][] Refused =
        {
            // No widening: a short is not an int.
            new object[] { new TolqInt32Type(), (short)5, typeof(InvalidCastException) },
            new object[] { new TolqInt32Type(), Small.One, typeof(InvalidCastException) },
            new object[] { new TolqInt32Type(), 5L, typeof(InvalidCastException) },
            new object[] { new TolqEnumType(), Small.One, typeof(InvalidCastException) },
            new object[] { new TolqEnumType(), Wide.Big, typeof(InvalidCastException) },
            new object[] { new TolqInt64Type(), 5, typeof(InvalidCastException) },
            new object[] { new TolqVector3Type(), new Vector2(1, 2), typeof(InvalidCastException) },
            new object[] { new TolqVector3Type(), null, typeof(NullReferenceException) },
            new object[] { new TolqByteType(), (sbyte)1, typeof(InvalidCastException) },
            new object[] { new TolqStringType(), 'c', typeof(InvalidCastException) },
            new object[] { new TolqTransformType(), "transform", typeof(InvalidCastException) },
            new object[] { new TolqTransformType(), null, typeof(NullReferenceException) },
        };

        [Test, TestCaseSource("Refused")]
        public void RefusedValueWritesNothing(TolqType handler, object value, Type error)
        {
            Assert.Throws(error, () => Payload(handler, value));
        }

        [Test]
        public void NullStringIsRefusedByTheWriter()
        {
            Assert.Throws<ArgumentNullException>(() => Written(new TolqStringType(), null));
        }

        public static readonly object[][] Accepted =
        {
            new object[] { new TolqInt32Type(), 5, Raw(5, 0, 0, 0) },
            // An enumeration over Int32 passes as its number, through either handler.
            new object[] { new TolqInt32Type(), Suit.Spades, Raw(7, 0, 0, 0) },
            new object[] { new TolqEnumType(), Suit.Spades, Raw(7, 0, 0, 0) },
            new object[] { new TolqEnumType(), -2, Raw(254, 255, 255, 255) },
            new object[] { new TolqByteType(), Small.One, Raw(1) },
            new object[] { new TolqCharType(), 'ß', Raw(0xC3, 0x9F) },
            new object[] { new TolqCharType(), '€', Raw(0xE2, 0x82, 0xAC) },
            new object[] { new TolqDecimalType(), -1.5m, Raw(15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 128) },
            new object[] { new TolqColor32Type(), new Color32(10, 20, 30, 40), Raw(10, 20, 30, 40) },
            new object[] { new TolqQuaternionType(), new Quaternion(1, 2, 3, 4), Floats(1, 2, 3, 4) },
            new object[] { new TolqColorType(), new Color(1, 2, 3, 4), Floats(1, 2, 3, 4) },
            new object[] { new TolqRectType(), new Rect(1, 2, 3, 4), Floats(1, 2, 3, 4) },
            new object[] { new TolqBoundsType(), new Bounds(new Vector3(1, 2, 3), new Vector3(4, 6, 8)), Floats(1, 2, 3, 4, 6, 8) },
        };

        [Test, TestCaseSource("Accepted")]
        public void WritesThePayload(TolqType handler, object value, byte[] expected)
        {
            CollectionAssert.AreEqual(expected, Written(handler, value));
        }

        [Test]
        public void MatrixGoesByColumnsAndBoneWeightIndicesFirst()
        {
            Matrix4x4 matrix = new Matrix4x4();
            for (int row = 0; row < 4; row++)
                for (int column = 0; column < 4; column++)
                    matrix[row, column] = 10 * row + column;
            CollectionAssert.AreEqual(Floats(0, 10, 20, 30, 1, 11, 21, 31, 2, 12, 22, 32, 3, 13, 23, 33),
                                      Written(new TolqMatrix4x4Type(), matrix));

            BoneWeight weight = new BoneWeight();
            weight.boneIndex0 = 1; weight.boneIndex1 = 2; weight.boneIndex2 = 3; weight.boneIndex3 = 4;
            weight.weight0 = 0.5f; weight.weight1 = 0.25f; weight.weight2 = 0.125f; weight.weight3 = 0.125f;
            CollectionAssert.AreEqual(Concat(Raw(1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0), Floats(0.5f, 0.25f, 0.125f, 0.125f)),
                                      Written(new TolqBoneWeightType(), weight));
            using (TolqReader reader = Reader(Written(new TolqBoneWeightType(), weight)))
                Assert.IsTrue(weight.Equals(new TolqBoneWeightType().Read(reader)));
        }

        [Test]
        public void EnumerationComesBackAsItsNumberAndAsTheCallersType()
        {
            byte[] image = Save(w => w.Write("suit", Suit.Spades));
            using (TolqReader reader = Reader(image))
                Assert.AreEqual(Suit.Spades, reader.Read<Suit>("suit"));
            using (TolqReader reader = Reader(image))
            {
                object boxed = reader.ReadAll().Load<object>("suit");
                Assert.AreEqual(typeof(int), boxed.GetType());
                Assert.AreEqual(7, boxed);
            }
        }

        // Older headers name the type by a code; 32 is shared, and the
        // enumeration handler registered first reads it, whatever was found last.
        [Test]
        public void LegacyCode32ReadsAnInt32EvenAfterAMatrixLookup()
        {
            byte[] image = Entry('e', B(32), 7);
            Assert.IsNotNull(TolqTypeRegistry.GetType(typeof(Matrix4x4)));
            using (TolqReader reader = Reader(image))
                Assert.AreEqual(7, reader.ReadAll().Load<object>("e"));
        }

        public static readonly object[] Modes = { Mode.Plain, Mode.Cipher, Mode.Obfuscate };

        [Test, TestCaseSource("Modes")]
        public void TransformComesBackThroughReadAll(Mode mode)
        {
            GameObject source = Posed("SavedForReadAll");
            byte[] image = Save(w => w.Write("t", source.transform), mode);
            QortaEngine.Object.DestroyImmediateDefault(source);

            Transform made;
            using (TolqReader reader = Reader(image))
                made = reader.ReadAll().Load<Transform>("t");
            AssertPose(made);
            QortaEngine.Object.DestroyImmediateDefault(made.gameObject);
        }

        // A saved collider comes back on a new game object with its sizes.
        [Test]
        public void CollidersComeBackThroughReadAll()
        {
            GameObject source = new GameObject("SavedColliders");
            CapsuleCollider capsule = (CapsuleCollider)source.AddComponent("CapsuleCollider");
            capsule.center = new Vector3(1f, 2f, 3f);
            capsule.radius = 0.25f;
            capsule.height = 3f;
            capsule.direction = 2;
            capsule.isTrigger = true;
            BoxCollider box = (BoxCollider)source.AddComponent("BoxCollider");
            box.size = new Vector3(2f, 4f, 6f);
            byte[] image = Save(w => { w.Write("c", capsule); w.Write("b", box); });
            QortaEngine.Object.DestroyImmediateDefault(source);

            CapsuleCollider madeCapsule;
            BoxCollider madeBox;
            using (TolqReader reader = Reader(image))
            {
                var all = reader.ReadAll();
                madeCapsule = all.Load<CapsuleCollider>("c");
                madeBox = all.Load<BoxCollider>("b");
            }
            Assert.AreEqual(new Vector3(1f, 2f, 3f), madeCapsule.center);
            Assert.AreEqual(0.25f, madeCapsule.radius);
            Assert.AreEqual(3f, madeCapsule.height);
            Assert.AreEqual(2, madeCapsule.direction);
            Assert.IsTrue(madeCapsule.isTrigger);
            Assert.AreEqual(new Vector3(2f, 4f, 6f), madeBox.size);
            Assert.IsFalse(madeBox.isTrigger);
            QortaEngine.Object.DestroyImmediateDefault(madeCapsule.gameObject);
            QortaEngine.Object.DestroyImmediateDefault(madeBox.gameObject);
        }

        [Test]
        public void ReadIntoOfAValueHandlerLogsAndLeavesTheTarget()
        {
            object target = new Vector3(1, 2, 3);
            using (TolqReader reader = Reader(Floats(7, 8, 9)))
            using (ErrorLog log = new ErrorLog())
            {
                new TolqVector3Type().ReadInto(reader, target);
                Assert.AreEqual(1, log.Errors.Count);
                StringAssert.Contains("QortaEngine.Vector3", log.Errors[0]);
                Assert.AreEqual(new Vector3(1, 2, 3), target);
                Assert.AreEqual(7f, reader.ReadSingle(), "nothing was read");
            }
        }

        // Transforms, compared within rounding: the engine composes the world pose.
        static void AssertNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).lengthSquared < 1e-8f, what + ": expected " + expected + ", got " + actual);
        }

        static int LiveTransforms() { return QortaEngine.Object.FindObjectsOfType(typeof(Transform)).Length; }

        static GameObject Posed(string name)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = new Vector3(1, 2, 3);
            gameObject.transform.rotation = new Quaternion(0, 0.6f, 0, 0.8f);
            gameObject.transform.localScale = new Vector3(2, 2, 4);
            gameObject.tag = "Player";
            return gameObject;
        }

        static void AssertPose(Transform transform)
        {
            AssertNear(new Vector3(1, 2, 3), transform.position, "position");
            Quaternion rotation = transform.rotation;
            AssertNear(new Vector3(0, 0.6f, 0), new Vector3(rotation.x, rotation.y, rotation.z), "rotation");
            Assert.AreEqual(0.8f, rotation.w, 1e-5f);
            AssertNear(new Vector3(2, 2, 4), transform.localScale, "scale");
            Assert.AreEqual("Player", transform.tag);
        }

        [Test]
        public void TransformReadMakesOneGameObjectAndReadIntoFillsTheGivenOne()
        {
            GameObject source = Posed("SavedTransform");
            byte[] image = Save(w => w.Write("t", source.transform));
            QortaEngine.Object.DestroyImmediateDefault(source);

            int before = LiveTransforms();
            Transform made;
            using (TolqReader reader = Reader(image))
                made = reader.Read<Transform>("t");
            Assert.AreEqual(before + 1, LiveTransforms(), "one new game object");
            AssertPose(made);

            GameObject existing = new GameObject("Existing");
            before = LiveTransforms();
            using (TolqReader reader = Reader(image))
                reader.ReadInto("t", existing.transform);
            Assert.AreEqual(before, LiveTransforms(), "nothing created");
            AssertPose(existing.transform);

            QortaEngine.Object.DestroyImmediateDefault(made.gameObject);
            QortaEngine.Object.DestroyImmediateDefault(existing);
        }

        // A record is read as far as its count and this reader's four
        // properties go; the bytes after it are left for the next read.
        [TestCase(0)]
        [TestCase(2)]
        [TestCase(9)]
        public void TransformRecordReadsWhatItsCountAnnounces(int count)
        {
            byte[] record = Concat(Raw(count), Floats(5, 6, 7), Floats(0, 0, 1, 0), Floats(3, 3, 3), Raw(6), 
                                   new System.Text.UTF8Encoding(false).GetBytes("Player"), Raw(0xEE));
            GameObject target = new GameObject("Record");
            using (TolqReader reader = Reader(record))
            {
                new TolqTransformType().ReadInto(reader, target.transform);
                if (count == 0)
                {
                    AssertNear(Vector3.zero, target.transform.position, "untouched");
                    Assert.AreEqual(5f, reader.ReadSingle(), "stopped after the count");
                }
                else if (count == 2)
                {
                    AssertNear(new Vector3(5, 6, 7), target.transform.position, "position");
                    AssertNear(Vector3.one, target.transform.localScale, "scale untouched");
                    Assert.AreEqual(3f, reader.ReadSingle(), "stopped after the rotation");
                }
                else
                {
                    AssertNear(new Vector3(3, 3, 3), target.transform.localScale, "scale");
                    Assert.AreEqual("Player", target.tag);
                    Assert.AreEqual(0xEE, reader.ReadByte(), "stopped after four");
                }
            }
            QortaEngine.Object.DestroyImmediateDefault(target);
        }

        [Test]
        public void UndefinedTagIsLoggedAndThePoseStillRestored()
        {
            byte[] record = Concat(Raw(4), Floats(5, 6, 7), Floats(0, 0, 0, 1), Floats(3, 3, 3), Raw(7),
                                   new System.Text.UTF8Encoding(false).GetBytes("NoSuchT"), Raw(0xEE));
            GameObject target = new GameObject("UndefinedTag");
            using (TolqReader reader = Reader(record))
            using (ErrorLog log = new ErrorLog())
            {
                new TolqTransformType().ReadInto(reader, target.transform);
                Assert.AreEqual(1, log.Errors.Count);
                StringAssert.Contains("NoSuchT", log.Errors[0]);
                AssertNear(new Vector3(3, 3, 3), target.transform.localScale, "scale");
                Assert.AreEqual("Untagged", target.tag);
                Assert.AreEqual(0xEE, reader.ReadByte(), "the whole record was read");
            }
            QortaEngine.Object.DestroyImmediateDefault(target);
        }

        [Test]
        public void TransformReadIntoRefusesOtherObjectsBeforeReading()
        {
            byte[] record = Concat(Raw(1), Floats(5, 6, 7));
            using (TolqReader reader = Reader(record))
            {
                Assert.Throws<InvalidCastException>(() => new TolqTransformType().ReadInto(reader, new Vector3()));
                Assert.Throws<NullReferenceException>(() => new TolqTransformType().ReadInto(reader, null));
                Assert.AreEqual(1, reader.ReadByte(), "nothing read");
            }
        }

        [Test]
        public void ShortTransformRecordLeavesNoGameObjectBehind()
        {
            int before = LiveTransforms();
            using (TolqReader reader = Reader(Concat(Raw(4), Floats(5, 6))))
                Assert.Throws<EndOfStreamException>(() => new TolqTransformType().Read(reader));
            Assert.AreEqual(before, LiveTransforms());
        }
    }
}
