// Internal calls of the managed Caching class over the run's bundle cache.
// The index records are filled through the field layout the runtime reports
// for CacheIndex, so neither pointer width nor added fields break them.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/SharedBundleCache.h"

#include <climits>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
std::string_view View(const EngineString& text) { return std::string_view(text.c_str(), text.size()); }

int ClampToInt(int64_t value) { return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value; }

MonoBoolean Caching_CUSTOM_CleanCache() { return SharedBundleCacheInstance().Current().Clean() ? 1 : 0; }

// A NUL cuts the UTF-8 conversion short and a lone surrogate converts to
// U+FFFD: either would name another folder than the script's text.
bool ConvertsFaithfully(MonoString* text)
{
    const mono_unichar2* units = mono_string_chars(text);
    for (int i = 0, count = mono_string_length(text); i < count; ++i)
        if (units[i] == 0 || (units[i] >= 0xD800 && units[i] <= 0xDFFF))
            return false;
    return true;
}

// DeleteCacheFolder refuses names the cache folder rule rejects ("..", "Temp", slashes).
MonoBoolean Caching_CUSTOM_CleanNamedCache(MonoString* name)
{
    if (name == nullptr || !ConvertsFaithfully(name))
        return 0;
    EngineString folder = ScriptStringToUTF8String(name);
    return BundleCache::DeleteCacheFolder(View(folder)) ? 1 : 0;
}

// The same holds for URLs: "a.bundle\0x" would find a.bundle's entry, and a
// null or unconvertible one the entry of a URL ending in "/".
bool ConvertUrl(MonoString* url, EngineString& text)
{
    if (url == nullptr || !ConvertsFaithfully(url))
        return false;
    text = ScriptStringToUTF8String(url);
    return true;
}

MonoBoolean Caching_CUSTOM_DeleteFromCache(MonoString*) { return 0; }
int Caching_CUSTOM_GetVersionFromCache(MonoString*) { return -1; }

MonoBoolean Caching_CUSTOM_IsVersionCached(MonoString* url, int version)
{
    EngineString text;
    if (!ConvertUrl(url, text))
        return 0;
    return SharedBundleCacheInstance().IsVersionCached(View(text), version) ? 1 : 0;
}

MonoBoolean Caching_CUSTOM_MarkAsUsed(MonoString* url, int version)
{
    EngineString text;
    if (!ConvertUrl(url, text))
        return 0;
    return SharedBundleCacheInstance().MarkAsUsed(View(text), version) ? 1 : 0;
}

void Caching_CUSTOM_SetNoBackupFlag(MonoString* url, int version)
{
    EngineString text;
    if (ConvertUrl(url, text))
        SharedBundleCacheInstance().SetNoBackupFlag(View(text), version);
}

void Caching_CUSTOM_ResetNoBackupFlag(MonoString* url, int version)
{
    EngineString text;
    if (ConvertUrl(url, text))
        SharedBundleCacheInstance().ResetNoBackupFlag(View(text), version);
}

void SetField(MonoClass* klass, MonoObject* record, const char* name, void* value)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field != nullptr)
        mono_field_set_value(record, field, value);
}

MonoArray* Caching_Get_Custom_PropIndex()
{
    MonoClass* klass = GetEngineScriptClass("CacheIndex");
    std::vector<CacheIndexRecord> caches = CacheIndexList::Get();
    MonoDomain* domain = mono_domain_get();
    MonoArray* array = mono_array_new(domain, klass, (uintptr_t)caches.size());
    const int elementSize = mono_array_element_size(mono_object_get_class((MonoObject*)array));
    for (size_t i = 0; i < caches.size(); ++i)
    {
        // Built boxed so that the runtime places each field and the string
        // gets its write barrier, then copied into the element.
        MonoObject* record = mono_object_new(domain, klass);
        MonoString* name = ScriptStringNewFromString(caches[i].name);
        int bytesUsed = ClampToInt(caches[i].bytesUsed);
        int expires = caches[i].expires;
        SetField(klass, record, "name", name);
        SetField(klass, record, "bytesUsed", &bytesUsed);
        SetField(klass, record, "expires", &expires);
        mono_gc_wbarrier_value_copy(mono_array_addr_with_size(array, elementSize, i), mono_object_unbox(record), 1, klass);
    }
    return array;
}

int64_t Caching_Get_Custom_PropSpaceFree() { return SharedBundleCacheInstance().SpaceFree(); }
int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace() { return SharedBundleCacheInstance().MaximumAvailableDiskSpace(); }
void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes) { SharedBundleCacheInstance().SetMaximumAvailableDiskSpace(bytes); }
int64_t Caching_Get_Custom_PropSpaceOccupied() { return SharedBundleCacheInstance().SpaceOccupied(); }
int Caching_Get_Custom_PropExpirationDelay() { return SharedBundleCacheInstance().ExpirationDelay(); }
void Caching_Set_Custom_PropExpirationDelay(int seconds) { SharedBundleCacheInstance().Current().SetExpirationDelay(seconds); }
MonoBoolean Caching_Get_Custom_PropEnabled() { return SharedBundleCacheInstance().IsEnabled() ? 1 : 0; }
void Caching_Set_Custom_PropEnabled(MonoBoolean enabled) { SharedBundleCacheInstance().SetEnabled(enabled != 0); }
MonoBoolean Caching_Get_Custom_PropReady() { return SharedBundleCacheInstance().IsReady() ? 1 : 0; }

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Caching::CleanCache", &Caching_CUSTOM_CleanCache),
    INTERNAL_CALL_ROW("QortaEngine.Caching::CleanNamedCache", &Caching_CUSTOM_CleanNamedCache),
    INTERNAL_CALL_ROW("QortaEngine.Caching::DeleteFromCache", &Caching_CUSTOM_DeleteFromCache),
    INTERNAL_CALL_ROW("QortaEngine.Caching::GetVersionFromCache", &Caching_CUSTOM_GetVersionFromCache),
    INTERNAL_CALL_ROW("QortaEngine.Caching::IsVersionCached", &Caching_CUSTOM_IsVersionCached),
    INTERNAL_CALL_ROW("QortaEngine.Caching::MarkAsUsed", &Caching_CUSTOM_MarkAsUsed),
    INTERNAL_CALL_ROW("QortaEngine.Caching::SetNoBackupFlag", &Caching_CUSTOM_SetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.Caching::ResetNoBackupFlag", &Caching_CUSTOM_ResetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_index", &Caching_Get_Custom_PropIndex),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_spaceFree", &Caching_Get_Custom_PropSpaceFree),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_spaceAvailable", &Caching_Get_Custom_PropSpaceFree),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_maximumAvailableDiskSpace", &Caching_Get_Custom_PropMaximumAvailableDiskSpace),
    INTERNAL_CALL_ROW("QortaEngine.Caching::set_maximumAvailableDiskSpace", &Caching_Set_Custom_PropMaximumAvailableDiskSpace),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_spaceOccupied", &Caching_Get_Custom_PropSpaceOccupied),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_spaceUsed", &Caching_Get_Custom_PropSpaceOccupied),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_expirationDelay", &Caching_Get_Custom_PropExpirationDelay),
    INTERNAL_CALL_ROW("QortaEngine.Caching::set_expirationDelay", &Caching_Set_Custom_PropExpirationDelay),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_enabled", &Caching_Get_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Caching::set_enabled", &Caching_Set_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Caching::get_ready", &Caching_Get_Custom_PropReady),
};
} // namespace

InternalCallGroup CachingBindingRows() { return MakeInternalCallGroup(kRows); }
