// A 64 MiB body from a loopback server thread, fetched through the device's
// download object (the shell's connection, the run loop turned until done)
// against libcurl's easy interface writing into a growing vector, from the
// same server (target: at most 1.3 times).
#include "Classes/Qorta/WWWConnection.h"
#include "bench/support/BenchmarkProcess.h"
#include "platform/ios/DeviceRunLoop.h"
#include "runtime/ios/iPhoneWWW.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Compares two ways of fetching the same large body over loopback. A server thread answers both
// clients, and each fetch returns the number of bytes it received, or 0 on failure. Both paths are
// first run once untimed and checked against the full body size. The timed passes then alternate
// between them, so a change in machine load tends to touch both, and the medians give the ratio.
// The server handles one connection at a time, so a client must close its connection before the
// next fetch can be answered.
const size_t kBodySize = 64 * 1024 * 1024;

// Answers every connection with the same body, one connection at a time.
class LoopbackServer
{
public:
    LoopbackServer() : m_Body(kBodySize)
    {
        // The shift moves the pattern on by one every 4096 bytes, so blocks differ: byte 0 is 0
        // and byte 4096 is 1.
        for (size_t i = 0; i < m_Body.size(); ++i)
            m_Body[i] = char(i * 131 + (i >> 12));
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is zero, so the system picks a free one and getsockname reads it
        // back. On failure m_Port stays 0, which IsRunning reports, and no thread is started.
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_Listener, 8) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        // The flag is set before the shutdown, which wakes a thread blocked in accept. The
        // listener is closed only after the join, so its descriptor cannot be reused while the
        // thread still holds it.
        m_Stopping = true;
        shutdown(m_Listener, SHUT_RDWR);
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/body"; }
    bool IsRunning() const { return m_Port != 0; }

private:
    void Serve()
    {
        while (!m_Stopping)
        {
            int client = accept(m_Listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the request headers; the request itself is not
            // looked at, as every path gets the same answer.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(m_Body.size()) + "\r\nConnection: close\r\n\r\n";
            SendAll(client, head.data(), head.size());
            SendAll(client, m_Body.data(), m_Body.size());
            // Ends the sending side, then reads until the client closes. Closing with unread input
            // could reset the connection and cost the client the tail of the body.
            shutdown(client, SHUT_WR);
            while (recv(client, buffer, sizeof(buffer), 0) > 0)
            {
            }
            close(client);
        }
    }
    static void SendAll(int socket, const char* bytes, size_t length)
    {
        while (length > 0)
        {
            // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone away into an error return instead of a SIGPIPE that would end the
            // process.
            ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            bytes += sent;
            length -= size_t(sent);
        }
    }

    std::vector<char> m_Body;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

size_t FetchWithDownloadObject(const std::string& url)
{
    iPhoneWWW* www = new iPhoneWWW(url.c_str(), nullptr, 0, {}, false, 0, 0);
    while (!www->IsDone())
    {
        DeviceRunLoop::WaitForWork(1.0);
        DeviceRunLoop::RunOneTurn();
    }
    // The size is read before the reference is dropped, since the object may not outlive that
    // call.
    size_t size = www->GetError() == nullptr ? www->GetSize() : 0;
    www->DropReference();
    return size;
}

size_t AppendToVector(char* bytes, size_t size, size_t count, void* userData)
{
    std::vector<uint8_t>* body = static_cast<std::vector<uint8_t>*>(userData);
    body->insert(body->end(), bytes, bytes + size * count);
    // libcurl treats any count other than the one it passed in as a write error and aborts the
    // transfer.
    return size * count;
}

size_t FetchWithEasyInterface(const std::string& url)
{
    std::vector<uint8_t> body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToVector);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return result == CURLE_OK ? body.size() : 0;
}

// Sorts its own copy, so the caller's order is kept. For an even count it takes the upper middle:
// with 10 passes, the sixth smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_DownloadObjectAgainstEasyInterface(benchmark::State& state)
{
    // Static, so the body is filled and the thread started once, however often the benchmark
    // function is entered.
    static LoopbackServer server;
    RegisterWWWConnection();
    if (!server.IsRunning() || FetchWithDownloadObject(server.Url()) != kBodySize ||
        FetchWithEasyInterface(server.Url()) != kBodySize)
    {
        state.SkipWithError("the loopback server or one of the paths failed");
        return;
    }
    // Loopback transfers share the machine with whatever else runs: the
    // figures are the medians of the passes.
    std::vector<double> downloads, easies;
    for (auto _ : state)
    {
        downloads.push_back(SecondsFor([&] { benchmark::DoNotOptimize(FetchWithDownloadObject(server.Url())); }));
        easies.push_back(SecondsFor([&] { benchmark::DoNotOptimize(FetchWithEasyInterface(server.Url())); }));
    }
    const double download = Median(downloads), easy = Median(easies);
    state.counters["www_64MiB_ms"] = download * 1e3;
    state.counters["curl_easy_64MiB_ms"] = easy * 1e3;
    state.counters["ratio"] = easy > 0 ? download / easy : 0;
}
BENCHMARK(BM_DownloadObjectAgainstEasyInterface)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
