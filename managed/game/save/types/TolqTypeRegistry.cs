// The process-wide table that finds a handler by run-time type, by the
// one-byte code of older headers or by the 32-bit type hash that headers
// carry now.
using System;
using System.Collections.Generic;

public static class TolqEnumUtility
{
    public static bool IsEnum(Type type) { return type != null && type.IsSubclassOf(typeof(Enum)); }
}

// The handlers in the order they were entered. Lookups by code and by hash
// answer with the first handler entered under it, which several handlers
// sharing one legacy code depend on.
public sealed class TolqTypeTable
{
    const byte kNoKey = 255;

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
        // 255 is no code at all: a handler without one is never found by code.
        if (handler.key != kNoKey && m_FirstByKey[handler.key] == null)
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

    // The first lookup of a process that finds no table runs the start-up
    // (once: a start-up that made no table leaves every lookup answering null).
    static bool HasTable()
    {
        if (types == null && !Tolq.initialised)
            Tolq.Init();
        return types != null;
    }

    public static TolqType GetType(Type type)
    {
        if (!HasTable() || type == null)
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
        if (!HasTable())
            return null;
        TolqType handler = types.FindByKey(code);
        if (handler != null)
            lastFound = handler;
        return handler;
    }

    public static TolqType GetType(TolqTypeCode code) { return GetType((byte)code); }

    public static TolqType GetTypeByHash(int hash)
    {
        if (!HasTable())
            return null;
        TolqType handler = types.FindByHash(hash);
        if (handler != null)
            lastFound = handler;
        return handler;
    }
}
