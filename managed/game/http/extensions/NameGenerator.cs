// Pronounceable names from sample words by a character-level Markov chain:
// which character follows each run of `order` characters in the samples.
// A name is never handed out twice; once fifteen tries in one call found
// nothing new, every later name carries a Roman numeral.
using System;
using System.Collections.Generic;
using System.Text;

namespace QorExtensions
{
    public class NameGenerator
    {
        // Hyphens and double spaces in the samples become single word breaks.
        const string kHyphen = "-";
        const string kDoubleSpace = "  ";
        const string kWordBreak = " ";
        const string kNumeralBreak = " ";
        const string kZero = "NIL";
        const char kNoFollower = '?';
        const int kMaxNameLength = 12;
        const int kAttemptsBeforeNumeral = 15;
        const int kRomanLimit = 9999;

        static readonly string[][] kRomanRows = {
            new[] { "", "M", "MM", "MMM", "M(V)", "(V)", "(V)M", "(V)MM", "(V)MMM", "M(X)" },
            new[] { "", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM" },
            new[] { "", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC" },
            new[] { "", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX" },
        };
        static readonly int[] kRomanDivisors = { 1000, 100, 10, 1 };

        public readonly Dictionary<string, List<char>> followers = new Dictionary<string, List<char>>();
        public readonly List<string> samples = new List<string>();
        public readonly List<string> used = new List<string>();
        readonly int order;
        readonly int minLength;
        int repeatCount;

        public NameGenerator(IEnumerable<string> words, int minLength, int order)
        {
            this.order = Math.Max(order, 1);
            this.minLength = Math.Max(minLength, 1);
            foreach (string word in words)
            {
                string sample = word.Trim().ToUpperInvariant();
                if (sample.Length < this.order + 1)
                    continue;
                samples.Add(sample.Replace(kHyphen, kWordBreak).Replace(kDoubleSpace, kWordBreak));
            }
            foreach (string sample in samples)
            {
                for (int i = 0; i < sample.Length - this.order; ++i)
                {
                    string key = sample.Substring(i, this.order);
                    List<char> after;
                    if (!followers.TryGetValue(key, out after))
                    {
                        after = new List<char>();
                        followers[key] = after;
                    }
                    after.Add(sample[i + this.order]);
                }
            }
        }

        public int RepeatCount { get { return repeatCount; } }

        public string NextName()
        {
            int attempts = 0;
            while (true)
            {
                if (++attempts > kAttemptsBeforeNumeral)
                    ++repeatCount;
                string sample = samples[RandomUtil.Range(0, samples.Count)];
                int limit = Math.Min(sample.Length, kMaxNameLength);
                int start = RandomUtil.Range(0, sample.Length - order);
                StringBuilder grown = new StringBuilder(sample.Substring(start, order));
                while (grown.Length < limit)
                {
                    char next = NextChar(grown.ToString(grown.Length - order, order));
                    if (next == kNoFollower)
                        break;
                    grown.Append(next);
                }
                string name = Capitalise(grown.ToString());
                if (repeatCount > 0)
                    name += kNumeralBreak + ToRoman(repeatCount + 1);
                if (name.Length >= minLength && !used.Contains(name))
                {
                    used.Add(name);
                    return name;
                }
            }
        }

        // Draws until the name is not a sample word, at most maxRetries + 1
        // more times; the last name drawn is returned even if it is one.
        public string NextNewName(int maxRetries)
        {
            string name = NextName();
            for (int retries = 0; retries <= maxRetries && samples.Contains(name.ToUpperInvariant()); ++retries)
                name = NextName();
            return name;
        }

        public void ClearUsed() { used.Clear(); }

        public char NextChar(string key)
        {
            List<char> after;
            if (!followers.TryGetValue(key, out after))
                return kNoFollower;
            return after[RandomUtil.Range(0, after.Count)];
        }

        static string Capitalise(string name)
        {
            if (!name.Contains(kWordBreak))
                return name.Substring(0, 1) + name.Substring(1).ToLowerInvariant();
            List<string> words = new List<string>();
            foreach (string part in name.Split(' '))
            {
                if (part.Length > 0)
                    words.Add(CapitaliseWord(part));
            }
            return string.Join(kWordBreak, words.ToArray());
        }

        static string CapitaliseWord(string word)
        {
            if (word.Length <= 1)
                return word.ToUpperInvariant();
            return word.Substring(0, 1).ToUpperInvariant() + word.Substring(1).ToLowerInvariant();
        }

        // -9998 to 9998; thousands above three take the forms with a bar (V).
        public static string ToRoman(int number)
        {
            if (number <= -kRomanLimit || number >= kRomanLimit)
                throw new ArgumentOutOfRangeException("number", number, "Roman numerals go from -9998 to 9998");
            if (number == 0)
                return kZero;
            StringBuilder text = new StringBuilder();
            if (number < 0)
            {
                text.Append('-');
                number = -number;
            }
            for (int row = 0; row < kRomanDivisors.Length; ++row)
            {
                int digit = number / kRomanDivisors[row];
                text.Append(kRomanRows[row][digit]);
                number -= digit * kRomanDivisors[row];
            }
            return text.ToString();
        }
    }
}
