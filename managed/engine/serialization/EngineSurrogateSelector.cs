// Lets the class library's formatters store generic lists and dictionaries
// through the engine's surrogates; other types are left to the formatter.
using System;
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace QortaEngine.Serialization
{
    public class EngineSurrogateSelector : ISurrogateSelector
    {
        public ISerializationSurrogate GetSurrogate(Type type, StreamingContext context, out ISurrogateSelector selector)
        {
            if (type.IsGenericType)
            {
                Type definition = type.GetGenericTypeDefinition();
                if (definition == typeof(List<>))
                {
                    selector = this;
                    return ListSurrogate.Instance;
                }
                if (definition == typeof(Dictionary<,>))
                {
                    selector = this;
                    Type surrogate = typeof(DictionarySurrogate<,>).MakeGenericType(type.GetGenericArguments());
                    return (ISerializationSurrogate)Activator.CreateInstance(surrogate);
                }
            }
            selector = null;
            return null;
        }

        public void ChainSelector(ISurrogateSelector selector) { throw new NotImplementedException(); }

        public ISurrogateSelector GetNextSelector() { throw new NotImplementedException(); }
    }
}
