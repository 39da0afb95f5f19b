// The script class Ping: one ICMP echo to a dotted IPv4 address, measured on
// the network manager's ping worker thread. The record is shared by the
// script object and the worker; whichever lets go last frees it.
#pragma once

#include "runtime/core/threads/Mutex.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

class Ping
{
public:
    explicit Ping(const std::string& address);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    bool GetIsDone();
    int GetTime();
    std::string GetIp();

    void Retain();
    // Drops one reference; the last one frees the record.
    void Release();
    // The script object lets go of its record.
    static void DestroyPing(Ping*& ping);

    // The worker's whole job; always ends done, with -1 unless a reply came.
    static int PingWorker(void* record);
    // Done with that time; a queued ping that will never run ends with -1.
    void Finish(int time);

private:
    ~Ping() = default;

    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_Address;
    int m_RefCount = 1;
    Mutex m_Mutex;
};

// The Internet checksum (RFC 1071) of bytes in memory order.
uint16_t InternetChecksum(const void* bytes, size_t length);
const size_t kPingPacketSize = 64;
// The echo request: type 8, code 0, checksum, identifier and sequence 0,
// then "X" up to the last byte, which is 0.
void BuildEchoRequest(uint8_t (&packet)[kPingPacketSize]);

// The socket calls the worker makes; tests replace them to reach the
// time-out and failure paths where ICMP sockets are not permitted.
struct PingSockets
{
    int (*open)();                                      // ICMP datagram socket
    int (*setReceiveTimeout)(int fd, int milliseconds); // 0 on success
    int (*connect)(int fd, const sockaddr_in& to);      // 0 on success
    long (*send)(int fd, const void* bytes, size_t length);
    long (*receive)(int fd, void* bytes, size_t length);
    int (*close)(int fd);
};
void SetPingSockets(const PingSockets* sockets); // null: the system's
