// The number theory of the big integer: modular powers with Barrett
// reduction, greatest common divisors, modular inverses, Jacobi symbols,
// integer square roots, random values, Lucas sequences and probable-prime
// tests. Random values come from System.Random: they are not for keys.
using System;

namespace QorExtensions
{
    public partial class BigInteger
    {
        // The primes below 2000, for trial division.
        public static readonly int[] SmallPrimes = {
            2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53,
            59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131,
            137, 139, 149, 151, 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223,
            227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281, 283, 293, 307, 311,
            313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401, 409,
            419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503,
            509, 521, 523, 541, 547, 557, 563, 569, 571, 577, 587, 593, 599, 601, 607, 613,
            617, 619, 631, 641, 643, 647, 653, 659, 661, 673, 677, 683, 691, 701, 709, 719,
            727, 733, 739, 743, 751, 757, 761, 769, 773, 787, 797, 809, 811, 821, 823, 827,
            829, 839, 853, 857, 859, 863, 877, 881, 883, 887, 907, 911, 919, 929, 937, 941,
            947, 953, 967, 971, 977, 983, 991, 997, 1009, 1013, 1019, 1021, 1031, 1033, 1039, 1049,
            1051, 1061, 1063, 1069, 1087, 1091, 1093, 1097, 1103, 1109, 1117, 1123, 1129, 1151, 1153, 1163,
            1171, 1181, 1187, 1193, 1201, 1213, 1217, 1223, 1229, 1231, 1237, 1249, 1259, 1277, 1279, 1283,
            1289, 1291, 1297, 1301, 1303, 1307, 1319, 1321, 1327, 1361, 1367, 1373, 1381, 1399, 1409, 1423,
            1427, 1429, 1433, 1439, 1447, 1451, 1453, 1459, 1471, 1481, 1483, 1487, 1489, 1493, 1499, 1511,
            1523, 1531, 1543, 1549, 1553, 1559, 1567, 1571, 1579, 1583, 1597, 1601, 1607, 1609, 1613, 1619,
            1621, 1627, 1637, 1657, 1663, 1667, 1669, 1693, 1697, 1699, 1709, 1721, 1723, 1733, 1741, 1747,
            1753, 1759, 1777, 1783, 1787, 1789, 1801, 1811, 1823, 1831, 1847, 1861, 1867, 1871, 1873, 1877,
            1879, 1889, 1901, 1907, 1913, 1931, 1933, 1949, 1951, 1973, 1979, 1987, 1993, 1997, 1999
        };

        // ---- modular power and reduction

        public BigInteger ModPow(BigInteger exponent, BigInteger modulus)
        {
            if (exponent.IsNegative)
                throw new ArithmeticException("Positive exponents only.");
            BigInteger result = 1;
            bool negative = IsNegative;
            BigInteger power = negative ? (-this) % modulus : this % modulus;
            BigInteger n = modulus.IsNegative ? -modulus : modulus;
            // The Barrett constant needs twice the modulus's words: past half
            // the capacity the powers are reduced by plain division.
            if (n.dataLength << 1 >= kMaxLength)
                return PlainModPow(exponent, n, power, negative);
            BigInteger mu = BarrettConstant(n);
            int bits = exponent.BitCount();
            int walked = 0;
            for (int word = 0; word < exponent.dataLength; ++word)
            {
                uint mask = 1;
                for (int bit = 0; bit < 32; ++bit)
                {
                    if ((exponent.data[word] & mask) != 0)
                        result = BarrettReduce(result * power, n, mu);
                    mask <<= 1;
                    power = BarrettReduce(power * power, n, mu);
                    if (power.IsWord(1))
                        return negative && (exponent.data[0] & 1) != 0 ? -result : result;
                    if (++walked == bits)
                        break;
                }
            }
            return negative && (exponent.data[0] & 1) != 0 ? -result : result;
        }

        // Square and multiply with the remainder operator; each product must
        // still fit, so a modulus past half the capacity may overflow.
        static BigInteger PlainModPow(BigInteger exponent, BigInteger n, BigInteger power, bool negative)
        {
            BigInteger result = 1;
            int bits = exponent.BitCount();
            for (int bit = 0; bit < bits; ++bit)
            {
                if ((exponent.data[bit >> 5] & (1u << (bit & 31))) != 0)
                    result = result * power % n;
                if (bit + 1 < bits)
                    power = power * power % n;
            }
            return negative && (exponent.data[0] & 1) != 0 ? -result : result;
        }

        // floor(2^(64k) / n) for a modulus of k words.
        static BigInteger BarrettConstant(BigInteger n)
        {
            int index = n.dataLength << 1;
            if (index >= kMaxLength)
                throw new ArithmeticException("The modulus is too large for the reduction.");
            BigInteger constant = new BigInteger();
            constant.data[index] = 1;
            constant.dataLength = index + 1;
            return constant / n;
        }

        // x mod n for 0 <= x < 2^(64k), k the words of n, with mu its Barrett constant.
        public BigInteger BarrettReduce(BigInteger x, BigInteger n, BigInteger mu)
        {
            int k = n.dataLength, kPlusOne = k + 1, kMinusOne = k - 1;
            BigInteger q1 = new BigInteger();
            for (int i = kMinusOne, j = 0; i < x.dataLength; ++i, ++j)
                q1.data[j] = x.data[i];
            q1.dataLength = Math.Max(x.dataLength - kMinusOne, 1);
            BigInteger q2 = q1 * mu;
            BigInteger q3 = new BigInteger();
            for (int i = kPlusOne, j = 0; i < q2.dataLength; ++i, ++j)
                q3.data[j] = q2.data[i];
            q3.dataLength = Math.Max(q2.dataLength - kPlusOne, 1);

            BigInteger r1 = new BigInteger();
            int copied = Math.Min(x.dataLength, kPlusOne);
            Array.Copy(x.data, r1.data, copied);
            r1.dataLength = copied;
            r1.Trim();

            // Only the words of q3 * n below word k + 1 are formed.
            BigInteger r2 = new BigInteger();
            for (int i = 0; i < q3.dataLength; ++i)
            {
                if (q3.data[i] == 0)
                    continue;
                ulong carry = 0;
                int t = i;
                for (int j = 0; j < n.dataLength && t < kPlusOne; ++j, ++t)
                {
                    ulong value = (ulong)q3.data[i] * n.data[j] + r2.data[t] + carry;
                    r2.data[t] = (uint)value;
                    carry = value >> 32;
                }
                if (t < kPlusOne)
                    r2.data[t] = (uint)carry;
            }
            r2.dataLength = kPlusOne;
            r2.Trim();

            BigInteger r = r1 - r2;
            if (r.IsNegative)
            {
                BigInteger wrap = new BigInteger();
                wrap.data[kPlusOne] = 1;
                wrap.dataLength = kPlusOne + 1;
                r = r + wrap;
            }
            while (r >= n)
                r = r - n;
            return r;
        }

        // ---- divisors, inverses, symbols and roots

        public BigInteger Gcd(BigInteger other)
        {
            BigInteger x = Abs(), y = other.Abs();
            while (!x.IsWord(0))
            {
                BigInteger rest = y % x;
                y = x;
                x = rest;
            }
            return y;
        }

        public BigInteger ModInverse(BigInteger modulus)
        {
            BigInteger[] p = { 0, 1 };
            BigInteger[] q = new BigInteger[2];
            BigInteger[] r = { 0, 0 };
            int step = 0;
            // The steps below hold for a value within the modulus only: a
            // negative one is taken to its residue first. A residue of 1 is
            // its own inverse, which the steps (that read the inverse off
            // the second remainder from the end) never reach.
            BigInteger a = modulus, b = this % modulus;
            if (b.IsNegative)
                b = b + modulus;
            if (b.IsWord(1))
                return b;
            while (!b.IsWord(0))
            {
                BigInteger quotient, remainder;
                Divide(a, b, out quotient, out remainder);
                if (step > 1)
                {
                    BigInteger next = (p[0] - p[1] * q[0]) % modulus;
                    p[0] = p[1];
                    p[1] = next;
                }
                q[0] = q[1];
                r[0] = r[1];
                q[1] = quotient;
                r[1] = remainder;
                a = b;
                b = remainder;
                ++step;
            }
            if (!r[0].IsWord(1))
                throw new ArithmeticException("No inverse.");
            BigInteger result = (p[0] - p[1] * q[0]) % modulus;
            if (result.IsNegative)
                result = result + modulus;
            return result;
        }

        public static int Jacobi(BigInteger a, BigInteger b)
        {
            if ((b.data[0] & 1) == 0)
                throw new ArgumentException("The Jacobi symbol is defined for odd integers only.");
            if (a >= b)
                a = a % b;
            if (a.IsWord(0))
                return 0;
            if (a.IsWord(1))
                return 1;
            if (a.IsNegative)
            {
                if (((b - 1).data[0] & 2) == 0)
                    return Jacobi(-a, b);
                return -Jacobi(-a, b);
            }
            int zeros = TrailingZeros(a);
            BigInteger odd = a >> zeros;
            int s = 1;
            uint low = b.data[0] & 7;
            if ((zeros & 1) != 0 && (low == 3 || low == 5))
                s = -1;
            if ((b.data[0] & 3) == 3 && (odd.data[0] & 3) == 3)
                s = -s;
            if (odd.IsWord(1))
                return s;
            return s * Jacobi(b % odd, odd);
        }

        static int TrailingZeros(BigInteger value)
        {
            int zeros = 0;
            for (int i = 0; i < value.dataLength; ++i)
            {
                uint word = value.data[i];
                if (word == 0)
                {
                    zeros += 32;
                    continue;
                }
                while ((word & 1) == 0)
                {
                    ++zeros;
                    word >>= 1;
                }
                break;
            }
            return zeros;
        }

        // Bit by bit from the top: a bit stays set while the square does not exceed this.
        public BigInteger Sqrt()
        {
            if (IsNegative)
                throw new ArgumentException("The square root of a negative value is not defined.");
            int bits = BitCount();
            bits = (bits & 1) != 0 ? (bits >> 1) + 1 : bits >> 1;
            int words = bits >> 5;
            int bit = bits & 31;
            uint mask;
            if (bit == 0)
                mask = 0x80000000;
            else
            {
                mask = 1u << bit;
                ++words;
            }
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(words, 1);
            for (int i = words - 1; i >= 0; --i)
            {
                while (mask != 0)
                {
                    result.data[i] ^= mask;
                    // r * r > x exactly when r > x / r; the square of a trial
                    // root near the top of the range would not fit.
                    if (result > this / result)
                        result.data[i] ^= mask;
                    mask >>= 1;
                }
                mask = 0x80000000;
            }
            result.Trim();
            return result;
        }

        // ---- random values

        public void FillRandomBits(int bits, Random generator)
        {
            int words = bits >> 5;
            int rest = bits & 31;
            if (rest != 0)
                ++words;
            if (words > kMaxLength)
                throw new ArithmeticException("The number of required bits exceeds the capacity.");
            for (int i = 0; i < words; ++i)
                data[i] = (uint)(generator.NextDouble() * 4294967296.0);
            for (int i = words; i < kMaxLength; ++i)
                data[i] = 0;
            if (rest != 0)
            {
                data[words - 1] |= 1u << (rest - 1);
                data[words - 1] &= 0xFFFFFFFF >> (32 - rest);
            }
            else
                data[words - 1] |= 0x80000000;
            dataLength = Math.Max(words, 1);
        }

        public static BigInteger RandomProbablePrime(int bits, int rounds, Random generator)
        {
            BigInteger result = new BigInteger();
            do
            {
                result.FillRandomBits(bits, generator);
                result.data[0] |= 1;
            } while (!result.IsProbablePrime(rounds));
            return result;
        }

        public BigInteger RandomCoprime(int bits, Random generator)
        {
            BigInteger result = new BigInteger();
            do
                result.FillRandomBits(bits, generator);
            while (!result.Gcd(this).IsWord(1));
            return result;
        }

        // A test base a with 2 <= a < n.
        static BigInteger RandomBase(BigInteger n, int bits, Random generator)
        {
            BigInteger a = new BigInteger();
            do
            {
                int testBits = 0;
                while (testBits < 2)
                    testBits = (int)(generator.NextDouble() * bits);
                a.FillRandomBits(testBits, generator);
            } while (a.IsWord(1));
            return a;
        }

        // The answer for 0, 1, 2, 3 and even values; null for the rest.
        static bool? SmallCase(BigInteger n)
        {
            if (n.IsWord(0) || n.IsWord(1))
                return false;
            if (n.IsWord(2) || n.IsWord(3))
                return true;
            if ((n.data[0] & 1) == 0)
                return false;
            return null;
        }

        static bool SharesFactor(BigInteger a, BigInteger n)
        {
            BigInteger g = a.Gcd(n);
            return g.dataLength == 1 && g.data[0] != 1;
        }

        // ---- probable-prime tests

        public bool FermatTest(int rounds)
        {
            BigInteger n = Abs();
            bool? small = SmallCase(n);
            if (small.HasValue)
                return small.Value;
            int bits = n.BitCount();
            BigInteger nMinusOne = n - 1;
            Random generator = new Random();
            for (int round = 0; round < rounds; ++round)
            {
                BigInteger a = RandomBase(n, bits, generator);
                if (SharesFactor(a, n))
                    return false;
                if (!a.ModPow(nMinusOne, n).IsWord(1))
                    return false;
            }
            return true;
        }

        public bool MillerRabinTest(int rounds)
        {
            BigInteger n = Abs();
            bool? small = SmallCase(n);
            if (small.HasValue)
                return small.Value;
            int bits = n.BitCount();
            BigInteger nMinusOne = n - 1;
            int s = TrailingZeros(nMinusOne);
            BigInteger t = nMinusOne >> s;
            Random generator = new Random();
            for (int round = 0; round < rounds; ++round)
            {
                BigInteger a = RandomBase(n, bits, generator);
                if (SharesFactor(a, n))
                    return false;
                if (!StrongRound(a, n, nMinusOne, s, t))
                    return false;
            }
            return true;
        }

        static bool StrongRound(BigInteger a, BigInteger n, BigInteger nMinusOne, int s, BigInteger t)
        {
            BigInteger b = a.ModPow(t, n);
            if (b.IsWord(1))
                return true;
            for (int j = 0; j < s; ++j)
            {
                if (b == nMinusOne)
                    return true;
                b = (b * b) % n;
            }
            return false;
        }

        public bool SolovayStrassenTest(int rounds)
        {
            BigInteger n = Abs();
            bool? small = SmallCase(n);
            if (small.HasValue)
                return small.Value;
            int bits = n.BitCount();
            BigInteger nMinusOne = n - 1;
            BigInteger half = nMinusOne >> 1;
            Random generator = new Random();
            for (int round = 0; round < rounds; ++round)
            {
                BigInteger a = RandomBase(n, bits, generator);
                if (SharesFactor(a, n))
                    return false;
                BigInteger e = a.ModPow(half, n);
                if (e == nMinusOne)
                    e = -1;
                if (e != new BigInteger(Jacobi(a, n)))
                    return false;
            }
            return true;
        }

        public bool LucasStrongTest()
        {
            BigInteger n = Abs();
            bool? small = SmallCase(n);
            if (small.HasValue)
                return small.Value;
            return LucasStrongCore(n);
        }

        static bool LucasStrongCore(BigInteger n)
        {
            // Selfridge's parameters: D = 5, -7, 9, -11, ... until Jacobi(D, n) = -1.
            long d = 5, sign = -1;
            int rejected = 0;
            while (true)
            {
                int symbol = Jacobi(d, n);
                if (symbol == -1)
                    break;
                if (symbol == 0 && new BigInteger(Math.Abs(d)) < n)
                    return false;
                if (rejected == 20)
                {
                    // A perfect square never finds its D.
                    BigInteger root = n.Sqrt();
                    if (root * root == n)
                        return false;
                }
                d = (Math.Abs(d) + 2) * sign;
                sign = -sign;
                ++rejected;
            }
            BigInteger q = new BigInteger(1 - d) >> 2;
            BigInteger nPlusOne = n + 1;
            int s = TrailingZeros(nPlusOne);
            BigInteger t = nPlusOne >> s;
            BigInteger mu = BarrettConstant(n);
            BigInteger[] lucas = LucasCore(1, q, t, n, mu, 0);
            bool probable = lucas[0].IsWord(0) || lucas[1].IsWord(0);
            for (int r = 1; r < s; ++r)
            {
                if (!probable)
                {
                    lucas[1] = (n.BarrettReduce(lucas[1] * lucas[1], n, mu) - (lucas[2] << 1)) % n;
                    probable = lucas[1].IsWord(0);
                }
                lucas[2] = n.BarrettReduce(lucas[2] * lucas[2], n, mu);
            }
            if (probable && n.Gcd(q).IsWord(1))
            {
                if (lucas[2].IsNegative)
                    lucas[2] = lucas[2] + n;
                BigInteger c = (q * Jacobi(q, n)) % n;
                if (c.IsNegative)
                    c = c + n;
                probable = lucas[2] == c;
            }
            return probable;
        }

        public bool IsProbablePrime(int rounds)
        {
            BigInteger n = Abs();
            if (DividedBySmallPrime(n))
                return false;
            return n.MillerRabinTest(rounds);
        }

        // A strong test to base 2, then the strong Lucas test.
        public bool IsProbablePrime()
        {
            BigInteger n = Abs();
            bool? small = SmallCase(n);
            if (small.HasValue)
                return small.Value;
            if (DividedBySmallPrime(n))
                return false;
            BigInteger nMinusOne = n - 1;
            int s = TrailingZeros(nMinusOne);
            if (!StrongRound(2, n, nMinusOne, s, nMinusOne >> s))
                return false;
            return LucasStrongCore(n);
        }

        static bool DividedBySmallPrime(BigInteger n)
        {
            foreach (int prime in SmallPrimes)
            {
                BigInteger p = prime;
                if (p >= n)
                    break;
                if ((n % p).IsWord(0))
                    return true;
            }
            return false;
        }

        // ---- Lucas sequences

        // (U_k mod n, V_k mod n, Q^k mod n).
        public static BigInteger[] LucasSequence(BigInteger p, BigInteger q, BigInteger k, BigInteger n)
        {
            if (k.IsWord(0))
                return new BigInteger[] { 0, 2 % n, 1 % n };
            BigInteger mu = BarrettConstant(n);
            int s = TrailingZeros(k);
            return LucasCore(p, q, k >> s, n, mu, s);
        }

        // For odd k, doubled s times at the end. Remainders keep the dividend's
        // sign, so U and V may come out negative.
        static BigInteger[] LucasCore(BigInteger p, BigInteger q, BigInteger k, BigInteger n, BigInteger mu, int s)
        {
            if ((k.data[0] & 1) == 0)
                throw new ArgumentException("k must be odd.");
            int bits = k.BitCount();
            uint mask = 1u << ((bits - 1) & 31);
            BigInteger v = 2 % n, qk = 1 % n, w = p % n, u = qk;
            bool first = true;
            for (int i = k.dataLength - 1; i >= 0; --i)
            {
                while (mask != 0)
                {
                    if (i == 0 && mask == 1)
                        break;
                    if ((k.data[i] & mask) != 0)
                    {
                        u = (u * w) % n;
                        v = ((v * w) - (p * qk)) % n;
                        w = (n.BarrettReduce(w * w, n, mu) - ((qk * q) << 1)) % n;
                        if (first)
                            first = false;
                        else
                            qk = n.BarrettReduce(qk * qk, n, mu);
                        qk = (qk * q) % n;
                    }
                    else
                    {
                        u = ((u * v) - qk) % n;
                        w = ((v * w) - (p * qk)) % n;
                        v = (n.BarrettReduce(v * v, n, mu) - (qk << 1)) % n;
                        if (first)
                        {
                            qk = q % n;
                            first = false;
                        }
                        else
                            qk = n.BarrettReduce(qk * qk, n, mu);
                    }
                    mask >>= 1;
                }
                mask = 0x80000000;
            }
            u = ((u * v) - qk) % n;
            v = ((v * w) - (p * qk)) % n;
            if (first)
                first = false;
            else
                qk = n.BarrettReduce(qk * qk, n, mu);
            qk = (qk * q) % n;
            for (int i = 0; i < s; ++i)
            {
                u = (u * v) % n;
                v = ((v * v) - (qk << 1)) % n;
                if (first)
                {
                    qk = q % n;
                    first = false;
                }
                else
                    qk = n.BarrettReduce(qk * qk, n, mu);
            }
            return new BigInteger[] { u, v, qk };
        }
    }
}
