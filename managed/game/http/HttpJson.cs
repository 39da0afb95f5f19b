// The HTTP library's JSON codec, used for Socket.IO payloads and by game code:
// the utility library's codec, except that a number without a decimal marker
// is decoded as a 64-bit integer.
using System;
using QorExtensions;

namespace HTTP
{
    public static class HttpJson
    {
        public static object Decode(string text, out bool success) { return JsonCodec.Wide.Decode(text, out success); }

        public static object Decode(string text)
        {
            bool success;
            return JsonCodec.Wide.Decode(text, out success);
        }

        public static object Decode(byte[] bytes)
        {
            bool success;
            return JsonCodec.Wide.Decode(bytes, out success);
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
