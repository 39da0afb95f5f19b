// A form for a web POST: text fields give a URL-encoded body; the first data
// field (a file or raw bytes) switches the whole form to multipart/form-data.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;

namespace QortaEngine
{
    public sealed class WebForm
    {
        const int kBoundaryLength = 40;
        static readonly char[] s_HeaderBreaks = { '\r', '\n', '\0' };
        static readonly byte[] s_PngSignature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

        readonly List<byte[]> m_FieldData;
        readonly List<string> m_FieldNames;
        readonly List<string> m_FileNames;
        readonly List<string> m_ContentTypes;
        readonly byte[] m_Boundary;
        bool m_HasFiles;

        public WebForm()
        {
            m_FieldData = new List<byte[]>();
            m_FieldNames = new List<string>();
            m_FileNames = new List<string>();
            m_ContentTypes = new List<string>();
            // Letters and digits only, drawn from the scripts' generator.
            m_Boundary = new byte[kBoundaryLength];
            for (int i = 0; i < kBoundaryLength; i++)
            {
                int v = Random.IntInRange(48, 110);
                if (v > 57) v += 7;
                if (v > 90) v += 6;
                m_Boundary[i] = (byte)v;
            }
        }

        public void AddTextField(string name, string value) { AddTextFieldWithEncoding(name, value, Encoding.UTF8); }

        public void AddTextFieldWithEncoding(string name, string value, Encoding encoding)
        {
            // Everything is computed before the lists change, so a throw leaves them in step.
            byte[] bytes = encoding.GetBytes(value);
            string contentType = "text/plain; charset=\"" + encoding.WebName + "\"";
            Append(name, null, bytes, contentType);
        }

        public void AddIntegerField(string name, int value)
        {
            AddTextField(name, value.ToString(CultureInfo.InvariantCulture));
        }

        public void AddBinaryData(string name, byte[] bytes) { AddFileData(name, bytes, null, null); }

        public void AddBinaryDataWithFileName(string name, byte[] bytes, string fileName) { AddFileData(name, bytes, fileName, null); }

        // The form keeps the caller's array, not a copy.
        public void AddFileData(string name, byte[] bytes, string fileName, string contentType)
        {
            bool png = bytes.Length > 8;
            for (int i = 0; png && i < s_PngSignature.Length; i++)
                png = bytes[i] == s_PngSignature[i];
            if (fileName == null)
                fileName = name + (png ? ".png" : ".dat");
            if (contentType == null)
                contentType = png ? "image/png" : "application/octet-stream";
            // The content type goes into the part's header block as it is: a line
            // break or NUL in it would end the header line and start a forged one.
            if (contentType.IndexOfAny(s_HeaderBreaks) >= 0)
                throw new ArgumentException("A content type must not hold a line break or NUL.", "contentType");
            Append(name, fileName, bytes, contentType);
            m_HasFiles = true;
        }

        void Append(string name, string fileName, byte[] bytes, string contentType)
        {
            // A null name would only fail later, in every read of the body.
            if (name == null)
                throw new ArgumentNullException("name");
            m_FieldNames.Add(name);
            m_FileNames.Add(fileName);
            m_FieldData.Add(bytes);
            m_ContentTypes.Add(contentType);
        }

        // A new table on every call, holding the content type only.
        public Hashtable headers
        {
            get
            {
                Hashtable table = new Hashtable();
                if (m_HasFiles)
                    table["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(m_Boundary) + "\"";
                else
                    table["Content-Type"] = "application/x-www-form-urlencoded";
                return table;
            }
        }

        public byte[] body
        {
            get
            {
                using (MemoryStream output = new MemoryStream(1024))
                {
                    if (m_HasFiles)
                        WriteMultipart(output);
                    else
                        WriteUrlEncoded(output);
                    return output.ToArray();
                }
            }
        }

        static void Write(MemoryStream output, byte[] bytes) { output.Write(bytes, 0, bytes.Length); }

        static void WriteAscii(MemoryStream output, string text) { Write(output, Encoding.ASCII.GetBytes(text)); }

        void WriteMultipart(MemoryStream output)
        {
            for (int i = 0; i < m_FieldNames.Count; i++)
            {
                WriteAscii(output, "\r\n--");
                Write(output, m_Boundary);
                WriteAscii(output, "\r\nContent-Type: ");
                Write(output, Encoding.UTF8.GetBytes(m_ContentTypes[i]));
                WriteAscii(output, "\r\nContent-Disposition: form-data; name=\"");
                Write(output, Encoding.UTF8.GetBytes(HeaderName(m_FieldNames[i])));
                WriteAscii(output, "\"");
                if (m_FileNames[i] != null)
                {
                    WriteAscii(output, "; filename=\"");
                    Write(output, Encoding.UTF8.GetBytes(HeaderName(m_FileNames[i])));
                    WriteAscii(output, "\"");
                }
                WriteAscii(output, "\r\n\r\n");
                Write(output, m_FieldData[i]);
            }
            WriteAscii(output, "\r\n--");
            Write(output, m_Boundary);
            WriteAscii(output, "--\r\n");
        }

        void WriteUrlEncoded(MemoryStream output)
        {
            for (int i = 0; i < m_FieldNames.Count; i++)
            {
                if (i > 0)
                    WriteAscii(output, "&");
                Write(output, WebTranscoder.UrlEncodeBytes(Encoding.UTF8.GetBytes(m_FieldNames[i])));
                WriteAscii(output, "=");
                Write(output, WebTranscoder.UrlEncodeBytes(m_FieldData[i]));
            }
        }

        // A name goes into a quoted parameter as it is only when nothing in it
        // could end or escape the quotes or read as an encoded word; else it
        // becomes one (RFC 2047, Q encoding).
        static string HeaderName(string name)
        {
            if (WebTranscoder.SevenBitCleanWithEncoding(name, Encoding.UTF8) && name.IndexOf("=?", StringComparison.Ordinal) < 0
                && name.IndexOf('"') < 0 && name.IndexOf('\\') < 0)
                return name;
            return "=?" + Encoding.UTF8.HeaderName + "?Q?" + WebTranscoder.QEncodeTextWithEncoding(name, Encoding.UTF8) + "?=";
        }
    }
}
