// The base of every texture as scripts see it: its size, sampling settings,
// texel size and device texture, and the process-wide texture settings.
// Width and height are virtual: only a render texture can change its size.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Texture : Object
    {
        public static extern int masterTextureLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern AnisotropicSetting anisotropicFiltering
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // -1 for either value selects its default (9 and 16).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetWidth(Texture t);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHeight(Texture t);

        public virtual int width
        {
            get { return Internal_GetWidth(this); }
            set { throw new Exception("Can't set the width of a texture; only a render texture's size can change."); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
            set { throw new Exception("Can't set the height of a texture; only a render texture's size can change."); }
        }

        public extern TextureFilter filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int anisoLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TextureWrap wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float mipMapBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Vector2 texelSize { get { Vector2 value; Internal_GetTexelSize(this, out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTexelSize(Texture t, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern IntPtr GetNativeTexturePtr();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetNativeTextureID();
    }
}
