// Stencil-testing copies of materials, one per base material and reference
// value, shared by the graphics that need it and destroyed with its last user.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public static class StencilMaterialCache
    {
        public const string kStencilProperty = "_Stencil";
        public const string kStencilCompareProperty = "_StencilComp";
        // Shared with the mask's own copies: both name and warn alike.
        internal const string kVariantSuffix = ")";
        internal const string kMissingPropertyWarning = "Masking needs the stencil properties of its material's shader; ";
        internal const string kMissingPropertyEnd = " has none, so it is drawn unmasked.";
        const int kCompareEqual = 3;

        class Entry
        {
            public Material baseMaterial;
            public Material variant;
            public int users;
            public int stencilValue;
        }

        static readonly List<Entry> s_Entries = new List<Entry>();

        public static Material Acquire(Material baseMaterial, int stencilValue)
        {
            if (stencilValue <= 0 || baseMaterial == null)
                return null;
            if (!baseMaterial.HasPropertyByName(kStencilProperty))
            {
                Debug.LogLevel1WithContext(kMissingPropertyWarning + baseMaterial.name + kMissingPropertyEnd, baseMaterial);
                return null;
            }
            for (int i = 0; i < s_Entries.Count; ++i)
            {
                Entry entry = s_Entries[i];
                if (entry.baseMaterial == baseMaterial && entry.stencilValue == stencilValue)
                {
                    ++entry.users;
                    return entry.variant;
                }
            }
            Entry made = new Entry();
            made.users = 1;
            made.baseMaterial = baseMaterial;
            made.variant = new Material(baseMaterial);
            made.variant.name = "Stencil " + stencilValue + " (" + baseMaterial.name + kVariantSuffix;
            made.variant.hideFlags = HideFlags.HiddenNeverSaved;
            made.stencilValue = stencilValue;
            if (baseMaterial.HasPropertyByName(kStencilCompareProperty))
                made.variant.SetIntByName(kStencilCompareProperty, kCompareEqual);
            made.variant.SetIntByName(kStencilProperty, stencilValue);
            s_Entries.Add(made);
            return made.variant;
        }

        public static void Release(Material variant)
        {
            if (variant == null)
                return;
            for (int i = 0; i < s_Entries.Count; ++i)
            {
                Entry entry = s_Entries[i];
                if (entry.variant != variant)
                    continue;
                if (--entry.users == 0)
                {
                    UIObjectUtil.Destroy(entry.variant);
                    entry.baseMaterial = null;
                    s_Entries.RemoveAt(i);
                }
                return;
            }
        }
    }
}
