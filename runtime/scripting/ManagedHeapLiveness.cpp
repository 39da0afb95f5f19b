// The managed-heap walk. Everything the window reads is prepared outside it:
// a table from class record (vtable) to what the walk needs of the class (the
// offsets of its reference words, its array element layout, whether it is an
// engine wrapper), the statics of the loaded classes, and fixed-size tables
// for the visited set, the work stack and the reports. The window itself
// only reads object memory and writes those tables; a walk that cannot
// finish inside them is thrown away and made again in a new collection.
#include "runtime/scripting/ManagedHeapLiveness.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/blob.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-error.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

// Exported by the runtime without a public declaration.
extern "C" void* mono_vtable_get_static_field_data(MonoVTable* vtable);
extern "C" MonoGenericContext* mono_class_get_context(MonoClass* klass);
extern "C" MonoClass* mono_class_get_checked(MonoImage* image, uint32_t typeToken, MonoError* error);

// The runtime's generic instantiation records (Mono 6.8, no small
// configuration): a context names the class's type arguments, which say
// whether any of them is still a type parameter.
struct RuntimeGenericInst
{
    int32_t id;
    uint32_t typeArgumentCountAndOpen; // 22 bits of count, then the open bit
};
struct RuntimeGenericContext
{
    const RuntimeGenericInst* classInst;
    const RuntimeGenericInst* methodInst;
};

struct _MonoProfiler
{
    int unused;
};

// The state below holds these tables, so they are not file-local.
namespace HeapWalk
{
inline uint64_t HashPointer(const void* pointer)
{
    return ((uint64_t)(uintptr_t)pointer >> 3) * 0x9E3779B97F4A7C15ull;
}

// Open addressing from pointer to a 32-bit value; the window only looks up.
class PointerTable
{
public:
    // A table used only as a set (Insert) keeps no values.
    void Reset(size_t capacityPowerOfTwo, bool withValues = true)
    {
        m_Keys.assign(capacityPowerOfTwo, nullptr);
        m_Values.assign(withValues ? capacityPowerOfTwo : 0, 0);
        m_Count = 0;
        m_Shift = 64 - Log2(capacityPowerOfTwo);
    }
    size_t Capacity() const { return m_Keys.size(); }
    size_t Count() const { return m_Count; }
    // False when the key is absent (always, before the first Reset).
    bool Find(const void* key, uint32_t& value) const
    {
        if (m_Keys.empty())
            return false;
        size_t mask = m_Keys.size() - 1;
        for (size_t i = HashPointer(key) >> m_Shift;; i = (i + 1) & mask)
        {
            const void* slot = m_Keys[i];
            if (slot == key)
            {
                value = m_Values[i];
                return true;
            }
            if (slot == nullptr)
                return false;
        }
    }
    // Inserts or overwrites; the caller keeps the load at most one half.
    void Put(const void* key, uint32_t value)
    {
        size_t mask = m_Keys.size() - 1;
        size_t i = HashPointer(key) >> m_Shift;
        while (m_Keys[i] != nullptr && m_Keys[i] != key)
            i = (i + 1) & mask;
        if (m_Keys[i] == nullptr)
            ++m_Count;
        m_Keys[i] = key;
        m_Values[i] = value;
    }
    // Adds the key; false when it was there already.
    bool Insert(const void* key)
    {
        size_t mask = m_Keys.size() - 1;
        for (size_t i = HashPointer(key) >> m_Shift;; i = (i + 1) & mask)
        {
            const void* slot = m_Keys[i];
            if (slot == key)
                return false;
            if (slot == nullptr)
            {
                m_Keys[i] = key;
                ++m_Count;
                return true;
            }
        }
    }
    void Clear()
    {
        std::fill(m_Keys.begin(), m_Keys.end(), nullptr);
        m_Count = 0;
    }

private:
    static int Log2(size_t value)
    {
        int bits = 0;
        while (((size_t)1 << bits) < value)
            ++bits;
        return bits;
    }
    std::vector<const void*> m_Keys;
    std::vector<uint32_t> m_Values;
    size_t m_Count = 0;
    int m_Shift = 64;
};

enum ArrayKind : uint8_t
{
    kNotArray,
    kReferenceArray,
    kStructArray,
    kPlainArray, // elements hold no references
};

struct ClassLayout
{
    uint32_t firstOffset = 0; // into the offset pool
    uint32_t offsetCount = 0;
    uint32_t firstElementOffset = 0;
    uint32_t elementOffsetCount = 0;
    uint32_t elementSize = 0;
    ArrayKind arrayKind = kNotArray;
    bool reportable = false;
    bool hasReferences = false;
};

} // namespace HeapWalk
using HeapWalk::ClassLayout;
using HeapWalk::PointerTable;
using namespace HeapWalk;

namespace
{
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldLiteral = 0x40;
const uint32_t kFieldHasRVA = 0x100;
const uint32_t kTypeInterface = 0x20;
// Field offsets of a value type count the object header it has when boxed.
const int kObjectHeaderSize = 2 * (int)sizeof(void*);
const int kDefaultMinimumCapacity = 1000;
// The visited set starts with a slot per this many bytes of heap in use: a
// walk reaches a part of the heap only, and a set that fills up doubles.
const int64_t kHeapBytesPerExpectedObject = 256;
// An object is at least its header.
const int64_t kSmallestObjectSize = 2 * (int64_t)sizeof(void*);
const int kNotedClassCapacity = 256;
const int kReportBatch = 64;
// Each retry learns classes or doubles a table, so this only stops a heap
// that keeps outgrowing its tables while it is walked.
const int kMaxWalkAttempts = 40;

struct OpenNestedName
{
    MonoClass* open;      // as the type specification names it
    MonoClass* enclosing; // the generic definition it is nested in
};

struct StaticRoots
{
    const char* data;
    uint32_t firstOffset;
    uint32_t offsetCount;
};

size_t PowerOfTwoAtLeast(size_t value)
{
    size_t result = 16;
    while (result < value)
        result <<= 1;
    return result;
}

// What the walk knows of the runtime's classes, kept between walks. Changed
// only outside a window, by the thread that runs the walks.
struct ClassKnowledge
{
    MonoClass* filter = nullptr;
    PointerTable byVTable;
    std::vector<ClassLayout> layouts;
    std::vector<uint32_t> offsets;
    std::vector<StaticRoots> statics;
    std::unordered_set<MonoImage*> seededImages;
    std::unordered_set<MonoVTable*> staticsTaken;
    // Reference-typed thread and context statics: read as each walk is
    // queued, by the thread that queues it.
    std::vector<std::pair<MonoVTable*, MonoClassField*>> threadStatics;
    // Closed instantiations seeded, the open names of plain classes nested in
    // generic classes, and how many instantiations have had those made.
    std::vector<MonoClass*> instantiations;
    std::vector<OpenNestedName> openNestedNames;
    size_t nestedSeeded = 0;
    int arrayLengthOffset = -1;
    int arrayDataOffset = -1;
    int instanceIDOffset = -1;
};

ClassKnowledge& Knowledge()
{
    static ClassKnowledge knowledge;
    return knowledge;
}

int gMinimumCapacity = kDefaultMinimumCapacity;
void (*gWindowProbe)(void*, int) = nullptr;
void* gWindowProbeData = nullptr;
MonoProfilerHandle gProfiler = nullptr;
std::atomic<LivenessState*> gRequest{nullptr};

uint64_t NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

// A class read from a type definition is a generic definition when it or a
// class it is nested in takes type parameters (their names carry the arity).
bool IsGenericDefinition(MonoClass* klass)
{
    for (MonoClass* c = klass; c != nullptr; c = mono_class_get_nesting_type(c))
        if (const char* name = mono_class_get_name(c); name != nullptr && strchr(name, '`') != nullptr)
            return true;
    return false;
}

void AppendInstanceReferences(MonoClass* klass, int base, std::vector<uint32_t>& out, int depth);

// The reference words of a value of the type stored at the offset.
void AppendTypeReferences(MonoType* type, int at, std::vector<uint32_t>& out, int depth)
{
    if (mono_type_is_byref(type))
        return;
    bool embedded = false;
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
        out.push_back((uint32_t)at);
        return;
    case MONO_TYPE_GENERICINST:
        if (!mono_type_generic_inst_is_valuetype(type))
        {
            out.push_back((uint32_t)at);
            return;
        }
        embedded = true;
        break;
    case MONO_TYPE_VALUETYPE:
        embedded = true;
        break;
    default:
        return;
    }
    if (!embedded || depth > 64)
        return;
    MonoClass* valueClass = mono_class_from_mono_type(type);
    if (valueClass == nullptr || mono_class_is_enum(valueClass))
        return;
    mono_class_init(valueClass);
    AppendInstanceReferences(valueClass, at - kObjectHeaderSize, out, depth + 1);
}

void AppendInstanceReferences(MonoClass* klass, int base, std::vector<uint32_t>& out, int depth)
{
    for (MonoClass* c = klass; c != nullptr; c = mono_class_get_parent(c))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(c, &iterator))
        {
            if ((mono_field_get_flags(field) & kFieldStatic) != 0)
                continue;
            AppendTypeReferences(mono_field_get_type(field), base + (int)mono_field_get_offset(field), out, depth);
        }
    }
}

uint32_t AddLayout(ClassKnowledge& k, MonoClass* klass)
{
    ClassLayout layout;
    std::vector<uint32_t> scratch;
    if (mono_class_get_rank(klass) > 0)
    {
        MonoClass* element = mono_class_get_element_class(klass);
        int elementType = element != nullptr ? mono_type_get_type(mono_class_get_type(element)) : MONO_TYPE_END;
        if (elementType == MONO_TYPE_PTR || elementType == MONO_TYPE_FNPTR)
        {
            // Unsafe code's pointers are addresses, not objects.
            layout.arrayKind = kPlainArray;
            layout.elementSize = sizeof(void*);
        }
        else if (element != nullptr && mono_class_is_valuetype(element))
        {
            if (!mono_class_is_enum(element))
            {
                mono_class_init(element);
                AppendInstanceReferences(element, -kObjectHeaderSize, scratch, 0);
            }
            layout.arrayKind = scratch.empty() ? kPlainArray : kStructArray;
            layout.elementSize = (uint32_t)mono_class_array_element_size(element);
            layout.firstElementOffset = (uint32_t)k.offsets.size();
            layout.elementOffsetCount = (uint32_t)scratch.size();
            k.offsets.insert(k.offsets.end(), scratch.begin(), scratch.end());
        }
        else
        {
            layout.arrayKind = kReferenceArray;
            layout.elementSize = sizeof(void*);
        }
        layout.hasReferences = layout.arrayKind == kReferenceArray || layout.arrayKind == kStructArray;
    }
    else
    {
        AppendInstanceReferences(klass, 0, scratch, 0);
        layout.firstOffset = (uint32_t)k.offsets.size();
        layout.offsetCount = (uint32_t)scratch.size();
        k.offsets.insert(k.offsets.end(), scratch.begin(), scratch.end());
        layout.hasReferences = !scratch.empty();
        layout.reportable = k.filter != nullptr && mono_class_is_subclass_of(klass, k.filter, 0);
    }
    k.layouts.push_back(layout);
    return (uint32_t)k.layouts.size() - 1;
}

void TakeStatics(ClassKnowledge& k, MonoClass* klass, MonoVTable* vtable)
{
    if (!k.staticsTaken.insert(vtable).second)
        return;
    char* data = nullptr;
    std::vector<uint32_t> scratch;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        uint32_t flags = mono_field_get_flags(field);
        if ((flags & kFieldStatic) == 0 || (flags & (kFieldLiteral | kFieldHasRVA)) != 0)
            continue;
        int offset = (int)mono_field_get_offset(field);
        if (offset < 0)
        {
            // Thread and context statics live apart, one value a thread:
            // only the queuing thread's own reference is read.
            MonoType* type = mono_field_get_type(field);
            const int kind = mono_type_get_type(type);
            const bool reference = kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT || kind == MONO_TYPE_SZARRAY ||
                                   kind == MONO_TYPE_ARRAY ||
                                   (kind == MONO_TYPE_GENERICINST && !mono_type_generic_inst_is_valuetype(type));
            if (reference && !mono_type_is_byref(type))
                k.threadStatics.push_back({vtable, field});
            continue;
        }
        AppendTypeReferences(mono_field_get_type(field), offset, scratch, 0);
    }
    if (scratch.empty())
        return;
    data = static_cast<char*>(mono_vtable_get_static_field_data(vtable));
    if (data == nullptr)
        return;
    k.statics.push_back({data, (uint32_t)k.offsets.size(), (uint32_t)scratch.size()});
    k.offsets.insert(k.offsets.end(), scratch.begin(), scratch.end());
}

// Keyed by vtable; the vector mirrors the table so that it can be rebuilt.
std::vector<std::pair<MonoVTable*, uint32_t>>& KnownVTables()
{
    static std::vector<std::pair<MonoVTable*, uint32_t>> known;
    return known;
}

void RememberVTable(ClassKnowledge& k, MonoVTable* vtable, uint32_t layout)
{
    if ((k.byVTable.Count() + 1) * 2 > k.byVTable.Capacity())
    {
        k.byVTable.Reset(PowerOfTwoAtLeast((k.byVTable.Count() + 1) * 4));
        for (const auto& entry : KnownVTables())
            k.byVTable.Put(entry.first, entry.second);
    }
    k.byVTable.Put(vtable, layout);
    KnownVTables().push_back({vtable, layout});
}

bool LearnVTable(ClassKnowledge& k, MonoVTable* vtable)
{
    uint32_t existing;
    if (vtable == nullptr || k.byVTable.Find(vtable, existing))
        return false;
    MonoClass* klass = mono_vtable_class(vtable);
    if (klass == nullptr)
        return false;
    RememberVTable(k, vtable, AddLayout(k, klass));
    return true;
}

bool IsClosedInstantiation(MonoClass* klass)
{
    auto* context = reinterpret_cast<const RuntimeGenericContext*>(mono_class_get_context(klass));
    if (context == nullptr || context->classInst == nullptr)
        return false;
    const uint32_t kOpenBit = 1u << 22;
    return (context->classInst->typeArgumentCountAndOpen & kOpenBit) == 0;
}

MonoClass* DefinitionOf(MonoClass* instantiation)
{
    // An instantiation's own token names its definition.
    return mono_class_get(mono_class_get_image(instantiation), mono_class_get_type_token(instantiation));
}

// A closed instantiation: its layout, and its statics outside the core library.
void SeedInstantiation(ClassKnowledge& k, MonoClass* klass, MonoDomain* domain)
{
    MonoVTable* vtable = mono_class_vtable(domain, klass);
    if (vtable == nullptr || k.staticsTaken.count(vtable) != 0)
        return;
    LearnVTable(k, vtable);
    if (mono_class_get_image(klass) != mono_get_corlib())
        TakeStatics(k, klass, vtable);
    else
        k.staticsTaken.insert(vtable);
    k.instantiations.push_back(klass);
}

// A plain class nested in a generic class takes its enclosing class's type
// parameters, so the code of that class names it open (Outer<T>.Inner): such
// a name, made for a closed instantiation of the enclosing class, is that
// instantiation's nested class (Outer<int>.Inner), which no code may name.
// Nested classes with parameters of their own are left out.
void NoteOpenNestedName(ClassKnowledge& k, MonoClass* klass)
{
    auto* context = reinterpret_cast<const RuntimeGenericContext*>(mono_class_get_context(klass));
    if (context == nullptr || context->classInst == nullptr || context->methodInst != nullptr)
        return;
    MonoClass* definition = DefinitionOf(klass);
    MonoClass* enclosing = definition != nullptr ? mono_class_get_nesting_type(definition) : nullptr;
    const char* name = definition != nullptr ? mono_class_get_name(definition) : nullptr;
    if (enclosing == nullptr || name == nullptr || strchr(name, '`') != nullptr || !IsGenericDefinition(enclosing))
        return;
    k.openNestedNames.push_back({klass, enclosing});
}

// Makes the nested classes of every instantiation seeded so far, and of those
// made here, for their type arguments.
void SeedNestedInstantiations(ClassKnowledge& k, MonoDomain* domain)
{
    for (; k.nestedSeeded < k.instantiations.size(); ++k.nestedSeeded)
    {
        MonoClass* instantiation = k.instantiations[k.nestedSeeded];
        MonoClass* definition = DefinitionOf(instantiation);
        MonoGenericContext* context = mono_class_get_context(instantiation);
        for (size_t i = 0; i < k.openNestedNames.size() && definition != nullptr; ++i)
        {
            const OpenNestedName& open = k.openNestedNames[i];
            if (open.enclosing != definition)
                continue;
            // A name that the enclosing class's own code did not write (its
            // type parameters are another class's) may not fit: the runtime
            // then makes nothing.
            MonoType* made = mono_class_inflate_generic_type(mono_class_get_type(open.open), context);
            if (made == nullptr)
                continue;
            MonoClass* madeClass = mono_class_from_mono_type(made);
            mono_metadata_free_type(made);
            if (madeClass != nullptr && IsClosedInstantiation(madeClass))
                SeedInstantiation(k, madeClass, domain);
        }
    }
}

void SeedImage(ClassKnowledge& k, MonoImage* image, MonoDomain* domain)
{
    bool takeStatics = image != mono_get_corlib();
    bool namedUnloadable = false;
    int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row <= rows; ++row)
    {
        // A class whose base or interfaces live in an assembly that is not
        // there cannot be loaded; the public lookup would end the process.
        // It has no objects to walk: it is skipped, and the image named once.
        MonoError error;
        mono_error_init(&error);
        MonoClass* klass = mono_class_get_checked(image, MONO_TOKEN_TYPE_DEF | (uint32_t)row, &error);
        if (!mono_error_ok(&error))
        {
            if (!namedUnloadable)
                LogStringFormat(kLogModeError, 0, "Some classes of script assembly \"%s\" cannot be loaded and are left out: %s",
                                mono_image_get_name(image), mono_error_get_message(&error));
            namedUnloadable = true;
            mono_error_cleanup(&error);
            continue;
        }
        if (klass == nullptr || (mono_class_get_flags(klass) & kTypeInterface) != 0 || IsGenericDefinition(klass))
            continue;
        MonoVTable* vtable = mono_class_vtable(domain, klass);
        if (vtable == nullptr)
            continue;
        LearnVTable(k, vtable);
        if (takeStatics)
            TakeStatics(k, klass, vtable);
    }
    // The instantiations the image's code names (its type specifications):
    // what the runtime can enumerate of generic classes' statics. One made
    // only through reflection is named nowhere and stays unseen.
    if (!takeStatics)
        return;
    int specs = mono_image_get_table_rows(image, MONO_TABLE_TYPESPEC);
    for (int row = 1; row <= specs; ++row)
    {
        // A name whose types cannot be loaded (an assembly it needs is not
        // there) is skipped: the public lookup would end the process.
        MonoError error;
        mono_error_init(&error);
        MonoClass* klass = mono_class_get_checked(image, MONO_TOKEN_TYPE_SPEC | (uint32_t)row, &error);
        if (!mono_error_ok(&error))
        {
            mono_error_cleanup(&error);
            continue;
        }
        if (klass == nullptr)
            continue;
        if (IsClosedInstantiation(klass))
            SeedInstantiation(k, klass, domain);
        else
            NoteOpenNestedName(k, klass);
    }
}

void CollectAssemblyImage(MonoAssembly* assembly, std::vector<MonoImage*>* images)
{
    if (MonoImage* image = mono_assembly_get_image(assembly))
        images->push_back(image);
}

void PrepareKnowledge(ClassKnowledge& k, MonoClass* filter)
{
    if (k.filter != filter)
    {
        // Reportability is a property of the filter: start over.
        k.byVTable.Reset(1024);
        k.layouts.clear();
        k.offsets.clear();
        k.statics.clear();
        k.seededImages.clear();
        k.staticsTaken.clear();
        k.threadStatics.clear();
        k.instantiations.clear();
        k.openNestedNames.clear();
        k.nestedSeeded = 0;
        KnownVTables().clear();
        k.filter = filter;
    }
    if (k.arrayDataOffset < 0)
    {
        MonoArray* probe = mono_array_new(mono_domain_get(), mono_get_object_class(), 3);
        k.arrayDataOffset = (int)(mono_array_addr_with_size(probe, 1, 0) - reinterpret_cast<char*>(probe));
        uintptr_t length = 0;
        memcpy(&length, reinterpret_cast<char*>(probe) + k.arrayDataOffset - sizeof(uintptr_t), sizeof(length));
        k.arrayLengthOffset = length == 3 ? k.arrayDataOffset - (int)sizeof(uintptr_t) : -1;
    }
    k.instanceIDOffset = ScriptObjectInstanceIDOffset();
    std::vector<MonoImage*> images;
    mono_assembly_foreach(reinterpret_cast<MonoFunc>(CollectAssemblyImage), &images);
    MonoDomain* domain = mono_domain_get();
    for (MonoImage* image : images)
        if (k.seededImages.insert(image).second)
            SeedImage(k, image, domain);
    SeedNestedInstantiations(k, domain);
}
} // namespace

struct LivenessState
{
    LivenessReportCallback callback = nullptr;
    void* userData = nullptr;

    // Queued roots: null stands for the statics.
    std::vector<MonoObject*> roots;
    std::vector<uint32_t> handles;
    // The queuing thread's thread-static references, walked with the statics.
    std::vector<MonoObject*> threadStaticValues;
    std::vector<uint32_t> threadStaticHandles;

    // The window's fixed tables.
    PointerTable visited;
    size_t visitedLimit = 0;
    std::vector<const void*> stack;
    size_t stackTop = 0;
    std::vector<int> reports;
    size_t reportCount = 0;
    std::vector<size_t> rootReportEnds;
    MonoVTable* noted[kNotedClassCapacity];
    int notedCount = 0;
    MonoVTable* lastVTable = nullptr;
    const ClassLayout* lastLayout = nullptr;

    // How the last window ended.
    bool visitedFull = false;
    bool stackFull = false;
    bool reportsFull = false;
    bool notedFull = false;
    bool stopped = false;
    std::atomic<bool> walked{false};

    LivenessRunStatistics statistics;
};

namespace
{
// --- inside the window: plain reads and writes to the state's own tables only

inline void NoteUnknown(LivenessState& state, MonoVTable* vtable)
{
    for (int i = 0; i < state.notedCount; ++i)
        if (state.noted[i] == vtable)
            return;
    if (state.notedCount == kNotedClassCapacity)
    {
        state.notedFull = true;
        state.stopped = true;
        return;
    }
    state.noted[state.notedCount++] = vtable;
}

inline const ClassLayout* LayoutOf(const ClassKnowledge& k, LivenessState& state, const void* object)
{
    uintptr_t word;
    memcpy(&word, object, sizeof(word));
    MonoVTable* vtable = reinterpret_cast<MonoVTable*>(word & ~(uintptr_t)3);
    // Neighbouring objects are often of one class (array elements, lists).
    if (vtable == state.lastVTable)
        return state.lastLayout;
    uint32_t index;
    if (!k.byVTable.Find(vtable, index))
    {
        NoteUnknown(state, vtable);
        return nullptr;
    }
    state.lastVTable = vtable;
    state.lastLayout = &k.layouts[index];
    return state.lastLayout;
}

inline void AddObject(const ClassKnowledge& k, LivenessState& state, const void* object)
{
    if (object == nullptr || state.stopped)
        return;
    // Most references lead to objects already reached: the visited set is
    // asked first. An object that neither holds references nor is reported
    // is entered too; it only takes a slot.
    if (state.visited.Count() >= state.visitedLimit)
    {
        state.visitedFull = state.stopped = true;
        return;
    }
    if (!state.visited.Insert(object))
        return;
    const ClassLayout* layout = LayoutOf(k, state, object);
    if (layout == nullptr)
        return;
    if (layout->reportable)
    {
        if (state.reportCount == state.reports.size())
        {
            state.reportsFull = state.stopped = true;
            return;
        }
        int32_t instanceID;
        memcpy(&instanceID, static_cast<const char*>(object) + k.instanceIDOffset, sizeof(instanceID));
        state.reports[state.reportCount++] = instanceID;
    }
    if (layout->hasReferences)
    {
        if (state.stackTop == state.stack.size())
        {
            state.stackFull = state.stopped = true;
            return;
        }
        state.stack[state.stackTop++] = object;
    }
}

inline const void* ReadReference(const char* at)
{
    const void* value;
    memcpy(&value, at, sizeof(value));
    return value;
}

void FollowObject(const ClassKnowledge& k, LivenessState& state, const char* object, const ClassLayout& layout)
{
    const uint32_t* offsets = k.offsets.data();
    for (uint32_t i = 0; i < layout.offsetCount; ++i)
        AddObject(k, state, ReadReference(object + offsets[layout.firstOffset + i]));
    if (layout.arrayKind != kReferenceArray && layout.arrayKind != kStructArray)
        return;
    uintptr_t length;
    memcpy(&length, object + k.arrayLengthOffset, sizeof(length));
    const char* data = object + k.arrayDataOffset;
    if (layout.arrayKind == kReferenceArray)
    {
        for (uintptr_t i = 0; i < length && !state.stopped; ++i)
            AddObject(k, state, ReadReference(data + i * sizeof(void*)));
        return;
    }
    for (uintptr_t i = 0; i < length && !state.stopped; ++i)
    {
        const char* element = data + i * layout.elementSize;
        for (uint32_t j = 0; j < layout.elementOffsetCount; ++j)
            AddObject(k, state, ReadReference(element + offsets[layout.firstElementOffset + j]));
    }
}

void Drain(const ClassKnowledge& k, LivenessState& state)
{
    while (state.stackTop > 0 && !state.stopped)
    {
        const char* object = static_cast<const char*>(state.stack[--state.stackTop]);
        // Only objects of known classes are pushed.
        if (const ClassLayout* layout = LayoutOf(k, state, object))
            FollowObject(k, state, object, *layout);
    }
}

void WalkInWindow(LivenessState& state)
{
    const ClassKnowledge& k = Knowledge();
    uint64_t start = NowNanoseconds();
    if (gWindowProbe != nullptr)
        gWindowProbe(gWindowProbeData, 0);
    for (size_t r = 0; r < state.roots.size() && !state.stopped; ++r)
    {
        state.stackTop = 0;
        if (MonoObject* root = state.roots[r])
        {
            // The root is followed but not entered: only a reference back to
            // it makes it reached.
            const ClassLayout* layout = LayoutOf(k, state, root);
            if (layout != nullptr && layout->hasReferences)
                FollowObject(k, state, reinterpret_cast<const char*>(root), *layout);
        }
        else
        {
            const uint32_t* offsets = k.offsets.data();
            for (const StaticRoots& statics : k.statics)
                for (uint32_t i = 0; i < statics.offsetCount && !state.stopped; ++i)
                    AddObject(k, state, ReadReference(statics.data + offsets[statics.firstOffset + i]));
            for (MonoObject* value : state.threadStaticValues)
                AddObject(k, state, value);
        }
        Drain(k, state);
        state.rootReportEnds[r] = state.reportCount;
    }
    state.statistics.windowNanoseconds = NowNanoseconds() - start;
    if (gWindowProbe != nullptr)
        gWindowProbe(gWindowProbeData, 1);
}

void OnCollectorEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t, mono_bool)
{
    if (event != MONO_GC_EVENT_PRE_START_WORLD)
        return;
    LivenessState* state = gRequest.load(std::memory_order_acquire);
    if (state == nullptr || !gRequest.compare_exchange_strong(state, nullptr, std::memory_order_acq_rel))
        return;
    WalkInWindow(*state);
    state->walked.store(true, std::memory_order_release);
}

// --- around the window

void ResetForWindow(LivenessState& state)
{
    if (state.visited.Count() != 0)
        state.visited.Clear();
    state.stackTop = 0;
    state.reportCount = 0;
    state.notedCount = 0;
    state.lastVTable = nullptr;
    state.lastLayout = nullptr;
    state.rootReportEnds.assign(state.roots.size(), 0);
    state.visitedFull = state.stackFull = state.reportsFull = state.notedFull = state.stopped = false;
    state.walked.store(false, std::memory_order_relaxed);
}

bool Double(std::vector<const void*>& table)
{
    try
    {
        table.resize(table.size() * 2);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool Grow(LivenessState& state)
{
    bool grown = false;
    try
    {
        if (state.visitedFull)
        {
            state.visitedLimit *= 2;
            state.visited.Reset(PowerOfTwoAtLeast(state.visitedLimit * 2), false);
            grown = true;
        }
        if (state.reportsFull)
        {
            state.reports.resize(state.reports.size() * 2);
            grown = true;
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (state.stackFull)
        grown = Double(state.stack) || grown;
    return grown;
}

void ReportRoots(LivenessState& state)
{
    if (state.callback == nullptr)
        return;
    size_t begin = 0;
    for (size_t end : state.rootReportEnds)
    {
        for (size_t at = begin; at < end; at += kReportBatch)
            state.callback(state.reports.data() + at, (int)std::min<size_t>(kReportBatch, end - at), state.userData);
        begin = end;
    }
}

void ReleaseRoots(LivenessState& state)
{
    for (uint32_t handle : state.handles)
        if (handle != 0)
            mono_gchandle_free(handle);
    state.handles.clear();
    state.roots.clear();
    for (uint32_t handle : state.threadStaticHandles)
        mono_gchandle_free(handle);
    state.threadStaticHandles.clear();
    state.threadStaticValues.clear();
}
} // namespace

void InstallManagedHeapLivenessListener()
{
    if (gProfiler != nullptr)
        return;
    static MonoProfiler profiler;
    gProfiler = mono_profiler_create(&profiler);
    mono_profiler_set_gc_event_callback(gProfiler, OnCollectorEvent);
}

void LivenessPrepareClassTables(MonoClass* filterClass)
{
    if (filterClass != nullptr)
        PrepareKnowledge(Knowledge(), filterClass);
}

LivenessState* LivenessCalculationBegin(MonoClass* filterClass, int expectedObjectCount, LivenessReportCallback callback,
                                        void* userData)
{
    LivenessState* state = new LivenessState();
    state->callback = callback;
    state->userData = userData;
    PrepareKnowledge(Knowledge(), filterClass);

    size_t capacity = (size_t)std::max(expectedObjectCount, gMinimumCapacity);
    size_t visited = capacity * 4;
    if (gMinimumCapacity >= kDefaultMinimumCapacity)
    {
        // No walk reaches more objects than the heap holds: a larger count
        // would only allocate (tables that turn out small grow anyway).
        int64_t used = mono_gc_get_used_size();
        size_t heapObjects = std::max<size_t>((size_t)kDefaultMinimumCapacity, (size_t)(used / kSmallestObjectSize));
        capacity = std::min(capacity, heapObjects);
        visited = std::min(visited, heapObjects);
        visited = std::max<size_t>(visited, (size_t)(used / kHeapBytesPerExpectedObject));
    }
    state->visitedLimit = visited;
    state->visited.Reset(PowerOfTwoAtLeast(visited * 2), false);
    state->stack.assign(capacity, nullptr);
    state->reports.assign(capacity, 0);
    return state;
}

void LivenessCalculationFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    state->roots.push_back(nullptr);
    state->handles.push_back(0);
    for (const auto& [vtable, field] : Knowledge().threadStatics)
    {
        MonoObject* value = nullptr;
        mono_field_static_get_value(vtable, field, &value);
        if (value == nullptr)
            continue;
        state->threadStaticValues.push_back(value);
        state->threadStaticHandles.push_back(mono_gchandle_new(value, 0));
    }
}

void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state)
{
    if (state == nullptr || root == nullptr)
        return;
    state->roots.push_back(root);
    state->handles.push_back(mono_gchandle_new(root, 0));
}

bool LivenessCalculationRun(LivenessState* state)
{
    if (state == nullptr)
        return false;
    state->statistics = LivenessRunStatistics();
    if (state->roots.empty())
        return true;
    ClassKnowledge& k = Knowledge();
    bool complete = false;
    for (int attempt = 0; attempt < kMaxWalkAttempts; ++attempt)
    {
        ResetForWindow(*state);
        if (k.arrayLengthOffset < 0 || k.instanceIDOffset < 0 || gProfiler == nullptr)
            break;
        gRequest.store(state, std::memory_order_release);
        mono_gc_collect(mono_gc_max_generation());
        LivenessState* expected = state;
        if (gRequest.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break; // no collection took the request
        // A collection started by another thread may have taken it and still walk.
        while (!state->walked.load(std::memory_order_acquire))
            std::this_thread::yield();
        ++state->statistics.windows;

        bool unknown = state->notedCount > 0;
        bool full = state->visitedFull || state->stackFull || state->reportsFull;
        if (!unknown && !full)
        {
            complete = true;
            break;
        }
        int learned = 0;
        for (int i = 0; i < state->notedCount; ++i)
            learned += LearnVTable(k, state->noted[i]) ? 1 : 0;
        state->statistics.learnedClasses += learned;
        bool grown = full && Grow(*state);
        state->statistics.grownTables += grown ? 1 : 0;
        if (learned == 0 && !grown)
            break;
    }
    if (complete)
        ReportRoots(*state);
    else
        LogString(1, "The managed heap could not be walked: no object referenced only from scripts is known; nothing is unloaded.");
    ReleaseRoots(*state);
    return complete;
}

void LivenessCalculationEnd(LivenessState* state)
{
    if (state == nullptr)
        return;
    ReleaseRoots(*state);
    delete state;
}

LivenessRunStatistics LivenessLastRunStatistics(const LivenessState* state)
{
    return state != nullptr ? state->statistics : LivenessRunStatistics();
}

void SetLivenessMinimumCapacity(int capacity) { gMinimumCapacity = capacity > 0 ? capacity : kDefaultMinimumCapacity; }

void SetLivenessWindowProbe(void (*probe)(void*, int), void* userData)
{
    gWindowProbeData = userData;
    gWindowProbe = probe;
}
