// Copies of objects through memory: an object's stored data written into a
// byte array, read back from one, and one object's data copied into another
// object of the same class.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/LabeledArray.h"

#include <cstdint>

class Object;

// The array is emptied and then holds exactly the bytes written.
void WriteObjectToMemory(Object& object, DynamicArray<UInt8>& data, uint32_t transferFlags);
// Reads the object's data from the array; a read that wants more bytes than
// the array holds gets zeros for them and is reported once.
void ReadObjectFromMemory(Object& object, const DynamicArray<UInt8>& data, uint32_t transferFlags);
// Copies the source's data into the destination (in-memory copy flags) and
// awakes it with mode 4; refused, leaving the destination untouched, when the
// two are of different classes or their per-instance layouts differ.
void CloneObjectDataViaMemory(Object& source, Object& destination);
