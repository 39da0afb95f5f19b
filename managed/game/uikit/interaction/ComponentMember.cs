// Names one public field or property of a component and reads or writes it
// by reflection, converting between strings, whole numbers and floats where
// the two sides' types differ.
using System;
using System.Globalization;
using System.Reflection;
using QortaEngine;

[Serializable]
public class ComponentMember
{
    public Component memberOwner;
    public string memberName;
    [NonSerialized] public FieldInfo resolvedField;
    [NonSerialized] public PropertyInfo resolvedProperty;
    // A name that found nothing warns once, not at every read of every frame.
    [NonSerialized] bool warnedMissing;

    static readonly int memberHash;

    static ComponentMember() { memberHash = UiLiterals.MemberHashSeed.GetHashCode(); }

    public ComponentMember() {}

    public ComponentMember(Component component, string name)
    {
        memberOwner = component;
        memberName = name;
    }

    public Component MemberOwner
    {
        get { return memberOwner; }
        set { memberOwner = value; ForgetResolution(); }
    }

    public string MemberName
    {
        get { return memberName; }
        set { memberName = value; ForgetResolution(); }
    }

    public void SetMember(Component component, string name)
    {
        memberOwner = component;
        memberName = name;
    }

    public void ClearMember()
    {
        memberOwner = null;
        memberName = null;
    }

    public void ForgetResolution()
    {
        resolvedField = null;
        resolvedProperty = null;
        warnedMissing = false;
    }

    public bool IsUsable { get { return memberOwner != null && !string.IsNullOrEmpty(memberName); } }

    public bool IsOwnerEnabled
    {
        get
        {
            if (memberOwner == null)
                return false;
            Behaviour b = memberOwner as Behaviour;
            return b == null || b.enabled;
        }
    }

    public Type MemberType
    {
        get
        {
            ResolveIfNeeded();
            if (resolvedProperty != null)
                return resolvedProperty.PropertyType;
            if (resolvedField != null)
                return resolvedField.FieldType;
            return typeof(void);
        }
    }

    public override bool Equals(object obj)
    {
        if (obj == null)
            return !IsUsable;
        ComponentMember other = obj as ComponentMember;
        if (other == null)
            return false;
        return memberOwner == other.memberOwner && memberName == other.memberName;
    }

    public override int GetHashCode() { return memberHash; }

    public override string ToString() { return MemberLabel(memberOwner, memberName); }

    public static string MemberLabel(Component component, string name)
    {
        if (component == null)
            return null;
        string type = component.GetType().ToString();
        int dot = type.LastIndexOf('.');
        if (dot >= 0)
            type = type.Substring(dot + 1);
        return string.IsNullOrEmpty(name) ? type + UiLiterals.MemberLabelNoMember
                                          : type + UiLiterals.MemberLabelSeparator + name;
    }

    void ResolveIfNeeded()
    {
        if (resolvedField == null && resolvedProperty == null && IsUsable)
            ResolveMember();
    }

    // Names come from stored data, so only public instance members are found:
    // a static, a private helper or an indexer counts as missing.
    public bool ResolveMember()
    {
        resolvedField = null;
        resolvedProperty = null;
        if (memberOwner == null || string.IsNullOrEmpty(memberName))
            return false;
        const BindingFlags Public = BindingFlags.Public | BindingFlags.Instance;
        Type t = memberOwner.GetType();
        try
        {
            resolvedField = t.GetField(memberName, Public);
        }
        catch (AmbiguousMatchException) {}
        try
        {
            PropertyInfo p = t.GetProperty(memberName, Public);
            if (p != null && p.GetIndexParameters().Length == 0)
                resolvedProperty = p;
        }
        catch (AmbiguousMatchException) {}
        bool found = resolvedField != null || resolvedProperty != null;
        if (!found && !warnedMissing)
        {
            warnedMissing = true;
            Debug.LogLevel1WithContext(UiTools.ShortTypeName(memberOwner) + UiLiterals.MemberNotFound + memberName, memberOwner);
        }
        return found;
    }

    // SetMember and ClearMember keep the resolution: it may describe a member
    // of another type than the owner now is, or there may be no owner at all,
    // and reflection would throw rather than read or write.
    bool ResolutionFitsOwner()
    {
        MemberInfo m = resolvedProperty != null ? (MemberInfo)resolvedProperty : resolvedField;
        return m != null && m.DeclaringType.IsInstanceOfType((object)memberOwner);
    }

    public object ReadMember()
    {
        ResolveIfNeeded();
        if (!ResolutionFitsOwner())
            return null;
        try
        {
            if (resolvedProperty != null && resolvedProperty.CanRead && resolvedProperty.GetGetMethod() != null)
                return resolvedProperty.GetValue(memberOwner, null);
            if (resolvedField != null)
                return resolvedField.GetValue(memberOwner);
        }
        catch (TargetInvocationException e)
        {
            // A getter that throws reads as no value rather than stopping the
            // frame of the script that asked.
            Debug.LogLevel2WithContext(ToString() + UiLiterals.MemberAccessFailed + (e.InnerException ?? e).Message, memberOwner);
        }
        return null;
    }

    public bool WriteMember(object value)
    {
        ResolveIfNeeded();
        if (!ResolutionFitsOwner())
            return false;
        Type memberType = MemberType;
        Type from;
        if (value != null)
            from = value.GetType();
        else if (!memberType.IsValueType)
            from = memberType;
        else
            from = null;
        // A null value never reaches a value-type member: written first, it
        // would zero the member while the write reports failure.
        if (from != null && ConvertValue(ref value, from, memberType))
        {
            try
            {
                if (resolvedField != null)
                {
                    resolvedField.SetValue(memberOwner, value);
                    return true;
                }
                if (resolvedProperty.CanWrite && resolvedProperty.GetSetMethod() != null)
                {
                    resolvedProperty.SetValue(memberOwner, value, null);
                    return true;
                }
            }
            catch (TargetInvocationException e)
            {
                Debug.LogLevel2WithContext(ToString() + UiLiterals.MemberAccessFailed + (e.InnerException ?? e).Message, memberOwner);
            }
            return false;
        }
        if (Application.isPlaying)
            Debug.LogLevel2WithContext(ToString() + UiLiterals.MemberConvertFailed + (value != null ? value.GetType().ToString() : UiLiterals.NullValueText) +
                           UiLiterals.MemberConvertTo + memberType, memberOwner);
        return false;
    }

    public static bool CanConvert(Type fromType, Type toType)
    {
        object v = null;
        return ConvertValue(ref v, fromType, toType);
    }

    public static bool CanConvert(object value, Type toType)
    {
        object copy = value;
        return ConvertValue(ref copy, value != null ? value.GetType() : toType, toType);
    }

    public static bool ConvertValue(ref object value, Type fromType, Type toType)
    {
        if (toType == null || fromType == null)
            return false;
        if (toType.IsAssignableFrom(fromType))
            return true;
        if (toType == typeof(string))
        {
            IFormattable formattable = value as IFormattable;
            value = formattable != null ? formattable.ToString(null, CultureInfo.InvariantCulture)
                  : value != null ? value.ToString() : UiLiterals.NullValueText;
            return true;
        }
        if (value == null)
            return false;
        if (toType == typeof(int))
        {
            if (fromType == typeof(string))
            {
                int n;
                string digits = value as string;
                if (digits == null || !int.TryParse(digits, NumberStyles.Integer, CultureInfo.InvariantCulture, out n))
                    return false;
                value = n;
                return true;
            }
            if (fromType == typeof(float) && value is float)
            {
                value = Mathf.RoundToInt((float)value);
                return true;
            }
            return false;
        }
        if (toType == typeof(float) && fromType == typeof(string))
        {
            float f;
            string digits = value as string;
            if (digits == null || !float.TryParse(digits, NumberStyles.Float, CultureInfo.InvariantCulture, out f))
                return false;
            value = f;
            return true;
        }
        return false;
    }
}
