// Every entry of a save read at once: values by tag in file order, with
// typed copies. ReadAll stores collections of objects; the getters cast
// each element to the type the caller asks for.
using System.Collections.Generic;
using QortaEngine;

public class TolqData
{
    const string kMissingTagMessage = "Tolq: no loaded data under the tag ";

    readonly Dictionary<string, object> loadedData = new Dictionary<string, object>();
    readonly List<string> m_Order = new List<string>();

    public TolqData()
    {
    }

    // The first value under a tag stays, as a scan by tag would find it.
    public void Add(string tag, object value)
    {
        if (loadedData.ContainsKey(tag))
            return;
        loadedData.Add(tag, value);
        m_Order.Add(tag);
    }

    public bool TagExists(string tag)
    {
        return tag != null && loadedData.ContainsKey(tag);
    }

    public string[] GetTags()
    {
        return m_Order.ToArray();
    }

    public T Load<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return default(T);
        return (T)value;
    }

    public T[] LoadArray<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (object[])value;
        var result = new T[stored.Length];
        for (int i = 0; i < stored.Length; i++)
            result[i] = (T)stored[i];
        return result;
    }

    public T[,] Load2DArray<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (object[,])value;
        int rows = stored.GetLength(0), columns = stored.GetLength(1);
        var result = new T[rows, columns];
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++)
                result[i, j] = (T)stored[i, j];
        return result;
    }

    public Dictionary<TKey, TValue> LoadDictionary<TKey, TValue>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (Dictionary<object, object>)value;
        var result = new Dictionary<TKey, TValue>(stored.Count);
        foreach (KeyValuePair<object, object> pair in stored)
            result.Add((TKey)pair.Key, (TValue)pair.Value);
        return result;
    }

    public List<T> LoadList<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (List<object>)value;
        var result = new List<T>(stored.Count);
        foreach (object element in stored)
            result.Add((T)element);
        return result;
    }

    public HashSet<T> LoadHashSet<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (HashSet<object>)value;
        var result = new HashSet<T>();
        foreach (object element in stored)
            result.Add((T)element);
        return result;
    }

    public Queue<T> LoadQueue<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        var stored = (Queue<object>)value;
        var result = new Queue<T>(stored.Count);
        foreach (object element in stored)
            result.Enqueue((T)element);
        return result;
    }

    // A stack enumerates from its top: push in reverse to keep the same top.
    public Stack<T> LoadStack<T>(string tag)
    {
        object value;
        if (!TryGet(tag, out value))
            return null;
        object[] topFirst = ((Stack<object>)value).ToArray();
        var result = new Stack<T>(topFirst.Length);
        for (int i = topFirst.Length - 1; i >= 0; i--)
            result.Push((T)topFirst[i]);
        return result;
    }

    bool TryGet(string tag, out object value)
    {
        if (tag != null && loadedData.TryGetValue(tag, out value))
            return true;
        value = null;
        Debug.LogLevel2(kMissingTagMessage + "\"" + tag + "\"");
        return false;
    }
}
