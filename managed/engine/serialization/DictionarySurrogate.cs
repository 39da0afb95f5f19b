// Stores a generic dictionary the way it stores itself, and restores it with
// the comparer it was stored with.
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace QortaEngine.Serialization
{
    public class DictionarySurrogate<TKey, TValue> : ISerializationSurrogate
    {
        // The entries the class library's dictionary writes for itself.
        const string kComparer = "Comparer";
        const string kKeyValuePairs = "KeyValuePairs";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            ((Dictionary<TKey, TValue>)obj).GetObjectData(info, context);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            var comparer = (IEqualityComparer<TKey>)info.GetValue(kComparer, typeof(IEqualityComparer<TKey>));
            var dictionary = new Dictionary<TKey, TValue>(comparer);
            // Version, comparer and hash size are always there; the pairs only when it held any.
            if (info.MemberCount > 3)
            {
                var pairs = (KeyValuePair<TKey, TValue>[])info.GetValue(kKeyValuePairs, typeof(KeyValuePair<TKey, TValue>[]));
                if (pairs != null)
                    foreach (KeyValuePair<TKey, TValue> pair in pairs)
                        dictionary.Add(pair.Key, pair.Value);
            }
            return dictionary;
        }
    }
}
