// What the object map asks of the persistent manager: loading stored objects
// on demand, detaching them from their files and translating references. The
// persistent manager installs itself here; with none installed no instance ID
// is loadable.
#pragma once

class Object;

// A stored reference: the file (0 the file itself, else an index into its
// external references) and the object's local identifier in it.
struct FileReference
{
    int fileID;
    int pathID;
};

class ObjectPersistence
{
public:
    virtual ~ObjectPersistence() {}
    // Main thread: loads the object from its serialized file and awakes it.
    virtual Object* LoadObjectImmediately(int instanceID) = 0;
    // Other threads: loads the object without integrating it on the main thread.
    virtual Object* LoadObjectById(int instanceID) = 0;
    virtual bool IsLoadableInstanceID(int instanceID) = 0;
    virtual void DetachObjectFromFile(int instanceID, int mode) = 0;
    virtual void InstanceIDToFileReference(int instanceID, FileReference& reference) = 0;
    virtual void FileReferenceToInstanceID(const FileReference& reference, int& instanceID) = 0;
};

void SetObjectPersistence(ObjectPersistence* persistence);
ObjectPersistence* GetObjectPersistence();
