/*
 * Measures the round trip of one ICMP echo request to an IPv4 address. PingWorker receives a Ping
 * record, copies its address, sends the packet made by BuildEchoRequest and times the wait for a
 * reply. The outcome goes back into the record under its mutex, where GetIsDone and GetTime can
 * poll it from another thread. A reference count decides when the record is deleted, so neither
 * side has to outlast the other. Socket calls go through a replaceable table that starts out with
 * the system's functions.
 */
#include "runtime/network/Ping.h"

#include "platform/net/NetTypes.h"
#include "runtime/core/log/Log.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
int PingOpen()
{
    // A datagram ICMP socket needs no raw-socket privilege on systems that permit it.
    return socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
}
int PingTimeout(int fd, int milliseconds)
{
    timeval timeout{};
    timeout.tv_sec = milliseconds / 1000;
    // 1500 milliseconds become 1 second and 500000 microseconds; the microsecond field must stay
    // below one million.
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}
int PingConnect(int fd, const sockaddr_in& to)
{
    return connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}
long PingSend(int fd, const void* bytes, size_t length)
{
    return long(send(fd, bytes, length, 0));
}
long PingReceive(int fd, void* bytes, size_t length)
{
    return long(recv(fd, bytes, length, 0));
}
int PingClose(int fd)
{
    return close(fd);
}

const PingSockets kSystemPingSockets = {PingOpen, PingTimeout, PingConnect, PingSend, PingReceive, PingClose};
const PingSockets* gPingSockets = &kSystemPingSockets;

void ReportPingError(const char* what)
{
    LogStringFormat(kLogModeError, 0, "%s: %s", what, strerror(errno));
}
} // namespace

void SetPingSockets(const PingSockets* sockets)
{
    gPingSockets = sockets != nullptr ? sockets : &kSystemPingSockets;
}

uint16_t InternetChecksum(const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word;
        memcpy(&word, p + i, 2);
        sum += word;
    }
    if (i < length)
    {
        uint16_t word = 0;
        memcpy(&word, p + i, 1);
        sum += word;
    }
    // Folds the carries back in twice, since the first fold can carry again: 0x1FFFF becomes
    // 0x10000, then 0x10001, whose low half 0x0001 is inverted to 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[kPingPacketSize])
{
    // The checksum field at bytes 2 and 3 must be zero while the sum is taken.
    memset(packet, 0, sizeof(packet));
    packet[0] = 8;
    memset(packet + 8, 'X', 55);
    uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    memcpy(packet + 2, &checksum, 2);
}

Ping::Ping(const std::string& address) : m_Address(address) {}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

int Ping::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

std::string Ping::GetIp()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Address;
}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    ++m_RefCount;
}

void Ping::Release()
{
    // The decision is made under the lock but the deletion happens after it is released, because
    // the mutex is part of the object being deleted.
    bool last;
    {
        Mutex::AutoLock lock(m_Mutex);
        last = --m_RefCount == 0;
    }
    if (last)
        delete this;
}

void Ping::DestroyPing(Ping*& ping)
{
    if (ping != nullptr)
        ping->Release();
    ping = nullptr;
}

void Ping::Finish(int time)
{
    // Both fields change under one lock, so a poller that sees the ping done also reads its final
    // time.
    Mutex::AutoLock lock(m_Mutex);
    m_Time = time;
    m_IsDone = true;
}

int Ping::PingWorker(void* record)
{
    Ping& ping = *static_cast<Ping*>(record);
    std::string address;
    {
        Mutex::AutoLock lock(ping.m_Mutex);
        ping.m_Time = -1;
        ping.m_IsDone = false;
        // Copied so that the lock is not held during the network calls, which would block pollers
        // for up to the receive timeout.
        address = ping.m_Address;
    }
    // Every way out marks the record done, so a script polling isDone never
    // waits forever; only a reply sets a time.
    int time = -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (address.empty())
        LogString(kLogModeError, "No IP present in PingTime structure.");
    else if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        LogStringFormat(kLogModeError, 0, "Ping: '%s' is not an IPv4 address", address.c_str());
    else
    {
        int fd = gPingSockets->open();
        if (fd < 0)
            ReportPingError("Ping: Error creating socket");
        else if (gPingSockets->setReceiveTimeout(fd, 1000) != 0)
            ReportPingError("Ping: Error setting socket options");
        else if (gPingSockets->connect(fd, to) != 0)
            ReportPingError("Ping: Error during connect");
        else
        {
            uint8_t request[kPingPacketSize];
            BuildEchoRequest(request);
            uint64_t start = qnet::GetTimeMS();
            if (gPingSockets->send(fd, request, sizeof(request)) < long(sizeof(request)))
                ReportPingError("Ping: Error sending ICMP packet");
            else
            {
                uint8_t reply[kPingPacketSize];
                long received = gPingSockets->receive(fd, reply, sizeof(reply));
                if (received < 0)
                    ReportPingError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
                else if (received == 0)
                    printf("Ping: Nothing to receive\n");
                else
                    time = int(qnet::GetTimeMS() - start);
            }
        }
        // Reached after each outcome once open was tried, so the descriptor is closed on failures
        // too.
        if (fd >= 0 && gPingSockets->close(fd) != 0)
            ReportPingError("Ping: Error closing socket");
    }
    ping.Finish(time);
    // Drops the worker's own reference, which whoever starts it must have taken. The record may be
    // deleted here, so nothing may touch it afterwards.
    ping.Release();
    return 0;
}
