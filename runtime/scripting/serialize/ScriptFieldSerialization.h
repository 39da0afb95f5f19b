// The fields of script instances in the engine's four transfer passes. The
// stored fields of each script class are compiled once into flat command
// lists (read, write, layout, reference remap), kept on the class's method
// cache, and every transfer of an instance runs one list: one indirect call
// per field, nested serializable classes flattened in place.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>

class BinaryReadTransfer;
class BinaryWriteTransfer;
class LayoutTransfer;
class ReferenceRemapTransfer;
class MonoScriptCache;

// The passes over one instance. With a null cache the pass's list is built
// for this call alone and freed after it.
void TransferScriptFieldsRead(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptFieldsLayout(LayoutTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
void TransferScriptFieldsRemap(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);

// Fills the behaviour's field seam and the caches' freeing slot.
void InstallScriptFieldSerialization();
void RemoveScriptFieldSerialization();

// "PPtr<$" + the class name + ">", whatever the name's length.
EngineString MakeScriptPPtrTypeName(MonoClass* klass);

// Number of commands in a class's list of the given pass (1 read, 3 write,
// 6 layout, 7 remap), -1 when the cache holds no such list; for tests and tools.
int ScriptFieldCommandCount(MonoScriptCache* cache, int pass);
