// A property-list value of the headless device, as the system hands over
// notification payloads, user infos, tokens and errors: a dictionary (its
// keys of any kind, in the order they were added, as keyEnumerator walks
// them), an array, a string, data, a date (seconds since 2001-01-01 UTC) or a
// DeviceNumber.
#pragma once

#include "platform/ios/DeviceUserDefaults.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DeviceValue
{
public:
    enum Kind { kDictionary, kArray, kString, kData, kDate, kNumber };
    typedef std::vector<std::pair<DeviceValue, DeviceValue>> Entries;

    static DeviceValue Dictionary(Entries entries = {});
    static DeviceValue Array(std::vector<DeviceValue> elements = {});
    static DeviceValue String(std::string text);
    static DeviceValue Data(std::vector<uint8_t> bytes);
    static DeviceValue Date(double secondsSinceReferenceDate);
    static DeviceValue Number(DeviceNumber number);

    Kind GetKind() const { return m_Kind; }
    bool Is(Kind kind) const { return m_Kind == kind; }

    // Dictionaries: the entries, and the value under a string key (null when absent).
    const Entries& GetEntries() const { return m_Entries; }
    void Set(DeviceValue key, DeviceValue value);
    const DeviceValue* Find(const std::string& key) const;
    // Arrays.
    const std::vector<DeviceValue>& Elements() const { return m_Elements; }
    // Strings, data, dates, numbers.
    const std::string& Text() const { return m_Text; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    double Seconds() const { return m_Seconds; }
    const DeviceNumber& GetNumber() const { return m_Number; }

private:
    Kind m_Kind = kString;
    Entries m_Entries;
    std::vector<DeviceValue> m_Elements;
    std::string m_Text;
    std::vector<uint8_t> m_Bytes;
    double m_Seconds = 0.0;
    DeviceNumber m_Number;
};
