// The entry points of the four passes and the behaviour's field seam.
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"

#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/serialize/ScriptFieldCommands.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"

namespace ScriptFields
{
// Hands each transfer type, with its pass code, to one template that fetches the class's command
// list and runs it over the instance. The script cache supplies the list, or a scratch list on the
// stack holds it for that one call. Callers can also reach the four entry points through a
// registered slot table, which the install function fills and the remove function resets.
void InstallCommandCacheSlots();
}

using namespace ScriptFields;

namespace
{
template<class T>
void RunPass(T& transfer, Pass pass, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    // A null instance or class ends the pass before the transfer is touched, so a write adds
    // nothing to the stream.
    if (instance == nullptr || klass == nullptr)
        return;
    // A callback may destroy the behaviour, and with it the last holder of
    // the cache whose list is running: the pass holds the cache itself.
    struct Hold
    {
        MonoScriptCache* cache;
        explicit Hold(MonoScriptCache* held) : cache(held) { MonoScriptCache::Retain(cache); }
        ~Hold() { MonoScriptCache::Release(cache); }
    } hold(cache);
    // The returned list may be this scratch list, so it has to live until the run below is over.
    CommandList scratch;
    const CommandList* list = GetScriptSerializationCommands(cache, klass, pass, scratch);
    if (list == nullptr || list->commands.empty())
        return;
    const SerializationCommand* begin = list->commands.data();
    // The list is picked by the pass code alone and then given this transfer's address, so each
    // entry point must pair its transfer type with the matching pass.
    RunSerializationCommands(begin, begin + list->commands.size(), &transfer,
                             ScriptObjectView{true, reinterpret_cast<uint8_t*>(instance), klass});
}

// The initialiser is positional: write, read, remap, layout. This follows the slot struct's
// members and not the order of the definitions below.
const ScriptFieldTransferSlots kTransferSlots = {TransferScriptFieldsWrite, TransferScriptFieldsRead,
                                                 TransferScriptFieldsRemap, TransferScriptFieldsLayout};
} // namespace

void TransferScriptFieldsRead(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunPass(transfer, kPassRead, instance, klass, cache);
}

void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunPass(transfer, kPassWrite, instance, klass, cache);
}

void TransferScriptFieldsLayout(LayoutTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunPass(transfer, kPassLayout, instance, klass, cache);
}

void TransferScriptFieldsRemap(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache)
{
    RunPass(transfer, kPassRemap, instance, klass, cache);
}

void InstallScriptFieldSerialization()
{
    // The cache slots go in first, so they are filled before a transfer can arrive through the
    // table.
    InstallCommandCacheSlots();
    Registered<ScriptFieldTransferSlots>() = kTransferSlots;
}

void RemoveScriptFieldSerialization() { Registered<ScriptFieldTransferSlots>() = {}; }

EngineString MakeScriptPPtrTypeName(MonoClass* klass) { return MakeScriptPPtrTypeNameOf(klass); }

// A list that exists but has no commands counts as 0, which differs from the -1 for a null cache
// or no list. The number is cast to Pass as it stands.
int ScriptFieldCommandCount(MonoScriptCache* cache, int pass)
{
    if (cache == nullptr)
        return -1;
    CommandList scratch;
    const CommandList* list = GetScriptSerializationCommands(cache, cache->GetClass(), (Pass)pass, scratch);
    return list != nullptr ? (int)list->commands.size() : -1;
}
