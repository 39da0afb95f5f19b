// A dictionary that writes and reads itself inside the XML serializer, as
// entry elements each holding a key and a value element.
using System.Collections.Generic;
using System.Xml;
using System.Xml.Schema;
using System.Xml.Serialization;

public class XmlDictionary<TKey, TValue> : Dictionary<TKey, TValue>, IXmlSerializable
{
    const string kEntry = "item";
    const string kKey = "key";
    const string kValue = "value";

    public XmlSchema GetSchema() { return null; }

    public void ReadXml(XmlReader reader)
    {
        XmlSerializer keys = XmlRecords.For(typeof(TKey));
        XmlSerializer values = XmlRecords.For(typeof(TValue));
        bool empty = reader.IsEmptyElement;
        reader.Read();
        if (empty)
            return;
        while (reader.NodeType != XmlNodeType.EndElement && reader.NodeType != XmlNodeType.None)
        {
            reader.ReadStartElement(kEntry);
            reader.ReadStartElement(kKey);
            TKey key = (TKey)keys.Deserialize(reader);
            reader.ReadEndElement();
            reader.ReadStartElement(kValue);
            TValue value = (TValue)values.Deserialize(reader);
            reader.ReadEndElement();
            Add(key, value);
            reader.ReadEndElement();
            reader.MoveToContent();
        }
        reader.ReadEndElement();
    }

    public void WriteXml(XmlWriter writer)
    {
        XmlSerializer keys = XmlRecords.For(typeof(TKey));
        XmlSerializer values = XmlRecords.For(typeof(TValue));
        XmlSerializerNamespaces none = XmlRecords.EmptyNamespaces();
        foreach (TKey key in Keys)
        {
            writer.WriteStartElement(kEntry);
            writer.WriteStartElement(kKey);
            keys.Serialize(writer, key, none);
            writer.WriteEndElement();
            writer.WriteStartElement(kValue);
            values.Serialize(writer, this[key], none);
            writer.WriteEndElement();
            writer.WriteEndElement();
        }
    }
}
