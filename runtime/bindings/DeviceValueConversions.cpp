// Device values to managed objects and back. The collection classes are
// those of the core library, reached through their interfaces (IDictionary,
// IList and their enumerators) so that a script's own dictionary or list,
// a value-type enumerator among them, converts as well as a Hashtable.
#include "runtime/bindings/DeviceValueConversions.h"

#include "platform/ios/DeviceValueJSON.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

// Converts values by walking them recursively, one class for each direction. Both classes inherit
// m_Ok from ValueConversion: the first refusal or managed exception clears it, after which Call
// returns null without running anything and the walk unwinds. The two public functions at the end
// deal with null, create a converter for a single conversion and start the depth at 1. Each
// converter looks up its Mono classes and methods when it is constructed, before any value is
// touched.
const char kInvalidKeyValueType[] = "Invalid key/value type.";

namespace
{
// Ticks (100 ns) of 2001-01-01 00:00:00 UTC, the device's reference date.
const int64_t kConversionReferenceTicks = 631139040000000000LL;
// A tick is 100 ns, so one second is 10,000,000 of them: a device date of 1.5 seconds lies
// 15,000,000 ticks after the reference.
const double kConversionTicksPerSecond = 10000000.0;
// Beyond it a tick count no longer fits the 64-bit integer.
const double kConversionTickLimit = 9.2e18;

MonoClass* ConversionCorlibClass(const char* nameSpace, const char* name)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// Passes a missing class on as a missing method, so that the lookups below can be chained and
// tested once, in Complete.
MonoMethod* ConversionMethod(MonoClass* klass, const char* name, int parameters)
{
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
}

// DateTime has two one-parameter constructors; the ticks one takes an int64.
MonoMethod* DateTimeTicksConstructor(MonoClass* dateTime)
{
    void* iterator = nullptr;
    // Mono keeps its place in the iterator, which has to start as null. The loop ends when the
    // methods run out, or at once when the class itself is null.
    while (MonoMethod* method = dateTime != nullptr ? mono_class_get_methods(dateTime, &iterator) : nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        // Name and parameter count, all that ConversionMethod compares, fit both constructors, so
        // the parameter's type has to decide.
        if (strcmp(mono_method_get_name(method), ".ctor") != 0 || mono_signature_get_param_count(signature) != 1)
            continue;
        void* parameters = nullptr;
        MonoType* parameter = mono_signature_get_params(signature, &parameters);
        // I8 counts bytes, not bits: it is the signed 64-bit integer.
        if (parameter != nullptr && mono_type_get_type(parameter) == MONO_TYPE_I8)
            return method;
    }
    return nullptr;
}

// The core library's classes and the interface methods the conversions call.
struct ConversionCorlib
{
    // Members are initialised in the order they are declared, so the classes must stay above the
    // methods looked up on them. Moving hashtableAdd above hashtable would search a pointer that
    // is not set yet.
    MonoClass* hashtable = ConversionCorlibClass("System.Collections", "Hashtable");
    MonoClass* arrayList = ConversionCorlibClass("System.Collections", "ArrayList");
    MonoClass* dateTime = ConversionCorlibClass("System", "DateTime");
    MonoClass* dictionary = ConversionCorlibClass("System.Collections", "IDictionary");
    MonoClass* list = ConversionCorlibClass("System.Collections", "IList");
    MonoMethod* hashtableAdd = ConversionMethod(hashtable, "Add", 2);
    MonoMethod* arrayListAdd = ConversionMethod(arrayList, "Add", 1);
    MonoMethod* dateTimeFromTicks = DateTimeTicksConstructor(dateTime);
    MonoMethod* toUniversalTime = ConversionMethod(dateTime, "ToUniversalTime", 0);
    MonoMethod* ticks = ConversionMethod(dateTime, "get_Ticks", 0);
    MonoMethod* dictionaryEnumerator = ConversionMethod(dictionary, "GetEnumerator", 0);
    MonoMethod* key = ConversionMethod(ConversionCorlibClass("System.Collections", "IDictionaryEnumerator"), "get_Key", 0);
    MonoMethod* value = ConversionMethod(ConversionCorlibClass("System.Collections", "IDictionaryEnumerator"), "get_Value", 0);
    // Each method is asked of the interface that declares it: get_Count belongs to ICollection,
    // although it is called on an IList.
    MonoMethod* count = ConversionMethod(ConversionCorlibClass("System.Collections", "ICollection"), "get_Count", 0);
    MonoMethod* item = ConversionMethod(list, "get_Item", 1);
    MonoMethod* listEnumerator = ConversionMethod(ConversionCorlibClass("System.Collections", "IEnumerable"), "GetEnumerator", 0);
    MonoMethod* moveNext = ConversionMethod(ConversionCorlibClass("System.Collections", "IEnumerator"), "MoveNext", 0);
    MonoMethod* current = ConversionMethod(ConversionCorlibClass("System.Collections", "IEnumerator"), "get_Current", 0);

    bool Complete() const
    {
        // The five classes need no test of their own. Each of them supplies at least one method in
        // this list, so a method that was found proves its class was found too.
        return hashtableAdd && arrayListAdd && dateTimeFromTicks && toUniversalTime && ticks && dictionaryEnumerator &&
               key && value && count && item && listEnumerator && moveNext && current;
    }
};

// Both directions share the refusal and the calls into managed code: the
// first failure leaves its exception pending and every later step stops.
class ValueConversion
{
protected:
    ValueConversion() : m_Ok(m_Types.Complete()) {}

    // Raises the exception only while the conversion is still good. If managed code has already
    // thrown, its exception stays pending and is not replaced by this one. The result is false in
    // either case, so callers can return it directly.
    bool Refuse()
    {
        if (m_Ok)
            (void)ThrowQortaException("%s", kInvalidKeyValueType);
        m_Ok = false;
        return false;
    }

    // Calls the method (an interface's or a class's) on the target's own
    // implementation; a value-type target is called through its unboxed value.
    MonoObject* Call(MonoMethod* method, MonoObject* target, void** arguments)
    {
        // Null is also a valid result, of a void method or a null property, so callers tell
        // failure by m_Ok and not by the returned pointer.
        if (!m_Ok)
            return nullptr;
        // An interface method has no body of its own; this finds the one that the target's class
        // provides.
        MonoMethod* actual = target != nullptr ? mono_object_get_virtual_method(target, method) : method;
        if (actual == nullptr)
        {
            Refuse();
            return nullptr;
        }
        void* self = target;
        // The class that holds the method decides, not the target's class: a value type's own
        // method expects a pointer to the raw value, while one inherited from a reference class
        // expects the boxed object.
        if (target != nullptr && mono_class_is_valuetype(mono_method_get_class(actual)))
            self = mono_object_unbox(target);
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(actual, self, arguments, &exception);
        if (exception != nullptr)
        {
            // The exception was caught by the invoke above. Made pending, it is raised in the
            // managed caller once the internal call returns; the 1 lets it overwrite one already
            // pending.
            mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(exception), 1);
            m_Ok = false;
            return nullptr;
        }
        return result;
    }

    // Allocation only gives zeroed memory. The parameterless constructor has to run as well, or
    // the collection's inner storage would not be set up.
    MonoObject* New(MonoClass* klass)
    {
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        mono_runtime_object_init(object);
        return object;
    }

    // Reads the boxed bytes as a T without checking, so T must have the size and layout of the
    // boxed type. Null reads as zero, which lets a failed call pass through as false or 0 until
    // m_Ok is tested.
    template<class T>
    static T Unboxed(MonoObject* boxed)
    {
        return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    // Must stay declared ahead of m_Ok, whose initialiser reads the finished lookups.
    ConversionCorlib m_Types;
    bool m_Ok;
};

// A null from Value has two meanings here: with m_Ok still set the value was merely dropped, with
// m_Ok cleared the whole conversion has failed.
class DeviceToManaged : public ValueConversion
{
public:
    MonoObject* Dictionary(const DeviceValue* dictionary, int depth)
    {
        if (!m_Ok || depth > kMaxDeviceValueDepth)
            return Refuse(), nullptr;
        MonoObject* table = New(m_Types.hashtable);
        if (dictionary == nullptr)
            return table;
        for (const auto& [key, value] : dictionary->GetEntries())
        {
            if (!key.Is(DeviceValue::kString))
                return Refuse(), nullptr;
            MonoString* managedKey = ScriptStringNewUTF8Len(key.Text().data(), (int)key.Text().size());
            MonoObject* managedValue = Value(value, depth);
            if (!m_Ok)
                return nullptr;
            // A dropped value takes its key with it, and the rest of the table is kept. The key is
            // tested too because Hashtable.Add throws on a null key.
            if (managedKey == nullptr || managedValue == nullptr)
                continue;
            void* arguments[] = {managedKey, managedValue};
            // Add throws for a key that is already in the table. Call then clears m_Ok and the
            // table is given up, not returned in part.
            Call(m_Types.hashtableAdd, table, arguments);
        }
        return m_Ok ? table : nullptr;
    }

private:
    MonoObject* Value(const DeviceValue& value, int depth)
    {
        switch (value.GetKind())
        {
        case DeviceValue::kDictionary:
            return Dictionary(&value, depth + 1);
        case DeviceValue::kArray:
        {
            // Arrays count as levels too, and Dictionary's own test does not cover them. In the
            // outermost dictionary, at depth 1, an array is level 2 and a dictionary inside that
            // array level 3.
            if (depth + 1 > kMaxDeviceValueDepth)
                return Refuse(), nullptr;
            MonoObject* list = New(m_Types.arrayList);
            // A dropped element leaves no gap: of three numbers with an unsupported one in the
            // middle, the list gets two and the last moves to index 1.
            for (const DeviceValue& element : value.Elements())
                if (MonoObject* managed = Value(element, depth + 1))
                {
                    void* arguments[] = {managed};
                    Call(m_Types.arrayListAdd, list, arguments);
                }
            return m_Ok ? list : nullptr;
        }
        case DeviceValue::kString:
            return (MonoObject*)ScriptStringNewUTF8Len(value.Text().data(), (int)value.Text().size());
        case DeviceValue::kData:
        {
            // A list of boxed bytes, not a byte array: scripts read data as a list.
            MonoObject* list = New(m_Types.arrayList);
            for (uint8_t byte : value.Bytes())
            {
                // Boxing copies the byte, so the address of the loop variable need not outlive
                // this step.
                void* arguments[] = {mono_value_box(mono_domain_get(), mono_get_byte_class(), &byte)};
                Call(m_Types.arrayListAdd, list, arguments);
            }
            return m_Ok ? list : nullptr;
        }
        case DeviceValue::kDate:
        {
            // A date of 86,400 seconds gives 864,000,000,000 ticks, which added to the reference
            // is 2001-01-02 00:00:00.
            const double ticks = value.Seconds() * kConversionTicksPerSecond;
            if (!std::isfinite(ticks) || std::fabs(ticks) > kConversionTickLimit)
                return Refuse(), nullptr;
            // The date's UTC ticks with the kind unspecified; the constructor
            // itself refuses a count outside its range.
            int64_t utcTicks = (int64_t)ticks + kConversionReferenceTicks;
            MonoObject* date = mono_object_new(mono_domain_get(), m_Types.dateTime);
            void* arguments[] = {&utcTicks};
            MonoObject* exception = nullptr;
            // Runs the constructor on the storage inside the box, so the object allocated above
            // becomes the finished date.
            mono_runtime_invoke(m_Types.dateTimeFromTicks, mono_object_unbox(date), arguments, &exception);
            if (exception != nullptr)
            {
                mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(exception), 1);
                m_Ok = false;
                return nullptr;
            }
            return date;
        }
        case DeviceValue::kNumber:
            return Number(value.GetNumber());
        }
        return Refuse(), nullptr;
    }

    // Numbers of another type code are dropped, without an error.
    static MonoObject* Number(const DeviceNumber& number)
    {
        MonoDomain* domain = mono_domain_get();
        // Each case first puts the value into a variable of the managed type's exact width,
        // because boxing copies as many bytes as the class says from that address.
        switch (number.objCType)
        {
        case 'c':
        {
            // Code 'c' becomes a bool, so any non-zero value, 5 for instance, reaches the script
            // as true.
            MonoBoolean value = number.integer != 0;
            return mono_value_box(domain, mono_get_boolean_class(), &value);
        }
        case 'd':
        {
            double value = number.real;
            return mono_value_box(domain, mono_get_double_class(), &value);
        }
        case 'f':
        {
            float value = (float)number.real;
            return mono_value_box(domain, mono_get_single_class(), &value);
        }
        case 'i':
        {
            int32_t value = (int32_t)number.integer;
            return mono_value_box(domain, mono_get_int32_class(), &value);
        }
        case 'q':
        {
            int64_t value = number.integer;
            return mono_value_box(domain, mono_get_int64_class(), &value);
        }
        default:
            return nullptr;
        }
    }
};

// Success and value are reported apart: false means the conversion failed, while true with an
// empty result stands for a managed null, which the containers leave out.
class ManagedToDevice : public ValueConversion
{
public:
    bool Dictionary(MonoObject* dictionary, int depth, std::optional<DeviceValue>& result)
    {
        if (!m_Ok || depth > kMaxDeviceValueDepth)
            return Refuse();
        DeviceValue entries = DeviceValue::Dictionary();
        const bool walked = Enumerate(m_Types.dictionaryEnumerator, dictionary, [&](MonoObject* enumerator) {
            MonoObject* key = Call(m_Types.key, enumerator, nullptr);
            if (!m_Ok)
                return false;
            // String is a sealed class, so comparing the class pointer misses no derived type.
            if (key == nullptr || mono_object_get_class(key) != mono_get_string_class())
                return Refuse();
            std::optional<DeviceValue> value;
            if (!Value(Call(m_Types.value, enumerator, nullptr), depth, value))
                return false;
            // A null value drops its entry: a table with a = null and b = 1 becomes a dictionary
            // holding just b.
            if (value)
            {
                const EngineString text = ScriptStringToUTF8String((MonoString*)key);
                entries.Set(DeviceValue::String(std::string(text.data(), text.size())), std::move(*value));
            }
            return true;
        });
        if (!walked)
            return false;
        // Handed over only after the whole walk has succeeded, so a failure halfway gives out no
        // partly filled dictionary.
        result = std::move(entries);
        return true;
    }

private:
    // Walks the collection's enumerator (from getEnumerator) while each step
    // answers true; false when a step or a call failed.
    template<class Step>
    bool Enumerate(MonoMethod* getEnumerator, MonoObject* collection, Step step)
    {
        // A value-type enumerator stays in this one box for the whole walk, and MoveNext advances
        // it in place there.
        MonoObject* enumerator = Call(getEnumerator, collection, nullptr);
        if (enumerator == nullptr)
            return m_Ok ? Refuse() : false;
        // If MoveNext throws, Call gives null, which unboxes to 0 and ends the loop like a normal
        // end. The m_Ok returned below tells the two apart.
        while (Unboxed<MonoBoolean>(Call(m_Types.moveNext, enumerator, nullptr)))
            if (!step(enumerator))
                return false;
        return m_Ok;
    }

    bool Value(MonoObject* object, int depth, std::optional<DeviceValue>& result)
    {
        // Must come before the null test: callers pass the result of Call straight in, and a
        // getter that threw would otherwise look like a null value.
        if (!m_Ok)
            return false;
        result.reset();
        if (object == nullptr)
            return true;
        MonoClass* klass = mono_object_get_class(object);
        // The interfaces are tested before the exact classes, and an object implementing both is
        // converted as a dictionary.
        if (mono_class_is_assignable_from(m_Types.dictionary, klass))
            return Dictionary(object, depth + 1, result);
        if (mono_class_is_assignable_from(m_Types.list, klass))
            return List(object, depth + 1, result);
        if (klass == mono_get_string_class())
        {
            const EngineString text = ScriptStringToUTF8String((MonoString*)object);
            result = DeviceValue::String(std::string(text.data(), text.size()));
            return true;
        }
        if (klass == m_Types.dateTime)
        {
            const int64_t ticks = Unboxed<int64_t>(Call(m_Types.ticks, Call(m_Types.toUniversalTime, object, nullptr), nullptr));
            // One second past the reference is a difference of 10,000,000 ticks and gives 1.0. If
            // either call above failed, the number is meaningless and the false returned next
            // discards it.
            result = DeviceValue::Date((double)(ticks - kConversionReferenceTicks) / kConversionTicksPerSecond);
            return m_Ok;
        }
        // Other types, such as an enum, a short or a single byte, are refused and end the whole
        // conversion, unlike the unsupported device numbers that Number drops.
        if (klass == mono_get_int32_class())
            result = DeviceValue::Number(DeviceNumber::Integer('i', Unboxed<int32_t>(object)));
        else if (klass == mono_get_int64_class())
            result = DeviceValue::Number(DeviceNumber::Integer('q', Unboxed<int64_t>(object)));
        else if (klass == mono_get_single_class())
            result = DeviceValue::Number(DeviceNumber::Float(Unboxed<float>(object)));
        else if (klass == mono_get_double_class())
            result = DeviceValue::Number(DeviceNumber::Double(Unboxed<double>(object)));
        else if (klass == mono_get_boolean_class())
            result = DeviceValue::Number(DeviceNumber::Bool(Unboxed<MonoBoolean>(object) != 0));
        else
            return Refuse();
        return true;
    }

    // A list whose first element is a byte is data, every element a byte;
    // any other list (an empty one too) an array.
    bool List(MonoObject* list, int depth, std::optional<DeviceValue>& result)
    {
        if (depth > kMaxDeviceValueDepth)
            return Refuse();
        const int count = Unboxed<int32_t>(Call(m_Types.count, list, nullptr));
        int32_t first = 0;
        // Mono takes a value-type argument as a pointer to the value, hence the address of the
        // index.
        void* firstArgument[] = {&first};
        // Asking an empty list for item 0 would throw, so the count is tested first.
        MonoObject* head = count > 0 ? Call(m_Types.item, list, firstArgument) : nullptr;
        if (!m_Ok)
            return false;
        const bool data = head != nullptr && mono_object_get_class(head) == mono_get_byte_class();
        std::vector<uint8_t> bytes;
        std::vector<DeviceValue> elements;
        const bool walked = Enumerate(m_Types.listEnumerator, list, [&](MonoObject* enumerator) {
            MonoObject* element = Call(m_Types.current, enumerator, nullptr);
            if (!m_Ok)
                return false;
            if (data)
            {
                // The first element has settled the kind, so a byte followed by an int or a null
                // is refused. The reverse, an int followed by a byte, is refused in Value.
                if (element == nullptr || mono_object_get_class(element) != mono_get_byte_class())
                    return Refuse();
                bytes.push_back(Unboxed<uint8_t>(element));
                return true;
            }
            std::optional<DeviceValue> value;
            if (!Value(element, depth, value))
                return false;
            if (value)
                elements.push_back(std::move(*value));
            return true;
        });
        if (!walked)
            return false;
        result = data ? DeviceValue::Data(std::move(bytes)) : DeviceValue::Array(std::move(elements));
        return true;
    }
};
} // namespace

MonoObject* DeviceDictionaryToHashtable(const DeviceValue* dictionary)
{
    // Null passes this test and yields an empty table further on; a value of another kind has no
    // entries to walk.
    if (dictionary != nullptr && !dictionary->Is(DeviceValue::kDictionary))
        return (void)ThrowQortaException("%s", kInvalidKeyValueType), nullptr;
    return DeviceToManaged().Dictionary(dictionary, 1);
}

bool ManagedDictionaryToDeviceValue(MonoObject* dictionary, std::optional<DeviceValue>& result)
{
    // Clears whatever the caller's optional held, so a null dictionary or a refusal cannot leave
    // an old value behind.
    result.reset();
    if (dictionary == nullptr)
        return true;
    return ManagedToDevice().Dictionary(dictionary, 1, result);
}
