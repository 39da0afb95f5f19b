// The device's property-list values as managed objects and back, for the
// notifications' user infos: dictionaries are Hashtables with string keys,
// arrays ArrayLists, data lists of bytes, dates DateTimes (UTC ticks) and
// numbers their boxed primitive. Payloads are outside input: a key that is not
// a string, a value of another kind and nesting past kMaxDeviceValueDepth
// levels (a managed table holding itself among them) are refused with a
// pending QortaException "Invalid key/value type.", and the conversion is
// abandoned.
#pragma once

#include "platform/ios/DeviceValue.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <optional>

extern const char kInvalidKeyValueType[]; // "Invalid key/value type."

// A new Hashtable of the dictionary's entries; an empty one for null. Null
// when refused (the exception is then pending).
MonoObject* DeviceDictionaryToHashtable(const DeviceValue* dictionary);

// The managed dictionary as a device dictionary; none for null. False when
// refused (the exception is then pending, also one the dictionary's own code
// threw).
bool ManagedDictionaryToDeviceValue(MonoObject* dictionary, std::optional<DeviceValue>& result);
