// The bytes the writer produces, checked against entries built by hand from the
// save format: framing, collection payloads, hash order and the cipher byte.
using System;
using System.Collections.Generic;
using BrenwickSecurity;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class SaveWriterBytesTests
    {
        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        static readonly int kInt = Hash(typeof(int));
        static readonly int kString = Hash(typeof(string));

        public static IEnumerable<TestCaseData> Golden()
        {
            yield return new TestCaseData((Action<TolqWriter>)(w => w.Write("a", 5)),
                Bytes(B(126), B(1), 'a', 10, B(255), kInt, 5, B(123))).SetName("Int32 5 under a is 17 bytes");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.WriteList("a", new List<int>())),
                Entry('a', B(83), B(255), kInt, B(0), 0)).SetName("empty list");
            Stack<int> stack = new Stack<int>();
            stack.Push(1);
            stack.Push(2);
            stack.Push(3);
            yield return new TestCaseData((Action<TolqWriter>)(w => w.WriteStack("s", stack)),
                Entry('s', B(86), B(255), kInt, B(0), 3, 1, 2, 3)).SetName("stack from the bottom up");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.WriteDictionary("d", new Dictionary<string, int> { { "k", 7 } })),
                Entry('d', B(82), B(255), kInt, kString, B(0), B(0), 1, B(1), 'k', 7)).SetName("dictionary value hash first");
            yield return new TestCaseData((Action<TolqWriter>)(w => { w.Write("a", 1); w.Write("a", 2); }),
                Concat(Entry('a', B(255), kInt, 1), Entry('a', B(255), kInt, 2))).SetName("one tag written twice");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.Write(new Color32(10, 20, 30, 40))),
                Bytes(B(10), B(20), B(30), B(40))).SetName("Color32 payload");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.Write(-1.25m)),
                Bytes(125, 0, 0, unchecked((int)0x80020000))).SetName("Decimal words then flags");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.WriteArray("g", new[] { "é" })),
                Entry('g', B(81), B(255), kString, 1, B(2), B(0xC3), B(0xA9))).SetName("string array in UTF-8");
            yield return new TestCaseData((Action<TolqWriter>)(w => w.Write2DArray("g", new int[,] { { 1, 2, 3 }, { 4, 5, 6 } })),
                Entry('g', B(81), B(255), kInt, 2, 1, 2, 1, 2, 3, 4, 5, 6)).SetName("2-D array row by row");
        }

        [Test, TestCaseSource("Golden")]
        public void WritesTheFormat(Action<TolqWriter> write, byte[] expected)
        {
            CollectionAssert.AreEqual(expected, Save(write));
        }

        // The header stays in the clear: only the payload is the counted
        // encryption of the plain value bytes.
        [TestCase(Mode.Cipher, 127), TestCase(Mode.Obfuscate, 121)]
        public void EncryptedEntryKeepsItsHeaderInTheClear(Mode mode, int cipherByte)
        {
            byte[] bytes = Save(w => w.Write("a", 5), mode);
            byte[] header = Bytes(B(126), B(1), 'a', bytes.Length - 7, B(cipherByte), B(255), kInt);
            CollectionAssert.AreEqual(header, Slice(bytes, 0, header.Length));
            Assert.AreEqual(123, bytes[bytes.Length - 1]);
            int count = BitConverter.ToInt32(bytes, header.Length);
            byte[] payload = Slice(bytes, header.Length + 4, count);
            Assert.AreEqual(bytes.Length, header.Length + 4 + count + 1);
            byte[] plain = mode == Mode.Cipher ? new AesCipher(Password, AesKeyLength.Key128).DecryptBytes(payload)
                                               : PasswordObfuscator.Obfuscate(payload, Password);
            CollectionAssert.AreEqual(new byte[] { 5, 0, 0, 0 }, plain);
            Assert.AreEqual(mode == Mode.Cipher ? 16 : 4, count);
        }

        static byte[] Slice(byte[] bytes, int start, int count)
        {
            byte[] slice = new byte[count];
            Array.Copy(bytes, start, slice, 0, count);
            return slice;
        }
    }
}
