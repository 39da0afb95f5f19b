// Managed side of the WWW header target: the input is a response's header
// block as the device download hands it to scripts (one "Name: value" a line),
// read into the headers dictionary; the charset chosen from it then decodes
// the input's bytes, as the text getter does. Neither step may throw.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using QortaEngine;

namespace Fuzz
{
    public static class WWWHeadersFuzz
    {
        static Func<string, Dictionary<string, string>> s_Parse;
        static Func<Dictionary<string, string>, Encoding> s_Choose;
        static List<byte[]> s_Seeds;

        public static int Prepare()
        {
            const BindingFlags kInternalStatic = BindingFlags.NonPublic | BindingFlags.Static;
            s_Parse = (Func<string, Dictionary<string, string>>)Delegate.CreateDelegate(
                typeof(Func<string, Dictionary<string, string>>), typeof(WWW).GetMethod("ParseHeaderBlock", kInternalStatic));
            s_Choose = (Func<Dictionary<string, string>, Encoding>)Delegate.CreateDelegate(
                typeof(Func<Dictionary<string, string>, Encoding>), typeof(WWW).GetMethod("TextEncodingOf", kInternalStatic));
            return 1;
        }

        public static int Read(byte[] bytes)
        {
            Dictionary<string, string> headers = s_Parse(Encoding.UTF8.GetString(bytes));
            foreach (KeyValuePair<string, string> header in headers)
            {
                if (header.Key != "STATUS" && header.Key != header.Key.ToUpper())
                    throw new InvalidOperationException("a header name kept lower case: " + header.Key);
            }
            Encoding encoding = s_Choose(headers);
            return encoding.GetString(bytes).Length;
        }

        // ---- the seed corpus

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static List<byte[]> MakeSeeds()
        {
            string peer = "Server: BaseHTTP/0.6 Python/3.11.2\nDate: Thu, 17 Dec 2026 12:00:00 GMT\n";
            string[] blocks =
            {
                peer + "Content-Type: text/plain\nContent-Length: 5\n",
                peer + "Content-Type: text/plain; charset=\"utf-16\"; format=flowed\nContent-Length: 12\n",
                peer + "Content-Type: text/html;charset=iso-8859-1\nContent-Length: 3\n",
                peer + "Content-Type: text/plain; charset='koi8-r'\nContent-Length: 4\n",
                peer + "Content-Type: text/plain; charset=x-no-such-codec\nContent-Length: 4\n",
                peer + "Content-Type: application/json\nSet-Cookie: a=1, b=2\nContent-Length: 2\n",
                "HTTP/1.1 200 OK\n" + peer + "content-type: text/plain; CHARSET=UTF-8\n",
            };
            List<byte[]> seeds = new List<byte[]>();
            foreach (string block in blocks)
                seeds.Add(Encoding.UTF8.GetBytes(block));
            return seeds;
        }
    }
}
