// DeviceValue's constructors and dictionary look-ups.
#include "platform/ios/DeviceValue.h"

// Each factory starts from a default value, sets the kind and fills the one member that goes with
// it; the rest keep their defaults, so check the kind before reading a payload.
DeviceValue DeviceValue::Dictionary(Entries entries)
{
    DeviceValue value;
    value.m_Kind = kDictionary;
    value.m_Entries = std::move(entries);
    return value;
}

DeviceValue DeviceValue::Array(std::vector<DeviceValue> elements)
{
    DeviceValue value;
    value.m_Kind = kArray;
    value.m_Elements = std::move(elements);
    return value;
}

DeviceValue DeviceValue::String(std::string text)
{
    DeviceValue value;
    value.m_Kind = kString;
    value.m_Text = std::move(text);
    return value;
}

DeviceValue DeviceValue::Data(std::vector<uint8_t> bytes)
{
    DeviceValue value;
    value.m_Kind = kData;
    value.m_Bytes = std::move(bytes);
    return value;
}

DeviceValue DeviceValue::Date(double secondsSinceReferenceDate)
{
    DeviceValue value;
    value.m_Kind = kDate;
    value.m_Seconds = secondsSinceReferenceDate;
    return value;
}

DeviceValue DeviceValue::Number(DeviceNumber number)
{
    DeviceValue value;
    value.m_Kind = kNumber;
    value.m_Number = number;
    return value;
}

// Scans for an equal string key and replaces its value in place: "a", "b", then "a" again leaves
// two entries, "a" still first. Keys of other kinds are appended without comparison, so they can
// repeat.
void DeviceValue::Set(DeviceValue key, DeviceValue value)
{
    for (auto& entry : m_Entries)
        if (entry.first.Is(kString) && key.Is(kString) && entry.first.m_Text == key.m_Text)
        {
            entry.second = std::move(value);
            return;
        }
    m_Entries.emplace_back(std::move(key), std::move(value));
}

// The pointer aims into the entry vector, so a later Set that appends can invalidate it.
const DeviceValue* DeviceValue::Find(const std::string& key) const
{
    for (const auto& entry : m_Entries)
        if (entry.first.Is(kString) && entry.first.m_Text == key)
            return &entry.second;
    return nullptr;
}
