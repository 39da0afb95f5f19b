// Motion: the user list of an animation asset.
#include "runtime/animation/Motion.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

Motion::Motion(MemoryLabel label, int creationMode) : NamedObject(label, creationMode), m_UserList(this) {}

Motion::~Motion() { ObjectUserList::Clear(m_UserList); }

void Motion::AddObjectUser(ObjectUserList& user) { ObjectUserList::LinkMutually(user, m_UserList); }

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    ObjectUserList::SendMessageToAll(m_UserList, message, data);
}

// Abstract: the registry keeps it for class queries and never makes one.
void Motion::RegisterClass()
{
    RegisterClassWithBase(kClassMotion, kClassNamedObject, NamedObject::RegisterClass, "Motion", sizeof(Motion),
                          nullptr, true);
}

void RegisterClass_Motion() { RegisterClassCallbacks(kClassMotion, Motion::RegisterClass, nullptr, nullptr, nullptr); }
