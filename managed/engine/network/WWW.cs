// A web request: it starts downloading (or uploading) when it is made and is
// read once done. The object holds only the handle of the native download;
// the native side does the transfer, this side shapes the request headers,
// parses the response header block and picks the text's encoding.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        // The native download; zero once disposed.
        internal IntPtr m_Ptr;

        // The native header text has no status line; a status line that a
        // back end puts first is kept whole under this key.
        const string kStatusPrefix = "HTTP/";
        const string kStatusKey = "STATUS";
        const string kHeaderSeparator = ": ";

        public WWW(string url) { InitWWW(url, null, null); }

        public WWW(string url, WebForm form)
        {
            string[] headers = FlattenedHeadersFrom(form.headers);
            InitWWW(url, form.body, headers);
        }

        public WWW(string url, byte[] postData) { InitWWW(url, postData, null); }

        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        // A download whose only result is its asset bundle, served from the
        // bundle cache when that version is there.
        public static WWW OpenCached(string url, int version) { return OpenCached(url, version, 0); }

        public static WWW OpenCached(string url, int version, uint crc) { return new WWW(url, version, crc); }

        public void Dispose() { DestroyWWW(true); }

        // A dropped request is not cancelled: it completes natively and is freed then.
        ~WWW() { DestroyWWW(false); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool enforceWebSecurityRestrictions();

        public static string EscapeUrl(string s) { return EscapeUrl(s, Encoding.UTF8); }

        public static string EscapeUrl(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return WebTranscoder.UrlEncodeTextWithEncoding(s, e);
        }

        public static string UnescapeUrl(string s) { return UnescapeUrl(s, Encoding.UTF8); }

        // Text without escapes comes back as the same object.
        public static string UnescapeUrl(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return WebTranscoder.UrlDecodeTextWithEncoding(s, e);
        }

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new QortaException("The response headers are read once the download is done.");
                return ParseHeaderBlock(responseHeadersString);
            }
        }

        extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new QortaException("The text is read once the download is done.");
                byte[] received = bytes;
                if (received == null)
                    return null;
                // isDone was checked above: the header text is read directly.
                Encoding encoding = TextEncodingOf(ParseHeaderBlock(responseHeadersString));
                return encoding.GetString(received, 0, received.Length);
            }
        }

        public string data { get { return text; } }

        // What escaped text is made of.
        internal static Encoding textEncoding { get { return Encoding.ASCII; } }

        // Empty while the download runs; null for a cached download.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Null when there is none.
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The whole body of a download of the URL when it finished at once, else "".
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string GetURL(string url);

        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int bytesDownloaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void LoadQortaWeb();

        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern WWW(string url, int version, uint crc);

        // A new texture holding the downloaded PNG or JPEG (the 8 x 8
        // placeholder while the download runs or for other bytes).
        public Texture2D texture { get { return GetTexture(false); } }
        public Texture2D textureNonReadable { get { return GetTexture(true); } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern Texture2D GetTexture(bool markNonReadable);

        // Replaces the texture's image with the downloaded one once the download is done.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void LoadImageIntoTexture(Texture2D tex);

        public AudioClip audioClip { get { return GetAudioClip(true); } }
        public AudioClip GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClip(threeD, stream, AudioType.UNKNOWN); }
        public AudioClip GetAudioClip(bool threeD, bool stream, AudioType audioType) { return GetAudioClipInternal(threeD, stream, false, audioType); }
        public AudioClip GetAudioClipCompressed(bool threeD, AudioType audioType) { return GetAudioClipInternal(threeD, false, true, audioType); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);

        // Null until the download is done.
        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The bundle the download holds; null while it runs.
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        static string[] FlattenedHeadersFrom(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key.ToString();
                flat[i++] = entry.Value.ToString();
            }
            return flat;
        }

        static string[] FlattenedHeadersFrom(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flat[i++] = entry.Key;
                flat[i++] = entry.Value;
            }
            return flat;
        }

        // One "Name: value" a line; names upper-cased, a later line replaces
        // an earlier one of the same name, lines without the separator are skipped.
        internal static Dictionary<string, string> ParseHeaderBlock(string block)
        {
            if (block == null)
                throw new ArgumentException("The response header text is null.");
            Dictionary<string, string> headers = new Dictionary<string, string>();
            StringReader reader = new StringReader(block);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith(kStatusPrefix))
                    {
                        headers[kStatusKey] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(kHeaderSeparator, StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                headers[line.Substring(0, separator).ToUpper()] = line.Substring(separator + kHeaderSeparator.Length);
            }
            return headers;
        }

        // The content type's charset, else UTF-8. The value is cut at the
        // next parameter before its quotes are taken off, so that a quoted
        // name followed by ";" loses both quotes.
        internal static Encoding TextEncodingOf(Dictionary<string, string> headers)
        {
            string contentType;
            if (!headers.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int at = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (at == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', at);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1);
            int end = name.IndexOf(';');
            if (end != -1)
                name = name.Substring(0, end);
            name = name.Trim().Trim('\'', '"');
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.LogMessage("Unsupported text encoding '" + name + "'; the text is read as UTF-8.");
            }
            return Encoding.UTF8;
        }
    }
}
