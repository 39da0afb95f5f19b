// The contract of a stored type's handler: the type it stores, the code older
// headers name it by, the hash headers name it by now, and its read and write.
using System;
using QortaEngine;

public abstract class TolqType
{
    const byte kNoKey = 255;
    const string kNoReadInto = "This type cannot be loaded into an existing object: ";
    const string kNoRead = "This type cannot be loaded: ";
    const string kNoReadEnd = " has no reader.";

    public Type type;
    // The code older headers name this type with; 255 when it has none.
    public byte key;
    // What entry headers store to name the type; see HashOfTypeName.
    public int hash;

    protected TolqType(Type type)
    {
        key = kNoKey;
        this.type = type;
        hash = HashOfTypeName(type);
    }

    public virtual void ReadInto(TolqReader reader, object existing)
    {
        Debug.LogLevel2(kNoReadInto + type.FullName + ".");
    }

    public virtual object Read(TolqReader reader)
    {
        Debug.LogLevel2(kNoRead + type.FullName + kNoReadEnd);
        return null;
    }

    public abstract void Write(object value, TolqWriter writer);

    // A new unnamed game object's component of type T: the one it already has
    // (its transform) or one added to it.
    public static T CreateComponent<T>() where T : Component
    {
        GameObject gameObject = new GameObject();
        T component = gameObject.GetComponent<T>();
        if (component == null)
            component = gameObject.AddComponent<T>();
        return component;
    }

    // A component of type T on a new game object, filled by read; the caller
    // owns it. One that could not be filled is not left in the scene.
    public static T ReadOnNewObject<T>(Action<T> read) where T : Component
    {
        T component = CreateComponent<T>();
        try
        {
            read(component);
        }
        catch
        {
            QortaEngine.Object.DestroyImmediateDefault(component.gameObject);
            throw;
        }
        return component;
    }

    // Paul Hsieh's SuperFastHash over the UTF-16 units of the full name, one
    // unit standing for one 16-bit word, seeded with the number of units.
    // Stored saves name their types with it: it must never change.
    public static int HashOfTypeName(Type type) { return HashOfName(type.FullName); }

    public static int HashOfName(string name)
    {
        if (string.IsNullOrEmpty(name))
            return 0;
        uint h = (uint)name.Length;
        int i = 0;
        for (int pairs = name.Length / 2; pairs > 0; --pairs)
        {
            h += name[i];
            uint t = ((uint)name[i + 1] << 11) ^ h;
            h = (h << 16) ^ t;
            i += 2;
            h += h >> 11;
        }
        if ((name.Length & 1) != 0)
        {
            h += name[i];
            h ^= h << 11;
            h += h >> 17;
        }
        h ^= h << 3;
        h += h >> 5;
        h ^= h << 4;
        h += h >> 17;
        h ^= h << 25;
        h += h >> 6;
        return unchecked((int)h);
    }

    // Unboxes a value whose run-time type is T, or an enumeration over T; no
    // widening, so a short never passes for an int. Raises before anything is
    // written.
    protected static T Unbox<T>(object value) where T : struct
    {
        if (value == null)
            throw new NullReferenceException("A null value cannot be stored as " + typeof(T).FullName + ".");
        Type valueType = value.GetType();
        if (valueType != typeof(T) && !(valueType.IsEnum && Enum.GetUnderlyingType(valueType) == typeof(T)))
            throw new InvalidCastException("A " + valueType.FullName + " cannot be stored as " + typeof(T).FullName + ".");
        return (T)value;
    }

    // Null, or an instance of T or of a subclass.
    protected static T Check<T>(object value) where T : class
    {
        if (value != null && !(value is T))
            throw new InvalidCastException("A " + value.GetType().FullName + " cannot be stored as " + typeof(T).FullName + ".");
        return (T)value;
    }
}
