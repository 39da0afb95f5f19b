// The header collection of requests and responses: names match without regard
// to case, each name keeps its values in order, and the whole block is written
// in the order the names were first stored.
using System;
using System.Collections.Generic;
using System.IO;

namespace HTTP
{
    public class HttpHeaders
    {
        readonly Dictionary<string, List<string>> entries = new Dictionary<string, List<string>>();

        // A lookup of a missing name stores an empty list under it.
        public List<string> Values(string name)
        {
            string lowered = name.ToLowerInvariant();
            foreach (KeyValuePair<string, List<string>> entry in entries)
            {
                if (entry.Key.ToLowerInvariant() == lowered)
                    return entry.Value;
            }
            List<string> values = new List<string>();
            entries[name] = values;
            return values;
        }

        public void AppendValue(string name, string value) { Values(name).Add(value); }
        public bool Contains(string name) { return Values(name).Count > 0; }

        public string FirstValue(string name)
        {
            List<string> values = Values(name);
            return values.Count > 0 ? values[0] : "";
        }

        public void SetValue(string name, string value)
        {
            List<string> values = Values(name);
            values.Clear();
            values.Add(value);
        }

        // Exactly this name, case and all.
        public void Remove(string name) { entries.Remove(name); }

        // Every spelling of the name: what must not leak to another origin is
        // removed whatever case the caller wrote it in.
        public void RemoveAll(string name)
        {
            string lowered = name.ToLowerInvariant();
            List<string> found = new List<string>();
            foreach (string key in entries.Keys)
            {
                if (key.ToLowerInvariant() == lowered)
                    found.Add(key);
            }
            foreach (string key in found)
                entries.Remove(key);
        }

        public IEnumerable<string> Names { get { return entries.Keys; } }

        public void Write(BinaryWriter writer)
        {
            foreach (KeyValuePair<string, List<string>> entry in entries)
            {
                foreach (string value in entry.Value)
                {
                    writer.Write(HttpWire.encoding.GetBytes(entry.Key + ": " + value));
                    writer.Write(HttpWire.EOL);
                }
            }
        }
    }
}
