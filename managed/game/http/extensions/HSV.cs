// A colour in hue, saturation, value and alpha, with conversions to and from
// the engine's RGBA colour. The two use different hue scales: ToColor reads the
// hue as a fraction of a full turn, ColorToHSV writes it in degrees (-1 for
// black).
using System.Runtime.InteropServices;
using QortaEngine;

namespace QorExtensions.Colors
{
    [StructLayout(LayoutKind.Sequential)]
    public struct HSV
    {
        public float h;
        public float s;
        public float v;
        public float a;

        public HSV(float h, float s, float v) : this(h, s, v, 1f) {}

        public HSV(float h, float s, float v, float a)
        {
            this.h = h;
            this.s = s;
            this.v = v;
            this.a = a;
        }

        public Color ToColor()
        {
            // The grey and black shortcuts keep alpha 1.
            if (s == 0)
                return new Color(v, v, v, 1f);
            if (v == 0)
                return new Color(0f, 0f, 0f, 1f);
            float hf = (float)((double)h * 6.0);
            int i = Mathf.FloorToInt(hf);
            float f = (float)((double)hf - i);
            float p = (float)((double)v * (1.0 - s));
            float q = (float)((double)v * (1.0 - (double)s * f));
            float t = (float)((double)v * (1.0 - (double)s * (1.0 - f)));
            float r = 0f, g = 0f, b = 0f;
            switch (i)
            {
                case -1: r = v; g = p; b = q; break;
                case 0: r = v; g = t; b = p; break;
                case 1: r = q; g = v; b = p; break;
                case 2: r = p; g = v; b = t; break;
                case 3: r = p; g = q; b = v; break;
                case 4: r = t; g = p; b = v; break;
                case 5: r = v; g = p; b = q; break;
                case 6: r = v; g = t; b = p; break;
            }
            return new Color(Mathf.Clamp(r, 0f, 1f), Mathf.Clamp(g, 0f, 1f), Mathf.Clamp(b, 0f, 1f), Mathf.Clamp(a, 0f, 1f));
        }

        public static HSV ColorToHSV(float r, float g, float b, float a)
        {
            float[] components = { r, g, b };
            float min = Mathf.MinOfArray(components);
            float max = Mathf.MaxOfArray(components);
            float delta = max - min;
            if (max == 0)
                return new HSV(-1f, 0f, max, a);
            float s = delta / max;
            float h;
            // Red first: r == g == max takes the red sector.
            if (r == max)
                h = (g - b) / delta;
            else if (g == max)
                h = 2f + (b - r) / delta;
            else
                h = 4f + (r - g) / delta;
            h *= 60f;
            if (h < 0)
                h += 360f;
            return new HSV(h, s, max, a);
        }
    }
}
