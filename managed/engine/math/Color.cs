// The float colour (the engine's ColorRGBA, channels never clamped) and the
// byte colour (PackedColor32). Only the conversion to bytes clamps; the gamma
// curves are the engine's, reached through Mathf.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Color
    {
        const string kIndexMessage = "Invalid Color index!";
        const string kTextTemplate = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
        // Shared with Color32's text forms.
        internal const string kChannelTemplate = "RGBA({0}, {1}, {2}, {3})";

        public float r, g, b, a;

        public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
        public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; this.a = 1f; }

        public static Color red { get { return new Color(1f, 0f, 0f, 1f); } }
        public static Color green { get { return new Color(0f, 1f, 0f, 1f); } }
        public static Color blue { get { return new Color(0f, 0f, 1f, 1f); } }
        public static Color white { get { return new Color(1f, 1f, 1f, 1f); } }
        public static Color black { get { return new Color(0f, 0f, 0f, 1f); } }
        // 235/255 and 4/255.
        public static Color yellow { get { return new Color(1f, 0.9215686321258545f, 0.01568627543747425f, 1f); } }
        public static Color cyan { get { return new Color(0f, 1f, 1f, 1f); } }
        public static Color magenta { get { return new Color(1f, 0f, 1f, 1f); } }
        public static Color midGray { get { return new Color(0.5f, 0.5f, 0.5f, 1f); } }
        public static Color gray { get { return new Color(0.5f, 0.5f, 0.5f, 1f); } }
        public static Color transparent { get { return new Color(0f, 0f, 0f, 0f); } }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return r;
                    case 1: return g;
                    case 2: return b;
                    case 3: return a;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: r = value; break;
                    case 1: g = value; break;
                    case 2: b = value; break;
                    case 3: a = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Color operator +(Color x, Color y) { return new Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
        public static Color operator -(Color x, Color y) { return new Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
        public static Color operator *(Color x, Color y) { return new Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
        public static Color operator *(Color x, float s) { return new Color(x.r * s, x.g * s, x.b * s, x.a * s); }
        public static Color operator *(float s, Color x) { return new Color(s * x.r, s * x.g, s * x.b, s * x.a); }
        public static Color operator /(Color x, float s) { return new Color(x.r / s, x.g / s, x.b / s, x.a / s); }

        public static bool operator ==(Color x, Color y) { return (Vector4)x == (Vector4)y; }
        public static bool operator !=(Color x, Color y) { return (Vector4)x != (Vector4)y; }

        public static implicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }
        public static implicit operator Color(Vector4 v) { return new Color(v.x, v.y, v.z, v.w); }

        public static Color Lerp(Color x, Color y, float t)
        {
            float u = Mathf.ClampZeroOne(t);
            return new Color((float)(x.r + ((double)y.r - x.r) * u), (float)(x.g + ((double)y.g - x.g) * u),
                             (float)(x.b + ((double)y.b - x.b) * u), (float)(x.a + ((double)y.a - x.a) * u));
        }

        public Color ScaleRgb(float factor) { return new Color(r * factor, g * factor, b * factor, a); }
        public Color ScaleAlpha(float factor) { return new Color(r, g, b, a * factor); }
        public Color ScaleRgbByColor(Color factor) { return new Color(r * factor.r, g * factor.g, b * factor.b, a); }

        // The three float weights sum to 1.0000000075, so white gives exactly 1.
        public float grayscale
        {
            get { return (float)((double)0.29899999499320984f * r + (double)0.5870000123977661f * g + (double)0.11400000005960464f * b); }
        }

        public Color linear
        {
            get
            {
                float lr = Mathf.GammaToLinearSpace(r);
                float lg = Mathf.GammaToLinearSpace(g);
                float lb = Mathf.GammaToLinearSpace(b);
                return new Color(lr, lg, lb, a);
            }
        }

        public Color gamma
        {
            get
            {
                float gr = Mathf.LinearToGammaSpace(r);
                float gg = Mathf.LinearToGammaSpace(g);
                float gb = Mathf.LinearToGammaSpace(b);
                return new Color(gr, gg, gb, a);
            }
        }

        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }

        public override int GetHashCode() { return ((Vector4)this).GetHashCode(); }

        public override string ToString() { return EngineString.Format(kTextTemplate, r, g, b, a); }

        public string ToString(string format)
        {
            return EngineString.Format(kChannelTemplate, r.ToString(format), g.ToString(format), b.ToString(format), a.ToString(format));
        }
    }

    // Object equality and hash are the runtime's defaults for value types.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r, g, b, a;

        public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

        // Truncates towards zero, so the result never leaves the two inputs' range.
        public static Color32 Lerp(Color32 x, Color32 y, float t)
        {
            float u = Mathf.ClampZeroOne(t);
            return new Color32((byte)(x.r + (double)(y.r - x.r) * u), (byte)(x.g + (double)(y.g - x.g) * u),
                               (byte)(x.b + (double)(y.b - x.b) * u), (byte)(x.a + (double)(y.a - x.a) * u));
        }

        // Truncation, not rounding: 0.999 gives 254, and every byte survives a
        // round trip through Color.
        public static implicit operator Color32(Color c)
        {
            byte r = ToByte(c.r);
            byte g = ToByte(c.g);
            byte b = ToByte(c.b);
            byte a = ToByte(c.a);
            return new Color32(r, g, b, a);
        }

        static byte ToByte(float channel) { return (byte)((double)Mathf.ClampZeroOne(channel) * 255f); }

        public static implicit operator Color(Color32 c) { return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f); }

        public override string ToString() { return EngineString.Format(Color.kChannelTemplate, r, g, b, a); }

        public string ToString(string format)
        {
            return EngineString.Format(Color.kChannelTemplate, r.ToString(format), g.ToString(format), b.ToString(format), a.ToString(format));
        }
    }
}
