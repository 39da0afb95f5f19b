// The text generator's public face: it remembers the last text and settings
// and skips the native layout when neither changed, copies each result list
// from the native side at most once per layout, and corrects settings that a
// font without glyph rendering on request cannot honour.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public TypefaceStyle fontStyle;
        public int alignment;
        public bool bestFit;
        public int bestFitMinSize;
        public int bestFitMaxSize;
        public bool updateBounds;
        public int verticalWrapMode;   // 1: overflow, the text may run past the bottom
        public int horizontalWrapMode; // 1: overflow, no wrapping
        public Vector2 extents;
        public Vector2 pivot;
        public bool generateOutOfBounds;

        // Colours that give the same bytes lay out the same text.
        static bool CompareColors(Color left, Color right)
        {
            Color32 a = left, b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        static bool CompareVector2(Vector2 left, Vector2 right)
        {
            return Mathf.NearlyEqual(left.x, right.x) && Mathf.NearlyEqual(left.y, right.y);
        }

        // Equal when a layout with one gives the layout with the other: floats
        // nearly equal, colours by their bytes, a destroyed font as null.
        public bool Equals(TextGenerationSettings other)
        {
            return CompareColors(color, other.color) && fontSize == other.fontSize && bestFitMinSize == other.bestFitMinSize &&
                   bestFitMaxSize == other.bestFitMaxSize && Mathf.NearlyEqual(lineSpacing, other.lineSpacing) &&
                   fontStyle == other.fontStyle && richText == other.richText && alignment == other.alignment &&
                   bestFit == other.bestFit && updateBounds == other.updateBounds &&
                   horizontalWrapMode == other.horizontalWrapMode && verticalWrapMode == other.verticalWrapMode &&
                   CompareVector2(extents, other.extents) && CompareVector2(pivot, other.pivot) &&
                   generateOutOfBounds == other.generateOutOfBounds && font == other.font;
        }
    }

    public sealed partial class TextGenerator : IDisposable
    {
        const string kSizeAndStyleWarning =
            "Font size and style overrides are only supported for dynamic fonts; the font's own size and style are used.";
        const string kBestFitWarning = "Best fit is only supported for dynamic fonts; the text is laid out at one size.";

        public TextGenerator() : this(50) {}

        // Room for capacity characters: four vertices each, one cursor
        // position after the last.
        public TextGenerator(int initialCapacity)
        {
            if (initialCapacity < 0)
                throw new ArgumentOutOfRangeException("initialCapacity", "The capacity cannot be negative");
            m_Verts = new List<UIVertex>((initialCapacity + 1) * 4);
            m_Characters = new List<UICharInfo>(initialCapacity + 1);
            m_Lines = new List<UILineInfo>(20);
            Init();
        }

        ~TextGenerator()
        {
            ((IDisposable)this).Dispose();
        }

        // Frees the native generator once; later calls find nothing to free.
        void IDisposable.Dispose()
        {
            if (m_Ptr == IntPtr.Zero)
                return;
            Dispose_cpp();
            m_Ptr = IntPtr.Zero;
        }

        // The next populate lays the text out again, changed or not.
        public void Invalidate()
        {
            m_HasGenerated = false;
        }

        public bool PopulateIfChanged(string str, TextGenerationSettings settings)
        {
            if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
                return m_LastValid;
            return PopulateAlways(str, settings);
        }

        public bool PopulateAlways(string str, TextGenerationSettings settings)
        {
            // Remembered as generated only once the native layout returned: a
            // call that raised (a disposed generator) is not skipped next time.
            m_HasGenerated = false;
            m_LastString = str;
            m_CachedVerts = false;
            m_CachedCharacters = false;
            m_CachedLines = false;
            m_LastSettings = settings;
            TextGenerationSettings v = ValidatedSettings(settings);
            m_LastValid = INTERNAL_CALL_Populate_Internal_cpp(this, str, v.font, ref v.color, v.fontSize, v.lineSpacing, v.fontStyle,
                v.richText, v.bestFit, v.bestFitMinSize, v.bestFitMaxSize, v.verticalWrapMode, v.horizontalWrapMode,
                v.updateBounds, v.alignment, v.extents.x, v.extents.y, v.pivot.x, v.pivot.y, v.generateOutOfBounds);
            m_HasGenerated = true;
            return m_LastValid;
        }

        // A font without glyphs rendered on request has one size and style and
        // cannot fit the text: those settings are dropped with a warning each.
        // The caller's value is left as it was.
        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != TypefaceStyle.Normal)
            {
                Debug.LogLevel1(kSizeAndStyleWarning);
                settings.fontSize = 0;
                settings.fontStyle = TypefaceStyle.Normal;
            }
            if (settings.bestFit)
            {
                Debug.LogLevel1(kBestFitWarning);
                settings.bestFit = false;
            }
            return settings;
        }

        // The width the text takes on one line; the generator keeps that layout.
        public float PreferredWidth(string str, TextGenerationSettings settings)
        {
            settings.horizontalWrapMode = 1;
            settings.verticalWrapMode = 1;
            settings.updateBounds = true;
            PopulateIfChanged(str, settings);
            return rectExtents.width;
        }

        // The height the text takes wrapped to the settings' width; the
        // generator keeps that layout.
        public float PreferredHeight(string str, TextGenerationSettings settings)
        {
            settings.verticalWrapMode = 1;
            settings.updateBounds = true;
            PopulateIfChanged(str, settings);
            return rectExtents.height;
        }

        public IList<UIVertex> verts
        {
            get
            {
                if (!m_CachedVerts)
                {
                    FillVertices(m_Verts);
                    m_CachedVerts = true;
                }
                return m_Verts;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CachedCharacters)
                {
                    FillCharacters(m_Characters);
                    m_CachedCharacters = true;
                }
                return m_Characters;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_CachedLines)
                {
                    FillLines(m_Lines);
                    m_CachedLines = true;
                }
                return m_Lines;
            }
        }

        // Fill a caller's list, reusing its storage; a null list is refused.
        public void FillVertices(List<UIVertex> vertices) { GetVerticesInternal(vertices); }

        public void FillCharacters(List<UICharInfo> characters) { GetCharactersInternal(characters); }

        public void FillLines(List<UILineInfo> lines) { GetLinesInternal(lines); }

        // The characters the last layout drew: the native layout writes four
        // vertices for each and nothing after the last, so every whole quad is
        // one character. Never more than the text's length, never negative.
        public int visibleCharacterCount
        {
            get
            {
                if (string.IsNullOrEmpty(m_LastString))
                    return 0;
                return Math.Min(m_LastString.Length, Math.Max(0, vertexCount / 4));
            }
        }
    }
}
