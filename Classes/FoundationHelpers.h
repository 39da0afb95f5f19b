// The entry points through which scripts' wrappers of the system's objects
// (errors, notifications) hold them and read them, by "__Internal" import.
// A null object, or an address that names no live object of the kind (a
// number a script made up, an object already destroyed), answers nothing (0 or
// null) and is never touched.
#pragma once

extern "C"
{
    // Retains the object and answers it.
    void* QortaNSObject_RetainObject(void* object);
    void QortaNSObject_ReleaseObject(void* object);
    int QortaNSError_Code(void* error);
    // UTF-8 texts that stay owned by the object.
    const char* QortaNSError_Description(void* error);
    const char* QortaNSError_Reason(void* error);
    const char* QortaNSNotification_Name(void* notification);
}
