// Stores a generic list as its count, a typed array of its items and a version.
using System;
using System.Collections;
using System.Runtime.Serialization;

namespace QortaEngine.Serialization
{
    public class ListSurrogate : ISerializationSurrogate
    {
        internal static readonly ISerializationSurrogate Instance = new ListSurrogate();

        const string kCount = "_size";
        const string kItems = "_items";
        const string kVersion = "_version";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            var list = (ICollection)obj;
            Type elementType = obj.GetType().GetGenericArguments()[0];
            Array items = Array.CreateInstance(elementType, list.Count);
            list.CopyTo(items, 0);
            info.AddValue(kCount, list.Count);
            info.AddValue(kItems, items);
            info.AddValue(kVersion, 0);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            var list = (IList)Activator.CreateInstance(obj.GetType());
            int count = info.GetInt32(kCount);
            if (count == 0)
                return list;
            var items = (IEnumerable)info.GetValue(kItems, typeof(Array));
            IEnumerator item = items.GetEnumerator();
            for (int i = 0; i < count; ++i)
            {
                if (!item.MoveNext())
                    throw new InvalidOperationException("The stored list holds fewer items than its count");
                list.Add(item.Current);
            }
            return list;
        }
    }
}
