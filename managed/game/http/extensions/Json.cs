// The utility library's JSON codec: text to hash tables, array lists and boxed
// scalars (numbers without a decimal marker as 32-bit integers), decoded trees
// onto typed objects through their public fields, and values back to compact
// JSON. Readers report malformed text through the success flag, never by
// raising.
using System;

namespace QorExtensions
{
    public static class Json
    {
        public static object Decode(string text, out bool success) { return JsonCodec.Narrow.Decode(text, out success); }

        public static object Decode(string text)
        {
            bool success;
            return JsonCodec.Narrow.Decode(text, out success);
        }

        public static object Decode(byte[] bytes)
        {
            bool success;
            return JsonCodec.Narrow.Decode(bytes, out success);
        }

        public static T DecodeAs<T>(string text) where T : class { return ConvertTo(typeof(T), Decode(text)) as T; }

        public static T DecodeAs<T>(byte[] bytes) where T : class { return ConvertTo(typeof(T), Decode(bytes)) as T; }

        public static object FillObject(object target, string text) { return ConvertTo(target.GetType(), Decode(text), target); }

        public static object ConvertTo(Type type, object value) { return JsonCodec.ConvertTo(type, value, null); }

        public static object ConvertTo(Type type, object value, object target) { return JsonCodec.ConvertTo(type, value, target); }

        public static string Encode(object value) { return JsonCodec.Encode(value); }

        public static bool IsNumber(object value) { return JsonCodec.IsNumber(value); }
    }
}
