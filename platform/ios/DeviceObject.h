// Reference-counted objects of the headless device, as the system's objects
// are: a new object holds one reference; the last release destroys it. Errors
// and notifications that reach scripts are such objects; scripts' wrappers may
// release them from the runtime's finalizer thread, so the count is atomic.
// Every live object is known by its address.
#pragma once

#include <atomic>
#include <string>

class DeviceObject
{
public:
    DeviceObject();
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;

    void Retain() { m_RetainCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the object at the last reference.
    void Release();
    int RetainCount() const { return m_RetainCount.load(std::memory_order_relaxed); }

    // The object at the address while it lives, else null. Scripts hand in
    // addresses as plain numbers, so an address that names no live object
    // (unmapped, inside one, destroyed) is never touched.
    static DeviceObject* LiveAt(const void* address);

protected:
    virtual ~DeviceObject();

private:
    std::atomic<int> m_RetainCount{1};
};

// An error with its code, localized description and failure reason.
class DeviceError : public DeviceObject
{
public:
    DeviceError(int code, std::string description, std::string reason)
        : m_Code(code), m_Description(std::move(description)), m_Reason(std::move(reason))
    {
    }
    int Code() const { return m_Code; }
    // The texts stay owned by the error.
    const std::string& LocalizedDescription() const { return m_Description; }
    const std::string& LocalizedFailureReason() const { return m_Reason; }

private:
    int m_Code;
    std::string m_Description;
    std::string m_Reason;
};

// A posted notification, kept as an object.
class DeviceNotificationObject : public DeviceObject
{
public:
    explicit DeviceNotificationObject(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }

private:
    std::string m_Name;
};
