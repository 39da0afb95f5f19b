// The contract of a stored type's handler and the process-wide table that
// finds a handler by run-time type, by the one-byte code of older headers or
// by the 32-bit type hash that headers carry now.
using System;
using System.Collections.Generic;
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
        Debug.LogError(kNoReadInto + type.FullName + ".");
    }

    public virtual object Read(TolqReader reader)
    {
        Debug.LogError(kNoRead + type.FullName + kNoReadEnd);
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

public static class TolqEnumUtility
{
    public static bool IsEnum(Type type) { return type != null && type.IsSubclassOf(typeof(Enum)); }
}

// The handlers in the order they were entered. Lookups by code and by hash
// answer with the first handler entered under it, which several handlers
// sharing one legacy code depend on.
public sealed class TolqTypeTable
{
    readonly Dictionary<Type, TolqType> m_ByType = new Dictionary<Type, TolqType>();
    readonly List<TolqType> m_Ordered = new List<TolqType>();
    readonly TolqType[] m_FirstByKey = new TolqType[256];
    readonly Dictionary<int, TolqType> m_FirstByHash = new Dictionary<int, TolqType>();

    public int Count { get { return m_Ordered.Count; } }
    public IList<TolqType> Ordered { get { return m_Ordered.AsReadOnly(); } }

    // A second handler of a type already present replaces it for lookups by
    // type; the first one keeps its place for codes and hashes.
    public void Add(TolqType handler)
    {
        if (handler == null)
            throw new ArgumentNullException("handler");
        m_ByType[handler.type] = handler;
        m_Ordered.Add(handler);
        if (m_FirstByKey[handler.key] == null)
            m_FirstByKey[handler.key] = handler;
        if (!m_FirstByHash.ContainsKey(handler.hash))
            m_FirstByHash.Add(handler.hash, handler);
    }

    public TolqType Find(Type type)
    {
        TolqType handler;
        return type != null && m_ByType.TryGetValue(type, out handler) ? handler : null;
    }

    public TolqType FindByKey(byte key) { return m_FirstByKey[key]; }

    public TolqType FindByHash(int hash)
    {
        TolqType handler;
        return m_FirstByHash.TryGetValue(hash, out handler) ? handler : null;
    }
}

public static class TolqTypeRegistry
{
    // Filled by the game's start-up registration; until then every lookup
    // answers null.
    public static TolqTypeTable types;
    // The last handler found, shared by the three lookups.
    public static TolqType lastFound;

    public static void Add(TolqType handler)
    {
        if (types == null)
            types = new TolqTypeTable();
        types.Add(handler);
    }

    public static TolqType GetType(Type type)
    {
        if (types == null || type == null)
            return null;
        if (lastFound != null && lastFound.type == type)
            return lastFound;
        lastFound = types.Find(type);
        if (lastFound != null)
            return lastFound;
        // Every enumeration is stored as its Int32 number under the hash of
        // System.Enum, through a handler made for this one lookup.
        if (TolqEnumUtility.IsEnum(type))
            return new TolqEnumType();
        return null;
    }

    // Always the first handler entered with the code, whichever was found last.
    public static TolqType GetType(byte code)
    {
        if (types == null)
            return null;
        TolqType handler = types.FindByKey(code);
        if (handler != null)
            lastFound = handler;
        return handler;
    }

    public static TolqType GetType(TolqTypeCode code) { return GetType((byte)code); }

    public static TolqType GetTypeByHash(int hash)
    {
        if (types == null)
            return null;
        TolqType handler = types.FindByHash(hash);
        if (handler != null)
            lastFound = handler;
        return handler;
    }
}
