// The change-detecting store every UI setter uses: a field takes the new value
// only when it differs, and the caller refreshes only after a real change.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public static class PropertyChange
    {
        // Exact comparison: a stored NaN channel never equals anything.
        public static bool ChangeColor(ref Color field, Color value)
        {
            if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
                return false;
            field = value;
            return true;
        }

        public static bool ChangeValue<T>(ref T field, T value) where T : struct
        {
            if (EqualityComparer<T>.Default.Equals(field, value))
                return false;
            field = value;
            return true;
        }

        // The stored reference's own equality decides: a destroyed engine
        // object equals null, so replacing it by null is no change.
        public static bool ChangeReference<T>(ref T field, T value) where T : class
        {
            if ((field == null && value == null) || (field != null && field.Equals(value)))
                return false;
            field = value;
            return true;
        }
    }
}
