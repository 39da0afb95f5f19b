// Motion: the abstract base of everything a controller state can play. It
// adds one thing to a named asset: the list of the objects that use it, so
// that a changed or destroyed motion can tell them.
#pragma once

#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/object/ObjectUserList.h"

struct MessageIdentifier;

enum : ClassID
{
    kClassMotion = 207,
};

class Motion : public NamedObject
{
public:
    Motion(MemoryLabel label, int creationMode);
    // Every list linked to this motion loses its entry for it.
    ~Motion() override;

    int DynamicClassID() const override { return kClassMotion; }

    // Links the user's list and this motion's list both ways.
    virtual void AddObjectUser(ObjectUserList& user);
    // Whether the animator (rather than the legacy component) plays it.
    virtual bool IsAnimatorClip() const { return false; }

    // Sends the message to every object whose list is linked to this motion,
    // last entry first; entries removed meanwhile are skipped.
    void NotifyObjectUsers(const MessageIdentifier& message);
    ObjectUserList& GetUserList() { return m_UserList; }

    static const char* GetClassStringStatic() { return "Motion"; }
    static void RegisterClass();

private:
    ObjectUserList m_UserList;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_Motion();
