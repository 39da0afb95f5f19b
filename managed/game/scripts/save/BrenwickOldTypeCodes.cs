// Type codes and three-code descriptors (collection, value or key, value) of
// the older save format, for the types a legacy read may ask for. Engine
// classes this build does not have (meshes, colliders) have no type here:
// their codes map to the fallback type.
using System;
using System.Collections.Generic;
using QortaEngine;

public static class BrenwickOldTypeCodes
{
    static readonly Dictionary<Type, BrenwickOldTypeCode> s_Codes = new Dictionary<Type, BrenwickOldTypeCode> {
        { typeof(byte), BrenwickOldTypeCode.Byte },
        { typeof(string), BrenwickOldTypeCode.String },
        { typeof(int), BrenwickOldTypeCode.Int32 },
        { typeof(uint), BrenwickOldTypeCode.UInt32 },
        { typeof(short), BrenwickOldTypeCode.Int16 },
        { typeof(ushort), BrenwickOldTypeCode.UInt16 },
        { typeof(float), BrenwickOldTypeCode.Single },
        { typeof(long), BrenwickOldTypeCode.Int64 },
        { typeof(double), BrenwickOldTypeCode.Double },
        { typeof(bool), BrenwickOldTypeCode.Boolean },
        { typeof(Vector2), BrenwickOldTypeCode.Vector2 },
        { typeof(Vector3), BrenwickOldTypeCode.Vector3 },
        { typeof(Vector4), BrenwickOldTypeCode.Vector4 },
        { typeof(Color), BrenwickOldTypeCode.Color },
        { typeof(Quaternion), BrenwickOldTypeCode.Quaternion },
        { typeof(Transform), BrenwickOldTypeCode.Transform },
        { typeof(char), BrenwickOldTypeCode.Char },
        { typeof(ulong), BrenwickOldTypeCode.UInt64 },
        { typeof(Texture2D), BrenwickOldTypeCode.Texture2D },
    };

    // What TypeOf gives for a code outside the table.
    public static readonly Type FallbackType = typeof(object);

    public static BrenwickOldTypeCode CodeOf(Type type)
    {
        BrenwickOldTypeCode code;
        if (s_Codes.TryGetValue(type, out code))
            return code;
        if (type.IsArray)
            return BrenwickOldTypeCode.Array;
        string name = type.Name;
        if (name == typeof(Dictionary<,>).Name)
            return BrenwickOldTypeCode.Dictionary;
        if (name == typeof(Queue<>).Name)
            return BrenwickOldTypeCode.Queue;
        if (name == typeof(Stack<>).Name)
            return BrenwickOldTypeCode.Stack;
        if (name == typeof(List<>).Name)
            return BrenwickOldTypeCode.List;
        if (name == typeof(HashSet<>).Name)
            return BrenwickOldTypeCode.HashSet;
        return BrenwickOldTypeCode.None;
    }

    public static BrenwickOldTypeCode[] DescriptorOf(Type type)
    {
        BrenwickOldTypeCode none = BrenwickOldTypeCode.None;
        if (type.IsArray)
            return new[] { BrenwickOldTypeCode.Array, CodeOf(type.GetElementType()), none };
        if (type.IsGenericType)
        {
            Type definition = type.GetGenericTypeDefinition();
            Type[] arguments = type.GetGenericArguments();
            if (definition == typeof(Dictionary<,>))
                return new[] { BrenwickOldTypeCode.Dictionary, CodeOf(arguments[0]), CodeOf(arguments[1]) };
            if (definition == typeof(List<>))
                return new[] { BrenwickOldTypeCode.List, CodeOf(arguments[0]), none };
            if (definition == typeof(HashSet<>))
                return new[] { BrenwickOldTypeCode.HashSet, CodeOf(arguments[0]), none };
            if (definition == typeof(Queue<>))
                return new[] { BrenwickOldTypeCode.Queue, CodeOf(arguments[0]), none };
            if (definition == typeof(Stack<>))
                return new[] { BrenwickOldTypeCode.Stack, CodeOf(arguments[0]), none };
            return new BrenwickOldTypeCode[3];
        }
        return new[] { none, CodeOf(type), none };
    }

    public static Type TypeOf(BrenwickOldTypeCode code)
    {
        foreach (KeyValuePair<Type, BrenwickOldTypeCode> pair in s_Codes)
        {
            if (pair.Value == code)
                return pair.Key;
        }
        return FallbackType;
    }
}
