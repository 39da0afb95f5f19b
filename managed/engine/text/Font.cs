// A font asset: its characters, face names and, for a dynamic font, the glyphs
// it renders into its texture on request.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Font : Object
    {
        public delegate void TextureRebuiltHandler();

        TextureRebuiltHandler m_FontTextureRebuildCallback;

        public Font() { Internal_CreateFont(this, null); }

        public Font(string name) { Internal_CreateFont(this, name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateFont(Font self, string name);

        // The material text in this font draws with by default.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, TypefaceStyle style);

        public void RequestCharactersInTexture(string characters, int size) { RequestCharactersInTexture(characters, size, TypefaceStyle.Normal); }

        public void RequestCharactersInTexture(string characters) { RequestCharactersInTexture(characters, 0, TypefaceStyle.Normal); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, TypefaceStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size) { return GetCharacterInfo(ch, out info, size, TypefaceStyle.Normal); }

        public bool GetCharacterInfo(char ch, out CharacterInfo info) { return GetCharacterInfo(ch, out info, 0, TypefaceStyle.Normal); }

        public extern bool dynamic { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The handler the engine runs after the font's glyph texture was rebuilt.
        public event TextureRebuiltHandler textureRebuilt
        {
            add { m_FontTextureRebuildCallback = (TextureRebuiltHandler)Delegate.Combine(m_FontTextureRebuildCallback, value); }
            remove { m_FontTextureRebuildCallback = (TextureRebuiltHandler)Delegate.Remove(m_FontTextureRebuildCallback, value); }
        }

        public TextureRebuiltHandler textureRebuiltHandler
        {
            get { return m_FontTextureRebuildCallback; }
            set { m_FontTextureRebuildCallback = value; }
        }

        // Called by the engine after the font's glyph texture was rebuilt.
        void InvokeTextureRebuilt_Internal()
        {
            if (m_FontTextureRebuildCallback != null)
                m_FontTextureRebuildCallback();
        }

        // The vertices a text can need: four a character and four more.
        public static int MaxVerticesForText(string text) { return text.Length * 4 + 4; }
    }
}
