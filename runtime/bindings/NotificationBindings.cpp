// Internal calls of LocalNotification, RemoteNotification and
// NotificationServices. Each managed notification keeps its native holder in
// its first field (zero once destroyed) and owns it: the local ones a wrapper
// cell, the remote ones a record. Holders handed out by NotificationServices
// are fresh copies, so a script's object outlives the lists being cleared.
#include "runtime/bindings/DeviceValueConversions.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/ios/LocalNotifications.h"
#include "runtime/ios/RemoteNotifications.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <optional>
#include <string>

#include <mono/metadata/object.h>

namespace
{
// Both indexed getters hand this text to the exception as an argument of "%s", so the message
// itself is not read as a format string.
const char kNotificationIndexOutOfBounds[] = "Index out of bounds.";

// Gives a reference to the pointer-sized slot right behind the Mono object header, so callers can
// read it, write it or exchange it atomically. This holds only while the managed class keeps the
// holder as its first instance field; a field declared before it, or inherited from a base class,
// would shift the slot. There is no null check here, so self must be a real object.
template<class Holder>
Holder*& NotificationHolderField(MonoObject* self)
{
    return *reinterpret_cast<Holder**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}

// The holders managed notifications own, of each kind. The field is a plain
// field a script can overwrite (or copy into another notification), so an
// address is taken only when it is one of them. Kept to the end of the
// process: finalizers may destroy late.
template<class Holder>
OwnedRecordSet& OwnedHolders()
{
    // Each Holder type gets its own set, so the address of a local wrapper copied into a remote
    // notification is not accepted as a record. The language makes the first call's initialization
    // thread safe, which matters because a finalizer may be the first to arrive. The set is
    // allocated and not deleted, so no static destructor runs under a late finalizer.
    static OwnedRecordSet* holders = new OwnedRecordSet();
    return *holders;
}

// The getters and setters below reach their holder through this lookup. A null object, a destroyed
// one and one whose field holds a foreign address all come back as null, so callers need a single
// test. The pointer is borrowed: the managed object still owns the holder.
template<class Holder>
Holder* OwnedHolderOf(MonoObject* self)
{
    // The field value is only compared as an address at this point; nothing is read through it
    // until the set has confirmed it.
    Holder* holder = self != nullptr ? NotificationHolderField<Holder>(self) : nullptr;
    return OwnedHolders<Holder>().Contains(holder) ? holder : nullptr;
}

// Registers the holder in the set and stores what Adopt returns; a null holder stores null and
// leaves the set alone. The old field value is overwritten without being freed, so the field must
// be empty or already destroyed before this call.
template<class Holder>
void SetOwnedHolder(MonoObject* self, Holder* holder)
{
    NotificationHolderField<Holder>(self) = holder != nullptr ? OwnedHolders<Holder>().Adopt(holder) : nullptr;
}

// The finalizer thread destroys while the main thread may not: one exchange.
// Only a holder the engine made and nobody freed yet is freed.
template<class Holder>
void DestroyNotificationHolder(MonoObject* self)
{
    // The exchange reads the holder and zeroes the field in one step. When two threads destroy the
    // same object, one gets the address and the other gets null, and later getters find an empty
    // field.
    Holder* holder = self != nullptr ? __atomic_exchange_n(&NotificationHolderField<Holder>(self), nullptr, __ATOMIC_ACQ_REL) : nullptr;
    // The exchange protects one object only; this test covers an address that sits in two. If a
    // script copied the field of A into B, destroying A releases and deletes the holder, and
    // destroying B then offers the same address, which the set no longer holds, so there is no
    // second delete.
    if (OwnedHolders<Holder>().Release(holder))
        delete holder;
}

// Takes the class from the manager's builtin table when it is there, and otherwise looks it up by
// name. The result can still be null, which both callers check.
MonoClass* NotificationClass(BuiltinClass entry, const char* name)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* klass = manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
    return klass != nullptr ? klass : GetEngineScriptClass(name, true);
}

// A managed object of the class, made without running its constructor, that
// owns the holder.
template<class Holder>
MonoObject* NewNotificationObject(BuiltinClass entry, const char* name, std::unique_ptr<Holder> holder)
{
    MonoClass* klass = NotificationClass(entry, name);
    // Returning here lets the unique_ptr free the holder, so a missing class leaks nothing.
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = ScriptObjectNew(klass);
    // Ownership moves from the unique_ptr to the managed object, and from now on its Destroy call
    // frees the holder. Since no constructor ran, this is the only place the field gets its value.
    // A null holder gives an object that reads as empty.
    SetOwnedHolder(object, holder.release());
    return object;
}

// Keeps unset and empty apart: no value becomes a null string, while a present text of length 0
// becomes an empty one. The length is passed along, so the text is not measured by a terminator.
MonoString* NotificationStringOrNull(const std::optional<std::string>& text)
{
    return text ? ScriptStringNewUTF8Len(text->data(), (int)text->size()) : nullptr;
}

// Counterpart of NotificationStringOrNull: null clears the field, so the getter returns null
// again, and an empty string is stored as a present, empty text.
void SetNotificationString(std::optional<std::string>& field, MonoString* value)
{
    if (value == nullptr)
    {
        field.reset();
        return;
    }
    const EngineString text = ScriptStringToUTF8String(value);
    // Built from pointer and size, so the field gets its own copy of the bytes, including any
    // after an embedded NUL.
    field = std::string(text.data(), text.size());
}

// For texts that have no unset state: an empty input gives an empty managed string, not null.
MonoString* NewNotificationString(const EngineString& text) { return ScriptStringNewUTF8Len(text.data(), (int)text.size()); }

// --- LocalNotification: a cell without a notification reads as empty and
// ignores what is set.
LocalNotificationWrapper* NotificationCell(MonoObject* self) { return OwnedHolderOf<LocalNotificationWrapper>(self); }

// Goes one step further than NotificationCell, because a valid cell may still hold no
// notification. Both cases give null. The pointer belongs to the cell and must not be kept past
// it.
DeviceLocalNotification* HeldNotification(MonoObject* self)
{
    LocalNotificationWrapper* cell = NotificationCell(self);
    return cell != nullptr ? cell->notification.get() : nullptr;
}

double LocalNotification_GetFireDate(MonoObject* self)
{
    DeviceLocalNotification* notification = HeldNotification(self);
    // An unset date reads as 0.0, so a script cannot tell it from a date that was set to 0.0.
    return notification != nullptr ? notification->fireDate.value_or(0.0) : 0.0;
}

// Stores the value as given. Even 0.0 makes the date present, and this call has no way to make it
// unset again.
void LocalNotification_SetFireDate(MonoObject* self, double seconds)
{
    if (DeviceLocalNotification* notification = HeldNotification(self))
        notification->fireDate = seconds;
}

// Asks the cell, not the notification inside it, since the time zone is read and written through
// the wrapper's own methods.
MonoString* LocalNotification_get_timeZone(MonoObject* self)
{
    LocalNotificationWrapper* cell = NotificationCell(self);
    const std::string* name = cell != nullptr ? cell->GetTimeZone() : nullptr;
    return name != nullptr ? ScriptStringNewUTF8Len(name->data(), (int)name->size()) : nullptr;
}

void LocalNotification_set_timeZone(MonoObject* self, MonoString* name)
{
    LocalNotificationWrapper* cell = NotificationCell(self);
    if (cell == nullptr)
        return;
    // A name holding a NUL names no zone; cut there it would pass for a
    // shorter zone the script did not name.
    const mono_unichar2* chars = name != nullptr ? mono_string_chars(name) : nullptr;
    // The null test comes first, so the length is not asked of a null string. The search runs over
    // UTF-16 units and compares with the end: a five-unit name with a NUL at index 3 stops at 3,
    // not 5, and is refused. An empty name has begin equal to end, passes, and is set as an empty
    // name.
    if (name == nullptr || std::find(chars, chars + mono_string_length(name), 0) != chars + mono_string_length(name))
    {
        // Null and a name with a NUL both clear the zone; the previous one is not kept.
        cell->SetTimeZone(std::nullopt);
        return;
    }
    const EngineString text = ScriptStringToUTF8String(name);
    cell->SetTimeZone(std::string(text.data(), text.size()));
}

int LocalNotification_get_repeatInterval(MonoObject* self)
{
    DeviceLocalNotification* notification = HeldNotification(self);
    return notification != nullptr ? (int)notification->repeatInterval : 0;
}

// The units are not checked. The casts carry the bits through: -1 is stored as 4294967295 and the
// getter returns it as -1.
void LocalNotification_set_repeatInterval(MonoObject* self, int units)
{
    if (DeviceLocalNotification* notification = HeldNotification(self))
        notification->repeatInterval = (unsigned)units;
}

int LocalNotification_get_repeatCalendar(MonoObject* self)
{
    LocalNotificationWrapper* cell = NotificationCell(self);
    // Without a cell the answer is 0, the same as for a stored index of 0.
    return cell != nullptr ? cell->GetRepeatCalendar() : 0;
}

// The index goes to the cell as it came, with no range check on this side.
void LocalNotification_set_repeatCalendar(MonoObject* self, int index)
{
    if (LocalNotificationWrapper* cell = NotificationCell(self))
        cell->SetRepeatCalendar(index);
}

// The four optional texts share their calls through a member pointer.
template<std::optional<std::string> DeviceLocalNotification::*Field>
MonoString* GetNotificationText(MonoObject* self)
{
    // The field is a template argument, not a parameter, so each instance is a plain function
    // whose address fits in a table row: get_alertBody is this template with
    // &NotificationFields::alertBody.
    DeviceLocalNotification* notification = HeldNotification(self);
    return notification != nullptr ? NotificationStringOrNull(notification->*Field) : nullptr;
}

// Null clears the chosen text, any other string replaces it, and without a notification the value
// is dropped.
template<std::optional<std::string> DeviceLocalNotification::*Field>
void SetNotificationText(MonoObject* self, MonoString* value)
{
    if (DeviceLocalNotification* notification = HeldNotification(self))
        SetNotificationString(notification->*Field, value);
}

MonoBoolean LocalNotification_get_hasAction(MonoObject* self)
{
    DeviceLocalNotification* notification = HeldNotification(self);
    return notification != nullptr && notification->hasAction;
}

void LocalNotification_set_hasAction(MonoObject* self, MonoBoolean value)
{
    // Any nonzero byte counts as true: a value of 2 is stored as true and read back as 1.
    if (DeviceLocalNotification* notification = HeldNotification(self))
        notification->hasAction = value != 0;
}

int LocalNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    DeviceLocalNotification* notification = HeldNotification(self);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

// The number is stored unchanged, negative ones included.
void LocalNotification_set_applicationIconBadgeNumber(MonoObject* self, int number)
{
    if (DeviceLocalNotification* notification = HeldNotification(self))
        notification->applicationIconBadgeNumber = number;
}

// A static call in the managed class, so it takes no self, and it makes its string from the
// constant on each call.
MonoString* LocalNotification_get_defaultSoundName() { return ScriptStringNewUTF8(kDeviceLocalNotificationDefaultSoundName); }

MonoObject* LocalNotification_get_userInfo(MonoObject* self)
{
    DeviceLocalNotification* notification = HeldNotification(self);
    // A missing notification and an unset dictionary both reach the converter as a null pointer,
    // so it alone decides what the script sees then. Otherwise it gets a pointer into the
    // notification, not a copy.
    return DeviceDictionaryToHashtable(notification != nullptr && notification->userInfo ? &*notification->userInfo : nullptr);
}

// A refused dictionary leaves the stored one as it was.
void LocalNotification_set_userInfo(MonoObject* self, MonoObject* dictionary)
{
    // The conversion fills a local first, and the notification is touched only after it succeeded.
    // If it succeeds but leaves the local empty, the stored dictionary is cleared.
    std::optional<DeviceValue> userInfo;
    if (!ManagedDictionaryToDeviceValue(dictionary, userInfo))
        return;
    if (DeviceLocalNotification* notification = HeldNotification(self))
        notification->userInfo = std::move(userInfo);
}

// Can be called more than once, by a script and later by the finalizer: the second call finds a
// zero field.
void LocalNotification_Destroy(MonoObject* self) { DestroyNotificationHolder<LocalNotificationWrapper>(self); }

void LocalNotification_InitWrapper(MonoObject* self)
{
    // Must come before the new cell is set. SetOwnedHolder overwrites the field, so a second
    // InitWrapper on the same object would otherwise leak the first cell.
    DestroyNotificationHolder<LocalNotificationWrapper>(self);
    SetOwnedHolder(self, LocalNotificationWrapper::Create().release());
}

// --- RemoteNotification: texts are empty, never null, when the payload had none.
RemoteNotificationRecord* RemoteRecord(MonoObject* self) { return OwnedHolderOf<RemoteNotificationRecord>(self); }

// Without a record the script gets an empty string, the same as for a payload without a body.
MonoString* RemoteNotification_get_alertBody(MonoObject* self)
{
    RemoteNotificationRecord* record = RemoteRecord(self);
    return NewNotificationString(record != nullptr ? record->alertBody : EngineString());
}

MonoBoolean RemoteNotification_get_hasAction(MonoObject* self)
{
    RemoteNotificationRecord* record = RemoteRecord(self);
    return record != nullptr && record->hasAction;
}

// Returns 0 without a record, so 0 does not prove that the payload carried a badge number.
int RemoteNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    RemoteNotificationRecord* record = RemoteRecord(self);
    return record != nullptr ? record->applicationIconBadgeNumber : 0;
}

MonoString* RemoteNotification_get_soundName(MonoObject* self)
{
    RemoteNotificationRecord* record = RemoteRecord(self);
    return NewNotificationString(record != nullptr ? record->soundName : EngineString());
}

MonoObject* RemoteNotification_get_userInfo(MonoObject* self)
{
    RemoteNotificationRecord* record = RemoteRecord(self);
    // The record keeps its dictionary behind a pointer that may be null, so a missing record and a
    // missing dictionary take the same path.
    return DeviceDictionaryToHashtable(record != nullptr ? record->userInfo.get() : nullptr);
}

// Same path as the local Destroy, but checked against the set of remote records.
void RemoteNotification_Destroy(MonoObject* self) { DestroyNotificationHolder<RemoteNotificationRecord>(self); }

// --- NotificationServices
int NotificationServices_get_localNotificationCount() { return ReceivedLocalNotificationCount(); }

MonoObject* NotificationServices_GetLocalNotification(int index)
{
    // The index is checked against the count at this moment, not the one the script read earlier.
    // With three received, 0 to 2 pass while -1 and 3 raise; after the list is cleared every index
    // raises.
    if (index < 0 || index >= ReceivedLocalNotificationCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", kNotificationIndexOutOfBounds), nullptr);
    return NewNotificationObject(kBuiltinLocalNotification, "LocalNotification", CopyReceivedLocalNotification(index));
}

// Null stops at the check, while a destroyed or uninitialized notification gets past it and is
// silently ignored, because NotificationCell finds no cell. Presenting and cancelling below work
// the same way.
void NotificationServices_ScheduleLocalNotification(MonoObject* notification)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(notification);
    if (LocalNotificationWrapper* cell = NotificationCell(notification))
        ScheduleLocalNotification(*cell);
}

void NotificationServices_PresentLocalNotificationNow(MonoObject* notification)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(notification);
    if (LocalNotificationWrapper* cell = NotificationCell(notification))
        PresentLocalNotificationNow(*cell);
}

// Does not clear the object's field or free its cell; the script still has to let go of the object
// as usual.
void NotificationServices_CancelLocalNotification(MonoObject* notification)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(notification);
    if (LocalNotificationWrapper* cell = NotificationCell(notification))
        CancelLocalNotification(*cell);
}

void NotificationServices_CancelAllLocalNotifications() { CancelAllLocalNotifications(); }

MonoArray* NotificationServices_get_scheduledLocalNotifications()
{
    // The vector owns the cells until each is moved into its object, so the early return below
    // frees them all.
    std::vector<std::unique_ptr<LocalNotificationWrapper>> cells = GetScheduledLocalNotifications();
    MonoClass* klass = NotificationClass(kBuiltinLocalNotification, "LocalNotification");
    if (klass == nullptr)
        return nullptr;
    // The elements are object references, hence the pointer size. With nothing scheduled this is
    // an array of length 0; null comes back only when the class is missing.
    MonoArray* array = ScriptArrayNew(klass, (int)sizeof(void*), (int)cells.size());
    // Moving a cell out leaves an empty pointer in its slot and does not shrink the vector, so the
    // bound and the indexes stay valid.
    for (size_t i = 0; i < cells.size(); ++i)
        ScriptArraySetObject(array, (int)i, NewNotificationObject(kBuiltinLocalNotification, "LocalNotification", std::move(cells[i])));
    return array;
}

int NotificationServices_get_remoteNotificationCount() { return ReceivedRemoteNotificationCount(); }

MonoObject* NotificationServices_GetRemoteNotification(int index)
{
    // Same bounds rule as for the local list, against the separate remote count.
    if (index < 0 || index >= ReceivedRemoteNotificationCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", kNotificationIndexOutOfBounds), nullptr);
    return NewNotificationObject(kBuiltinRemoteNotification, "RemoteNotification", CopyReceivedRemoteNotification(index));
}

// Objects already handed out are not touched here; only later counts and index checks are
// affected.
void NotificationServices_ClearLocalNotifications() { ClearReceivedLocalNotifications(); }
void NotificationServices_ClearRemoteNotifications() { ClearReceivedRemoteNotifications(); }
void NotificationServices_RegisterForLocalNotificationTypes(int types) { RegisterForLocalNotificationTypes(types); }
void NotificationServices_RegisterForRemoteNotificationTypes(int types) { RegisterForRemoteNotificationTypes(types); }
void NotificationServices_UnregisterForRemoteNotifications() { UnregisterForRemoteNotifications(); }
int NotificationServices_get_enabledRemoteNotificationTypes() { return GetEnabledRemoteNotificationTypes(); }

MonoArray* NotificationServices_get_deviceToken()
{
    const std::vector<uint8_t>* token = RemoteNotificationDeviceToken();
    // A null array means there is no token. A token that exists but has no bytes would give an
    // empty array instead.
    return token != nullptr ? ScriptByteArrayNew(token->data(), token->size()) : nullptr;
}

MonoString* NotificationServices_get_registrationError()
{
    const EngineString& error = RemoteNotificationRegistrationError();
    // Here an empty text means that there is no error and becomes null, unlike the remote
    // notification texts, where empty stays an empty string.
    return error.empty() ? nullptr : NewNotificationString(error);
}

using NotificationFields = DeviceLocalNotification;
// Ties each managed method name to its native function. The runtime calls through the bare
// address, so name, parameters and return type must match the managed declaration: instance
// methods take the object as their first argument, static ones do not. A method renamed or changed
// on one side has to be changed on the other too.
const InternalCallRow kNotificationRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::GetFireDate", &LocalNotification_GetFireDate),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::SetFireDate", &LocalNotification_SetFireDate),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_timeZone", &LocalNotification_get_timeZone),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_timeZone", &LocalNotification_set_timeZone),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_repeatInterval", &LocalNotification_get_repeatInterval),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_repeatInterval", &LocalNotification_set_repeatInterval),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_repeatCalendar", &LocalNotification_get_repeatCalendar),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_repeatCalendar", &LocalNotification_set_repeatCalendar),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_alertBody", &GetNotificationText<&NotificationFields::alertBody>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_alertBody", &SetNotificationText<&NotificationFields::alertBody>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_alertAction", &GetNotificationText<&NotificationFields::alertAction>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_alertAction", &SetNotificationText<&NotificationFields::alertAction>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_hasAction", &LocalNotification_get_hasAction),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_hasAction", &LocalNotification_set_hasAction),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_alertLaunchImage", &GetNotificationText<&NotificationFields::alertLaunchImage>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_alertLaunchImage", &SetNotificationText<&NotificationFields::alertLaunchImage>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_applicationIconBadgeNumber", &LocalNotification_get_applicationIconBadgeNumber),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_applicationIconBadgeNumber", &LocalNotification_set_applicationIconBadgeNumber),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_soundName", &GetNotificationText<&NotificationFields::soundName>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_soundName", &SetNotificationText<&NotificationFields::soundName>),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_defaultSoundName", &LocalNotification_get_defaultSoundName),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::get_userInfo", &LocalNotification_get_userInfo),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::set_userInfo", &LocalNotification_set_userInfo),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::Destroy", &LocalNotification_Destroy),
    INTERNAL_CALL_ROW("QortaEngine.LocalNotification::InitWrapper", &LocalNotification_InitWrapper),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::get_alertBody", &RemoteNotification_get_alertBody),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::get_hasAction", &RemoteNotification_get_hasAction),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::get_applicationIconBadgeNumber", &RemoteNotification_get_applicationIconBadgeNumber),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::get_soundName", &RemoteNotification_get_soundName),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::get_userInfo", &RemoteNotification_get_userInfo),
    INTERNAL_CALL_ROW("QortaEngine.RemoteNotification::Destroy", &RemoteNotification_Destroy),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_localNotificationCount", &NotificationServices_get_localNotificationCount),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::GetLocalNotification", &NotificationServices_GetLocalNotification),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::ScheduleLocalNotification", &NotificationServices_ScheduleLocalNotification),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::PresentLocalNotificationNow", &NotificationServices_PresentLocalNotificationNow),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::CancelLocalNotification", &NotificationServices_CancelLocalNotification),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::CancelAllLocalNotifications", &NotificationServices_CancelAllLocalNotifications),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_scheduledLocalNotifications", &NotificationServices_get_scheduledLocalNotifications),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_remoteNotificationCount", &NotificationServices_get_remoteNotificationCount),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::GetRemoteNotification", &NotificationServices_GetRemoteNotification),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::ClearLocalNotifications", &NotificationServices_ClearLocalNotifications),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::ClearRemoteNotifications", &NotificationServices_ClearRemoteNotifications),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::RegisterForLocalNotificationTypes", &NotificationServices_RegisterForLocalNotificationTypes),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::RegisterForRemoteNotificationTypes", &NotificationServices_RegisterForRemoteNotificationTypes),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::UnregisterForRemoteNotifications", &NotificationServices_UnregisterForRemoteNotifications),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_enabledRemoteNotificationTypes", &NotificationServices_get_enabledRemoteNotificationTypes),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_deviceToken", &NotificationServices_get_deviceToken),
    INTERNAL_CALL_ROW("QortaEngine.NotificationServices::get_registrationError", &NotificationServices_get_registrationError),
};
} // namespace

// The one function here visible outside the unnamed namespace, and so the way the rest of the
// program gets at these calls. The table it wraps has static storage and lasts for the whole run.
InternalCallGroup NotificationBindingRows() { return MakeInternalCallGroup(kNotificationRows); }
