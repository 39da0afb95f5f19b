// The XML form of the game's records: one serializer per type, made once;
// documents are read with no DTD and no resolver, as saved data is outside
// input.
using System;
using System.Collections.Generic;
using System.IO;
using System.Xml;
using System.Xml.Serialization;

public static class XmlRecords
{
    static readonly Dictionary<Type, XmlSerializer> s_Serializers = new Dictionary<Type, XmlSerializer>();

    public static XmlSerializer For(Type type)
    {
        XmlSerializer serializer;
        if (!s_Serializers.TryGetValue(type, out serializer))
        {
            serializer = new XmlSerializer(type);
            s_Serializers.Add(type, serializer);
        }
        return serializer;
    }

    // Only the empty prefix: no namespace declarations are written.
    public static XmlSerializerNamespaces EmptyNamespaces()
    {
        XmlSerializerNamespaces namespaces = new XmlSerializerNamespaces();
        namespaces.Add("", "");
        return namespaces;
    }

    public static string Write<T>(T value)
    {
        using (StringWriter writer = new StringWriter())
        {
            For(typeof(T)).Serialize(writer, value, EmptyNamespaces());
            return writer.ToString();
        }
    }

    public static XmlReaderSettings SafeReading()
    {
        XmlReaderSettings settings = new XmlReaderSettings();
        settings.DtdProcessing = DtdProcessing.Prohibit;
        settings.XmlResolver = null;
        return settings;
    }

    public static object Read<T>(string text)
    {
        using (StringReader reader = new StringReader(text))
        using (XmlReader xml = XmlReader.Create(reader, SafeReading()))
            return For(typeof(T)).Deserialize(xml);
    }
}
