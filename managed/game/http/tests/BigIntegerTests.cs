// The 2240-bit big integer against Python's integers: 10,000 random pairs for
// every operator (truncated division, results outside the range raising the
// arithmetic error), the number theory against pow, gcd and isqrt, and the
// edge cases of the representation.
using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class BigIntegerTests
    {
        // Hexadecimal of the 2240-bit two's complement, as the oracle writes it.
        static BigInteger FromHex(string hex)
        {
            if (hex.Length % 2 != 0)
                hex = "0" + hex;
            return new BigInteger(Oracle.Bytes(hex));
        }

        static string Show(BigInteger value) { return value == null ? "an arithmetic error" : value.ToHexText(); }

        static BigInteger OrError(Func<BigInteger> operation)
        {
            try
            {
                return operation();
            }
            catch (ArithmeticException e) when (e.GetType() == typeof(ArithmeticException))
            {
                return null;
            }
        }

        static readonly string[] kOperators = { "+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "negate", "~" };

        [Test]
        public void RandomPairsAgreeWithPythonForEveryOperator()
        {
            List<string> lines = Oracle.Run("bigint 2240 10000");
            Assert.AreEqual(10000, lines.Count);
            foreach (string line in lines)
            {
                string[] parts = line.Split(' ');
                BigInteger a = FromHex(parts[0]), b = FromHex(parts[1]);
                int shift = int.Parse(parts[2]);
                BigInteger[] ours = {
                    OrError(() => a + b), OrError(() => a - b), OrError(() => a * b), OrError(() => a / b),
                    OrError(() => a % b), a & b, a | b, a ^ b, a << shift, a >> shift, OrError(() => -a), ~a,
                };
                for (int i = 0; i < ours.Length; ++i)
                {
                    string expected = parts[3 + i];
                    BigInteger wanted = expected == "X" ? null : FromHex(expected);
                    if (!(ours[i] == wanted))
                        Assert.Fail(kOperators[i] + " of " + parts[0] + " and " + parts[1] + (i == 8 || i == 9 ? " by " + shift : "")
                            + ": " + Show(ours[i]) + ", Python " + expected);
                }
                int comparison = int.Parse(parts[15]);
                Assert.AreEqual(comparison > 0, a > b, line);
                Assert.AreEqual(comparison < 0, a < b, line);
                Assert.AreEqual(comparison >= 0, a >= b, line);
                Assert.AreEqual(comparison <= 0, a <= b, line);
                Assert.AreEqual(comparison == 0, a == b, line);
                Assert.AreEqual(a, new BigInteger(a.ToString(), 10));
            }
        }

        [Test]
        public void NumberTheoryAgreesWithPython()
        {
            foreach (string line in Oracle.Run("numtheory 1999 300"))
            {
                string[] p = line.Split(' ');
                BigInteger m = FromHex(p[0]), a = FromHex(p[4]);
                Assert.AreEqual(FromHex(p[3]), FromHex(p[1]).ModPow(FromHex(p[2]), m), "ModPow " + line);
                Assert.AreEqual(FromHex(p[6]), (a * 7919).Gcd(FromHex(p[5])), "Gcd " + line);
                if (p[7] == "X")
                    Assert.Throws<ArithmeticException>(() => a.ModInverse(m), "ModInverse " + line);
                else
                    Assert.AreEqual(FromHex(p[7]), a.ModInverse(m), "ModInverse " + line);
                Assert.AreEqual(int.Parse(p[8]), BigInteger.Jacobi(a, m), "Jacobi " + line);
                Assert.AreEqual(FromHex(p[10]), FromHex(p[9]).Sqrt(), "Sqrt " + line);
            }
        }

        // Negative values and values one past a multiple of the modulus to
        // invert, negative values to print, moduli past the Barrett
        // constant's range and negative roots, against Python's integers.
        [Test]
        public void EdgeCasesAgreeWithPython()
        {
            foreach (string line in Oracle.Run("numtheory-edges 2027 60"))
            {
                string[] p = line.Split(' ');
                BigInteger m = FromHex(p[0]), a = FromHex(p[1]);
                if (p[2] == "X")
                    Assert.Throws<ArithmeticException>(() => a.ModInverse(m), "ModInverse " + line);
                else
                    Assert.AreEqual(FromHex(p[2]), a.ModInverse(m), "ModInverse " + line);
                Assert.AreEqual(FromHex(p[6]), FromHex(p[4]).ModPow(FromHex(p[5]), FromHex(p[3])), "ModPow " + line);
                Assert.AreEqual(p[8], FromHex(p[7]).ToString(), "ToString " + line);
                Assert.Throws<ArgumentException>(() => FromHex(p[9]).Sqrt(), "Sqrt " + line);
            }
        }

        static BigInteger PowerOfTwo(int bits)
        {
            BigInteger value = new BigInteger();
            value.SetBit((uint)bits);
            return value;
        }

        static string ErrorOf(Action action)
        {
            try
            {
                action();
                return null;
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }

        [Test]
        public void RepresentationEdgeCases()
        {
            BigInteger minusOne = new BigInteger(-1L);
            Assert.AreEqual("-1", minusOne.ToString());
            Assert.AreEqual(string.Concat(Enumerable.Repeat("FFFFFFFF", 70).ToArray()), minusOne.ToHexText());
            Assert.AreEqual(2240, minusOne.BitCount());

            BigInteger min = -PowerOfTwo(2238) * 2;
            Assert.AreEqual(-PowerOfTwo(2238) - PowerOfTwo(2238), min);
            Assert.AreEqual(PowerOfTwo(2239), min);    // the same 2240 bits
            StringAssert.Contains("Multiplication overflow", ErrorOf(() => { GC.KeepAlive(PowerOfTwo(2238) * 2); }));
            StringAssert.Contains("Overflow in negation", ErrorOf(() => { GC.KeepAlive(min * 1); }));
            StringAssert.Contains("Overflow in negation", ErrorOf(() => { GC.KeepAlive(-min); }));
            BigInteger max = ~min;
            Assert.AreEqual(PowerOfTwo(2238) - 1 + PowerOfTwo(2238), max);
            StringAssert.Contains("Overflow in increment", ErrorOf(() => { BigInteger x = max; GC.KeepAlive(++x); }));
            StringAssert.Contains("Overflow in decrement", ErrorOf(() => { BigInteger x = min; GC.KeepAlive(--x); }));
            Assert.AreEqual("ArithmeticException: " + new ArithmeticException().Message, ErrorOf(() => GC.KeepAlive(max + 1)));
            Assert.AreEqual("ArithmeticException: " + new ArithmeticException().Message, ErrorOf(() => GC.KeepAlive(min - 1)));
            StringAssert.Contains("Negative underflow", ErrorOf(() => new BigInteger("-0", 10)));
            StringAssert.Contains("Invalid string", ErrorOf(() => new BigInteger("12A", 10)));
            StringAssert.Contains("Radix", ErrorOf(() => minusOne.ToString(37)));
            StringAssert.Contains("DivideByZero", ErrorOf(() => { GC.KeepAlive(minusOne / 0); }));

            BigInteger bytes = new BigInteger(new byte[] { 1, 0, 0, 0, 2 });
            Assert.AreEqual(new BigInteger((1L << 32) + 2), bytes);
            CollectionAssert.AreEqual(new byte[] { 2, 0, 0, 0, 1 }, bytes.ToByteArray());
            CollectionAssert.AreEqual(new byte[] { 2, 0, 0, 1 }, new BigInteger(0x01000002L).ToByteArray());
            Assert.AreEqual("0", new BigInteger(new byte[0]).ToString());
            Assert.AreEqual("0", new BigInteger(new uint[0]).ToString());
            Assert.AreEqual(new BigInteger(0x100000002L), new BigInteger(new uint[] { 1, 2 }));

            Assert.AreEqual(new BigInteger(-3), new BigInteger(7) / -2);
            Assert.AreEqual(new BigInteger(1), new BigInteger(7) % -2);
            Assert.AreEqual(new BigInteger(-3), new BigInteger(-7) / 2);
            Assert.AreEqual(new BigInteger(-1), new BigInteger(-7) % 2);

            Assert.AreEqual(new BigInteger(), PowerOfTwo(2200) << 40);
            Assert.AreEqual("ZZ", new BigInteger(1295).ToString(36));
            Assert.AreEqual(new BigInteger(-255), new BigInteger("-ff", 16));
        }

        [Test]
        public void EqualsAnswersFalseForOtherObjectsAndNull()
        {
            BigInteger seven = 7;
            Assert.IsFalse(seven.Equals(null));
            Assert.IsFalse(seven.Equals("7"));
            Assert.IsFalse(seven.Equals(7));
            Assert.IsFalse(seven == null);
            Assert.IsTrue(seven != null);
            Assert.IsTrue(seven.Equals(new BigInteger(7)));
        }

        [Test]
        public void NumberTheoryEdgeCases()
        {
            foreach (int prime in new[] { 2, 3, 1999, 2003 })
                Assert.IsTrue(new BigInteger(prime).IsProbablePrime(), prime.ToString());
            foreach (int composite in new[] { 0, 1, 2001, 561 })
                Assert.IsFalse(new BigInteger(composite).IsProbablePrime(), composite.ToString());
            // 2^31 - 1 is prime; every test agrees.
            BigInteger mersenne = 2147483647;
            Assert.IsTrue(mersenne.IsProbablePrime());
            Assert.IsTrue(mersenne.IsProbablePrime(10));
            Assert.IsTrue(mersenne.FermatTest(10));
            Assert.IsTrue(mersenne.SolovayStrassenTest(10));
            Assert.IsTrue(mersenne.LucasStrongTest());
            // A strong pseudoprime to every base up to 23 whose factors (149491, 747451,
            // 34233211) pass trial division: the Lucas test must catch it.
            BigInteger carmichael = new BigInteger(3825123056546413051L);
            Assert.IsFalse(carmichael.IsProbablePrime());

            Assert.AreEqual(new BigInteger(1), new BigInteger(3).ModPow(0, 7));
            Assert.AreEqual(new BigInteger(-3), new BigInteger(-2).ModPow(3, 5));
            Assert.AreEqual(1, BigInteger.Jacobi(2, 7));
            Assert.AreEqual(-1, BigInteger.Jacobi(3, 7));
            Assert.AreEqual(0, BigInteger.Jacobi(7, 7));
            Assert.Throws<ArgumentException>(() => BigInteger.Jacobi(1, 4));
            Assert.AreEqual(new BigInteger(5), new BigInteger(3).ModInverse(7));
            Assert.Throws<ArithmeticException>(() => new BigInteger(2).ModInverse(4));
            Assert.AreEqual(new BigInteger(0), new BigInteger(0).Sqrt());
            Assert.AreEqual(new BigInteger(3), new BigInteger(15).Sqrt());
            Assert.AreEqual(new BigInteger(4), new BigInteger(16).Sqrt());
            // Square roots of the top of the range, whose trial squares pass 2^2239.
            Assert.AreEqual(PowerOfTwo(1119), PowerOfTwo(2238).Sqrt());
            BigInteger top = ~(-PowerOfTwo(2238) * 2);
            BigInteger root = top.Sqrt();
            Assert.IsTrue(root * root <= top && top - root * root <= root * 2, "Sqrt of 2^2239 - 1");

            BigInteger random = new BigInteger();
            random.FillRandomBits(33, new Random());
            Assert.AreEqual(33, random.BitCount());
            Assert.AreEqual(new BigInteger(1), random >> 32);

            BigInteger[] lucas = BigInteger.LucasSequence(1, -1, 10, 1000);
            Assert.AreEqual(new BigInteger(55), lucas[0]);
            Assert.AreEqual(new BigInteger(123), lucas[1]);
            Assert.AreEqual(new BigInteger(1), lucas[2]);
            Assert.Throws<ArithmeticException>(() => random.FillRandomBits(2241, new Random()));
            Assert.Throws<ArithmeticException>(() => new BigInteger(2).ModPow(-1, 7));
        }
    }
}
