// The loopback HTTP peer (testing/peers/http_peer.py) as a child process of a
// native test: started with a scratch folder of its own (its certificates go
// there), its one JSON line of ports and files read back, and stopped by
// closing its standard input.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // One peer for the whole test program, started on first use and stopped
    // when the program exits.
    static PeerProcess& Shared();

    // Starts the peer unless it runs; false when it could not be started (the
    // reason is in Error()). Removes the proxy variables from this process's
    // environment, so that requests to the peer go direct.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_Child > 0; }
    const std::string& Error() const { return m_Error; }

    // A value of the peer's JSON line ("ca", a port's number as text), empty when absent.
    std::string Setting(const std::string& name) const;
    // A server's port ("http", "https", "wronghost", "expired", "unknownca",
    // "selfsigned", "proxy"); 0 when the peer has none of that name.
    int Port(const std::string& server) const;
    // "http://host:port/path" for "http" and "proxy", "https://..." for the
    // TLS servers. pathAndQuery starts with "/".
    std::string Url(const std::string& server, const std::string& pathAndQuery,
                    const std::string& host = "127.0.0.1") const;
    const std::string& ScratchFolder() const { return m_Scratch; }

    // What the peer saw since the last call, one line per request:
    // "<direct|proxy> <request line> | Name: value | ... | body=N".
    std::vector<std::string> Seen() const;

private:
    pid_t m_Child = -1;
    int m_Input = -1; // the peer's standard input: closing it stops the peer
    std::string m_Scratch;
    std::string m_Error;
    std::map<std::string, std::string> m_Settings;
};
