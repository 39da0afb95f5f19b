// The shader property identifier: a property's name turned into one 32-bit
// value once, so that property sheets, programs and the device key their data
// by an integer. Built-in device parameters carry their kind in the top two
// bits; every other name gets a run-time index in order of first use.
#pragma once

#include <cstdint>

struct FastPropertyName
{
    // Top two bits of a built-in value; the low 30 bits hold its index in the
    // device's built-in list. -1 (all bits set) is "not set", not a texture.
    static constexpr uint32_t kBuiltinVector = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrix = 0x80000000u;
    static constexpr uint32_t kBuiltinTexture = 0xC0000000u;
    static constexpr uint32_t kBuiltinKindMask = 0xC0000000u;
    static constexpr uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

    int32_t index = -1;

    constexpr FastPropertyName() = default;
    constexpr explicit FastPropertyName(int32_t value) : index(value) {}
    explicit FastPropertyName(const char* name) { AssignFromName(name); }

    // Registers the name on first use (a copy of it is kept for the whole
    // run) and sets index to its value. Never fails; any thread.
    void AssignFromName(const char* name);
    // "<noninit>" for -1 and for a run-time index that no name holds. The
    // text lives until CleanupNameTable.
    const char* GetName() const;

    bool IsSet() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kBuiltinKindMask) != 0; }
    bool IsBuiltinVector() const { return (uint32_t(index) & kBuiltinKindMask) == kBuiltinVector; }
    bool IsBuiltinMatrix() const { return (uint32_t(index) & kBuiltinKindMask) == kBuiltinMatrix; }
    bool IsBuiltinTexture() const { return index != -1 && (uint32_t(index) & kBuiltinKindMask) == kBuiltinTexture; }
    int BuiltinIndex() const { return int(uint32_t(index) & kBuiltinIndexMask); }

    // The name's CRC-32 (zlib's) masked to 28 bits: material property
    // animation stores property names as this hash.
    static uint32_t HashName(const char* name);
    // The registered name whose HashName equals hash (the last one in name
    // order when several do), or -1 when none does.
    static FastPropertyName FindByHash(uint32_t hash);

    // Frees every stored name, the table and the built-in name lists; the
    // next registration starts run-time indices at 0 again. Shader-system
    // shutdown only: values handed out before are meaningless afterwards.
    static void CleanupNameTable();
    // Counts the frees of the table (CleanupNameTable): a value kept from a
    // count that has passed may name another property now. Any thread.
    static uint32_t TableGeneration();

    friend constexpr bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend constexpr bool operator!=(FastPropertyName a, FastPropertyName b) { return a.index != b.index; }
    // Signed order: layouts sort their parameters by it.
    friend constexpr bool operator<(FastPropertyName a, FastPropertyName b) { return a.index < b.index; }
};

static_assert(sizeof(FastPropertyName) == 4, "stored in 32-bit fields of program layouts and patches");
