// Stored script fields read from outside bytes: the input picks one of the
// script classes of the field fixture and its remaining bytes are read into a
// new instance, as the fields of a stored script component are read, then
// written back (which walks every value the read left).
//
// Input: class index (8 bits, by remainder), then the stored fields.
// Seeds: every class's default instance as the writer stores it, filled GUI
// styles and rect offsets, an array of
// a nested class with three elements, and one whose stored count is larger
// than the bytes after it could hold.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"

#include <mono/metadata/object.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Every stored kind, arrays and lists, nested classes and structures,
// cycles, callbacks and references.
const char* const kClasses[] = {"KitchenSink", "CountedArray", "Bools", "BoolInt", "Selection", "Cycle",
                                "DeepStructs", "Callbacks", "References", "NarrowArrays", "Values", "IntList",
                                "OneMatrix", "Strings2", "Styles"};
const size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

MonoManager& Start() { return StartManagedFuzzRuntime(QORTA_SCRIPT_FIELDS_FUZZ_DATA, "ScriptFieldsFixture.dll"); }

MonoObject* NewInstance(size_t index)
{
    MonoClass* klass = Start().FindClass("ScriptFieldsFixture.dll", "FieldFixtures", kClasses[index % kClassCount]);
    if (klass == nullptr)
        abort();
    MonoObject* instance = ScriptObjectNew(klass);
    ScriptObjectConstructLogged(instance);
    return instance;
}

std::string Write(MonoObject* instance)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0);
        transfer.GetCursor().Begin(writer);
        TransferScriptFieldsWrite(transfer, instance, mono_object_get_class(instance), nullptr);
        transfer.GetCursor().Finish();
    }
    return std::string(data.begin(), data.end());
}

void Read(const std::string& bytes, MonoObject* instance)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(reader, 0, bytes.size());
    TransferScriptFieldsRead(transfer, instance, mono_object_get_class(instance), nullptr);
    transfer.GetCursor().EndReading();
}

std::string Ints(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (int32_t value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

size_t IndexOf(const char* name)
{
    for (size_t i = 0; i < kClassCount; ++i)
        if (strcmp(kClasses[i], name) == 0)
            return i;
    abort();
}
} // namespace

void WriteFuzzSeeds()
{
    for (size_t i = 0; i < kClassCount; ++i)
        FuzzSeeds::Add(std::string("default-") + kClasses[i], std::string(1, (char)i) + Write(NewInstance(i)));
    const std::string counted(1, (char)IndexOf("CountedArray"));
    const std::string element = Ints({7, 0}); // a = 7, s = ""
    FuzzSeeds::Add("counted-three", counted + Ints({3}) + element + element + element);
    // A count of 4096 elements of at least 8 bytes over 4096 bytes: read as none.
    FuzzSeeds::Add("counted-huge-count", counted + Ints({4096}) + std::string(4096, '\0'));
    FuzzSeeds::Add("bools-any-byte", std::string(1, (char)IndexOf("Bools")) + Ints({4}) + "\x00\x07\xff\x01");
    // GUI styles and rect offsets, filled by the script (a named style, an
    // array holding a null style, a list of offsets).
    MonoObject* styles = NewInstance(IndexOf("Styles"));
    MonoMethod* fill = mono_class_get_method_from_name(mono_object_get_class(styles), "Fill", 0);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(fill, styles, nullptr, &exception);
    FuzzSeeds::Add("styles-filled", std::string(1, (char)IndexOf("Styles")) + Write(styles));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    MonoObject* instance = NewInstance(input.Take<uint8_t>());
    Read(input.TakeBytes(size), instance);
    Write(instance);
    return 0;
}
