// The utility library's big integer: 70 words of 32 bits (2240 bits) in two's
// complement, least significant word first, with its construction, text and
// byte forms, arithmetic, comparison, bitwise and shift operators. Every
// operation but SetBit, ClearBit and FillRandomBits returns a new object;
// results outside [-2^2239, 2^2239 - 1] raise an arithmetic error.
using System;
using System.Text;

namespace QorExtensions
{
    public partial class BigInteger
    {
        const int kMaxLength = 70;
        const string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

        uint[] data;
        int dataLength;

        public BigInteger()
        {
            data = new uint[kMaxLength];
            dataLength = 1;
        }

        public BigInteger(long value)
        {
            data = new uint[kMaxLength];
            long rest = value;
            dataLength = 0;
            // A negative value keeps shifting in ones: every word is filled.
            while (rest != 0 && dataLength < kMaxLength)
            {
                data[dataLength++] = (uint)(rest & 0xFFFFFFFF);
                rest >>= 32;
            }
            if (dataLength == 0)
                dataLength = 1;
        }

        public BigInteger(ulong value)
        {
            data = new uint[kMaxLength];
            ulong rest = value;
            dataLength = 0;
            while (rest != 0 && dataLength < kMaxLength)
            {
                data[dataLength++] = (uint)(rest & 0xFFFFFFFF);
                rest >>= 32;
            }
            if (dataLength == 0)
                dataLength = 1;
        }

        public BigInteger(BigInteger other)
        {
            data = new uint[kMaxLength];
            dataLength = other.dataLength;
            Array.Copy(other.data, data, kMaxLength);
        }

        public BigInteger(string text, int radix)
        {
            BigInteger multiplier = new BigInteger(1);
            BigInteger result = new BigInteger();
            text = text.ToUpper(System.Globalization.CultureInfo.InvariantCulture).Trim();
            int limit = 0;
            if (text[0] == '-')
                limit = 1;
            for (int i = text.Length - 1; i >= limit; --i)
            {
                int digit = text[i];
                if (digit >= '0' && digit <= '9')
                    digit -= '0';
                else if (digit >= 'A' && digit <= 'Z')
                    digit = digit - 'A' + 10;
                else
                    digit = 9999999;
                if (digit >= radix)
                    throw new ArithmeticException("Invalid string in constructor.");
                if (limit == 1)
                    digit = -digit;
                result = result + multiplier * digit;
                if (i - 1 >= limit)
                    multiplier = multiplier * radix;
            }
            if (limit == 1 && !result.IsNegative)
                throw new ArithmeticException("Negative underflow in constructor.");
            if (limit == 0 && result.IsNegative)
                throw new ArithmeticException("Positive overflow in constructor.");
            data = result.data;
            dataLength = result.dataLength;
        }

        public BigInteger(byte[] bytes) : this(bytes, bytes.Length) {}

        // Big-endian: the last four bytes are word 0.
        public BigInteger(byte[] bytes, int count)
        {
            data = new uint[kMaxLength];
            int words = count >> 2;
            int leftOver = count & 3;
            if (leftOver != 0)
                ++words;
            if (words > kMaxLength || count > bytes.Length)
                throw new ArithmeticException("Byte overflow in constructor.");
            for (int i = count - 1, j = 0; i >= 3; i -= 4, ++j)
                data[j] = (uint)((bytes[i - 3] << 24) + (bytes[i - 2] << 16) + (bytes[i - 1] << 8) + bytes[i]);
            if (leftOver == 1)
                data[words - 1] = bytes[0];
            else if (leftOver == 2)
                data[words - 1] = (uint)((bytes[0] << 8) + bytes[1]);
            else if (leftOver == 3)
                data[words - 1] = (uint)((bytes[0] << 16) + (bytes[1] << 8) + bytes[2]);
            dataLength = Math.Max(words, 1);
            Trim();
        }

        // Most significant word first.
        public BigInteger(uint[] words)
        {
            data = new uint[kMaxLength];
            if (words.Length > kMaxLength)
                throw new ArithmeticException("Byte overflow in constructor.");
            for (int i = words.Length - 1, j = 0; i >= 0; --i, ++j)
                data[j] = words[i];
            dataLength = Math.Max(words.Length, 1);
            Trim();
        }

        public static implicit operator BigInteger(long value) { return new BigInteger(value); }
        public static implicit operator BigInteger(ulong value) { return new BigInteger(value); }
        public static implicit operator BigInteger(int value) { return new BigInteger((long)value); }
        public static implicit operator BigInteger(uint value) { return new BigInteger((ulong)value); }

        bool IsNegative { get { return (data[kMaxLength - 1] & 0x80000000) != 0; } }

        bool IsWord(uint value) { return dataLength == 1 && data[0] == value; }

        bool IsMostNegative
        {
            get
            {
                if (data[kMaxLength - 1] != 0x80000000)
                    return false;
                for (int i = 0; i < kMaxLength - 1; ++i)
                    if (data[i] != 0)
                        return false;
                return true;
            }
        }

        void Trim()
        {
            while (dataLength > 1 && data[dataLength - 1] == 0)
                --dataLength;
        }

        // Results that may be negative: every word counts, then the zero top is dropped.
        void TrimFromFull()
        {
            dataLength = kMaxLength;
            Trim();
        }

        // ---- arithmetic

        public static BigInteger operator +(BigInteger a, BigInteger b)
        {
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(a.dataLength, b.dataLength);
            ulong carry = 0;
            for (int i = 0; i < result.dataLength; ++i)
            {
                ulong sum = (ulong)a.data[i] + b.data[i] + carry;
                carry = sum >> 32;
                result.data[i] = (uint)sum;
            }
            if (carry != 0 && result.dataLength < kMaxLength)
                result.data[result.dataLength++] = (uint)carry;
            result.Trim();
            if (a.IsNegative == b.IsNegative && result.IsNegative != a.IsNegative)
                throw new ArithmeticException();
            return result;
        }

        public static BigInteger operator -(BigInteger a, BigInteger b)
        {
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(a.dataLength, b.dataLength);
            long borrow = 0;
            for (int i = 0; i < result.dataLength; ++i)
            {
                long difference = (long)a.data[i] - b.data[i] - borrow;
                result.data[i] = (uint)difference;
                borrow = difference < 0 ? 1 : 0;
            }
            if (borrow != 0)
            {
                for (int i = result.dataLength; i < kMaxLength; ++i)
                    result.data[i] = 0xFFFFFFFF;
                result.dataLength = kMaxLength;
            }
            result.Trim();
            if (a.IsNegative != b.IsNegative && result.IsNegative != a.IsNegative)
                throw new ArithmeticException();
            return result;
        }

        public static BigInteger operator ++(BigInteger a)
        {
            BigInteger result = new BigInteger(a);
            ulong carry = 1;
            int index = 0;
            while (carry != 0 && index < kMaxLength)
            {
                ulong sum = (ulong)result.data[index] + carry;
                result.data[index] = (uint)sum;
                carry = sum >> 32;
                ++index;
            }
            if (index > result.dataLength)
                result.dataLength = index;
            else
                result.Trim();
            if (!a.IsNegative && result.IsNegative)
                throw new ArithmeticException("Overflow in increment.");
            return result;
        }

        public static BigInteger operator --(BigInteger a)
        {
            BigInteger result = new BigInteger(a);
            bool borrow = true;
            int index = 0;
            while (borrow && index < kMaxLength)
            {
                borrow = result.data[index] == 0;
                --result.data[index];
                ++index;
            }
            if (index > result.dataLength)
                result.dataLength = index;
            result.Trim();
            if (a.IsNegative && !result.IsNegative)
                throw new ArithmeticException("Overflow in decrement.");
            return result;
        }

        public static BigInteger operator -(BigInteger a)
        {
            if (a.IsWord(0))
                return new BigInteger();
            BigInteger result = new BigInteger(a);
            for (int i = 0; i < kMaxLength; ++i)
                result.data[i] = ~a.data[i];
            ulong carry = 1;
            for (int i = 0; carry != 0 && i < kMaxLength; ++i)
            {
                ulong sum = (ulong)result.data[i] + carry;
                result.data[i] = (uint)sum;
                carry = sum >> 32;
            }
            if (result.IsNegative == a.IsNegative)
                throw new ArithmeticException("Overflow in negation.");
            result.TrimFromFull();
            return result;
        }

        public static BigInteger operator *(BigInteger a, BigInteger b)
        {
            bool aNegative = a.IsNegative, bNegative = b.IsNegative;
            // Magnitudes first; -2^2239 has none and raises the negation's overflow.
            if (aNegative)
                a = -a;
            if (bNegative)
                b = -b;
            uint[] product = new uint[a.dataLength + b.dataLength];
            for (int i = 0; i < a.dataLength; ++i)
            {
                if (a.data[i] == 0)
                    continue;
                ulong carry = 0;
                for (int j = 0; j < b.dataLength; ++j)
                {
                    ulong value = (ulong)a.data[i] * b.data[j] + product[i + j] + carry;
                    product[i + j] = (uint)value;
                    carry = value >> 32;
                }
                product[i + b.dataLength] = (uint)carry;
            }
            for (int i = kMaxLength; i < product.Length; ++i)
            {
                if (product[i] != 0)
                    throw new ArithmeticException("Multiplication overflow.");
            }
            BigInteger result = new BigInteger();
            result.dataLength = Math.Min(product.Length, kMaxLength);
            Array.Copy(product, result.data, result.dataLength);
            result.Trim();
            if (!result.IsNegative)
                return aNegative != bNegative ? -result : result;
            // The top bit is set: only -2^2239, reached by a product of 2^2239 with a minus sign, fits.
            if (aNegative != bNegative && result.data[kMaxLength - 1] == 0x80000000)
            {
                bool lowerZero = true;
                for (int i = 0; i < kMaxLength - 1 && lowerZero; ++i)
                    lowerZero = result.data[i] == 0;
                if (lowerZero)
                    return result;
            }
            throw new ArithmeticException("Multiplication overflow.");
        }

        public static BigInteger operator /(BigInteger a, BigInteger b)
        {
            BigInteger quotient, remainder;
            Divide(a, b, out quotient, out remainder);
            return quotient;
        }

        public static BigInteger operator %(BigInteger a, BigInteger b)
        {
            BigInteger quotient, remainder;
            Divide(a, b, out quotient, out remainder);
            return remainder;
        }

        // Truncated division: the quotient rounds toward zero and the
        // remainder takes the dividend's sign.
        static void Divide(BigInteger a, BigInteger b, out BigInteger quotient, out BigInteger remainder)
        {
            if (b.IsWord(0))
                throw new DivideByZeroException();
            bool aNegative = a.IsNegative, bNegative = b.IsNegative;
            BigInteger dividend = aNegative ? -a : a;
            BigInteger divisor = bNegative ? -b : b;
            if (dividend < divisor)
            {
                quotient = new BigInteger();
                remainder = new BigInteger(a);
                return;
            }
            quotient = new BigInteger();
            remainder = new BigInteger();
            if (divisor.dataLength == 1)
                DivideByWord(dividend, divisor.data[0], quotient, remainder);
            else
                DivideLong(dividend, divisor, quotient, remainder);
            if (aNegative != bNegative)
                quotient = -quotient;
            if (aNegative)
                remainder = -remainder;
        }

        static void DivideByWord(BigInteger dividend, uint divisor, BigInteger quotient, BigInteger remainder)
        {
            ulong rest = 0;
            for (int i = dividend.dataLength - 1; i >= 0; --i)
            {
                ulong part = (rest << 32) | dividend.data[i];
                quotient.data[i] = (uint)(part / divisor);
                rest = part % divisor;
            }
            quotient.dataLength = dividend.dataLength;
            quotient.Trim();
            remainder.data[0] = (uint)rest;
            remainder.dataLength = 1;
        }

        // Long division of magnitudes with a divisor of two or more words: both
        // are shifted until the divisor's top bit is set, so that each quotient
        // word estimated from the top words is at most two too large.
        static void DivideLong(BigInteger dividend, BigInteger divisor, BigInteger quotient, BigInteger remainder)
        {
            int n = divisor.dataLength;
            int m = dividend.dataLength - n;
            int shift = LeadingZeros(divisor.data[n - 1]);
            uint[] v = new uint[n];
            uint[] u = new uint[dividend.dataLength + 1];
            for (int i = n - 1; i > 0; --i)
                v[i] = shift == 0 ? divisor.data[i] : (divisor.data[i] << shift) | (divisor.data[i - 1] >> (32 - shift));
            v[0] = divisor.data[0] << shift;
            u[dividend.dataLength] = shift == 0 ? 0 : dividend.data[dividend.dataLength - 1] >> (32 - shift);
            for (int i = dividend.dataLength - 1; i > 0; --i)
                u[i] = shift == 0 ? dividend.data[i] : (dividend.data[i] << shift) | (dividend.data[i - 1] >> (32 - shift));
            u[0] = dividend.data[0] << shift;

            const ulong kBase = 0x100000000;
            for (int j = m; j >= 0; --j)
            {
                ulong top = ((ulong)u[j + n] << 32) | u[j + n - 1];
                ulong estimate = top / v[n - 1];
                ulong rest = top % v[n - 1];
                while (estimate >= kBase || estimate * v[n - 2] > ((rest << 32) | u[j + n - 2]))
                {
                    --estimate;
                    rest += v[n - 1];
                    if (rest >= kBase)
                        break;
                }
                long borrow = 0;
                for (int i = 0; i < n; ++i)
                {
                    ulong product = estimate * v[i];
                    long t = (long)u[i + j] - borrow - (long)(product & 0xFFFFFFFF);
                    u[i + j] = (uint)t;
                    borrow = (long)(product >> 32) - (t >> 32);
                }
                long last = (long)u[j + n] - borrow;
                u[j + n] = (uint)last;
                if (last < 0)
                {
                    // The estimate was one too large: add the divisor back.
                    --estimate;
                    ulong carry = 0;
                    for (int i = 0; i < n; ++i)
                    {
                        ulong sum = (ulong)u[i + j] + v[i] + carry;
                        u[i + j] = (uint)sum;
                        carry = sum >> 32;
                    }
                    u[j + n] = (uint)(u[j + n] + carry);
                }
                quotient.data[j] = (uint)estimate;
            }
            quotient.dataLength = m + 1;
            quotient.Trim();
            for (int i = 0; i < n; ++i)
                remainder.data[i] = shift == 0 ? u[i] : (u[i] >> shift) | (u[i + 1] << (32 - shift));
            remainder.dataLength = n;
            remainder.Trim();
        }

        static int LeadingZeros(uint word)
        {
            int count = 0;
            for (uint mask = 0x80000000; mask != 0 && (word & mask) == 0; mask >>= 1)
                ++count;
            return count;
        }

        // ---- shifts and bitwise operators

        // Bits shifted past the 2240th are lost without an error.
        public static BigInteger operator <<(BigInteger a, int shift)
        {
            BigInteger result = new BigInteger();
            int words = shift >> 5, bits = shift & 31;
            for (int i = kMaxLength - 1; i >= words; --i)
            {
                int from = i - words;
                uint value = a.data[from] << bits;
                if (bits != 0 && from > 0)
                    value |= a.data[from - 1] >> (32 - bits);
                result.data[i] = value;
            }
            result.TrimFromFull();
            return result;
        }

        // Arithmetic: a negative value stays negative.
        public static BigInteger operator >>(BigInteger a, int shift)
        {
            BigInteger result = new BigInteger();
            uint fill = a.IsNegative ? 0xFFFFFFFF : 0;
            int words = shift >> 5, bits = shift & 31;
            for (int i = 0; i < kMaxLength; ++i)
            {
                int from = i + words;
                uint low = from < kMaxLength ? a.data[from] : fill;
                uint high = from + 1 < kMaxLength ? a.data[from + 1] : fill;
                result.data[i] = bits == 0 ? low : (low >> bits) | (high << (32 - bits));
            }
            result.TrimFromFull();
            return result;
        }

        public static BigInteger operator ~(BigInteger a)
        {
            BigInteger result = new BigInteger();
            for (int i = 0; i < kMaxLength; ++i)
                result.data[i] = ~a.data[i];
            result.TrimFromFull();
            return result;
        }

        public static BigInteger operator &(BigInteger a, BigInteger b)
        {
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(a.dataLength, b.dataLength);
            for (int i = 0; i < result.dataLength; ++i)
                result.data[i] = a.data[i] & b.data[i];
            result.Trim();
            return result;
        }

        public static BigInteger operator |(BigInteger a, BigInteger b)
        {
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(a.dataLength, b.dataLength);
            for (int i = 0; i < result.dataLength; ++i)
                result.data[i] = a.data[i] | b.data[i];
            result.Trim();
            return result;
        }

        public static BigInteger operator ^(BigInteger a, BigInteger b)
        {
            BigInteger result = new BigInteger();
            result.dataLength = Math.Max(a.dataLength, b.dataLength);
            for (int i = 0; i < result.dataLength; ++i)
                result.data[i] = a.data[i] ^ b.data[i];
            result.Trim();
            return result;
        }

        // ---- comparison

        public static bool operator ==(BigInteger a, BigInteger b)
        {
            if (ReferenceEquals(a, null))
                return ReferenceEquals(b, null);
            return a.Equals(b);
        }

        public static bool operator !=(BigInteger a, BigInteger b) { return !(a == b); }

        public override bool Equals(object other)
        {
            BigInteger b = other as BigInteger;
            if (ReferenceEquals(b, null) || dataLength != b.dataLength)
                return false;
            for (int i = 0; i < dataLength; ++i)
            {
                if (data[i] != b.data[i])
                    return false;
            }
            return true;
        }

        public override int GetHashCode() { return ToString().GetHashCode(); }

        // Positive when a > b, negative when a < b.
        static int Compare(BigInteger a, BigInteger b)
        {
            if (a.IsNegative != b.IsNegative)
                return a.IsNegative ? -1 : 1;
            for (int i = Math.Max(a.dataLength, b.dataLength) - 1; i >= 0; --i)
            {
                if (a.data[i] != b.data[i])
                    return a.data[i] > b.data[i] ? 1 : -1;
            }
            return 0;
        }

        public static bool operator >(BigInteger a, BigInteger b) { return Compare(a, b) > 0; }
        public static bool operator <(BigInteger a, BigInteger b) { return Compare(a, b) < 0; }
        public static bool operator >=(BigInteger a, BigInteger b) { return a == b || a > b; }
        public static bool operator <=(BigInteger a, BigInteger b) { return a == b || a < b; }

        public static BigInteger Max(BigInteger a, BigInteger b) { return new BigInteger(a > b ? a : b); }
        public static BigInteger Min(BigInteger a, BigInteger b) { return new BigInteger(a < b ? a : b); }

        public BigInteger Abs() { return IsNegative ? -this : new BigInteger(this); }

        // ---- text, numbers and bytes

        public override string ToString() { return ToString(10); }

        public string ToString(int radix)
        {
            if (radix < 2 || radix > 36)
                throw new ArgumentException("Radix must lie from 2 to 36.");
            bool negative = IsNegative;
            // The most negative value has no negation, but its words read
            // unsigned are its magnitude, which the division by words takes.
            BigInteger value = negative ? (IsMostNegative ? new BigInteger(this) : -this) : this;
            if (value.IsWord(0))
                return "0";
            StringBuilder digits = new StringBuilder();
            BigInteger rest = new BigInteger(value);
            while (!rest.IsWord(0))
            {
                BigInteger quotient = new BigInteger();
                BigInteger remainder = new BigInteger();
                DivideByWord(rest, (uint)radix, quotient, remainder);
                uint digit = remainder.data[0];
                digits.Insert(0, digit < 10 ? (char)('0' + digit) : kDigits[(int)digit - 10]);
                rest = quotient;
            }
            if (negative)
                digits.Insert(0, '-');
            return digits.ToString();
        }

        public string ToHexText()
        {
            StringBuilder text = new StringBuilder(data[dataLength - 1].ToString("X"));
            for (int i = dataLength - 2; i >= 0; --i)
                text.Append(data[i].ToString("X8"));
            return text.ToString();
        }

        public int ToInt32() { return (int)data[0]; }

        public long ToInt64() { return (long)data[0] | ((long)data[1] << 32); }

        // Least significant byte first, without high zero bytes.
        public byte[] ToByteArray()
        {
            int bytes = (BitCount() + 7) >> 3;
            byte[] result = new byte[bytes];
            if (bytes == 0)
                return result;
            int position = 0;
            uint top = data[dataLength - 1];
            bool started = false;
            for (int shift = 24; shift >= 0; shift -= 8)
            {
                byte value = (byte)(top >> shift);
                if (value != 0)
                    started = true;
                if (started)
                    result[position++] = value;
            }
            for (int i = dataLength - 2; i >= 0; --i)
            {
                for (int shift = 24; shift >= 0; shift -= 8)
                    result[position++] = (byte)(data[i] >> shift);
            }
            Array.Reverse(result);
            return result;
        }

        public int BitCount()
        {
            Trim();
            uint top = data[dataLength - 1];
            int bits = 32;
            uint mask = 0x80000000;
            while (bits > 0 && (top & mask) == 0)
            {
                --bits;
                mask >>= 1;
            }
            return bits + ((dataLength - 1) << 5);
        }

        public void SetBit(uint bit)
        {
            uint word = bit >> 5;
            data[word] |= 1u << (int)(bit & 31);
            if (word >= dataLength)
                dataLength = (int)word + 1;
        }

        public void ClearBit(uint bit)
        {
            uint word = bit >> 5;
            if (word >= dataLength)
                return;
            data[word] &= ~(1u << (int)(bit & 31));
            if (dataLength > 1 && data[dataLength - 1] == 0)
                --dataLength;
        }
    }
}
