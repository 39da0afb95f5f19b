// The peer runs as "python3 http_peer.py SCRATCH" with pipes on its standard
// input and output; it serves until its input closes, so a test program that
// dies leaves no server behind either.
#include "testing/PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a child server and keeps its process id, input pipe, scratch folder and parsed settings as
// one state. Start fills that state and waits for the child's first output line; Stop releases it.
// Port and Url read the settings, and Seen asks the child for its log over HTTP, so all three
// depend on a successful Start.
extern char** environ;

namespace
{
const char* const kPeerScript = QORTA_HTTP_PEER_SCRIPT;

// The peer's line is a flat JSON object of numbers and plain strings.
std::map<std::string, std::string> ParseSettingsLine(const std::string& line)
{
    // Values are kept as text. For {"http": 8081} the name is http, the colon and space are
    // skipped, and the value runs up to the brace, giving "8081". A truncated entry ends the scan
    // and keeps what was read before it.
    std::map<std::string, std::string> settings;
    size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos)
    {
        size_t nameEnd = line.find('"', at + 1);
        if (nameEnd == std::string::npos)
            break;
        std::string name = line.substr(at + 1, nameEnd - at - 1);
        size_t value = line.find_first_not_of(" :", nameEnd + 1);
        if (value == std::string::npos)
            break;
        size_t valueEnd;
        if (line[value] == '"')
        {
            valueEnd = line.find('"', value + 1);
            if (valueEnd == std::string::npos)
                break;
            settings[name] = line.substr(value + 1, valueEnd - value - 1);
            // Steps past the closing quote; otherwise the next search would take it for the start
            // of a name.
            ++valueEnd;
        }
        else
        {
            valueEnd = line.find_first_of(",}", value);
            if (valueEnd == std::string::npos)
                valueEnd = line.size();
            settings[name] = line.substr(value, valueEnd - value);
        }
        at = valueEnd;
    }
    return settings;
}

size_t AppendToString(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // curl treats any other count as a write error and ends the transfer.
    return size * count;
}
} // namespace

PeerProcess::~PeerProcess() { Stop(); }

PeerProcess& PeerProcess::Shared()
{
    // One peer serves the whole program, and its destructor stops the child at normal exit. A
    // failed Start still returns the object, with the reason in m_Error.
    static PeerProcess s_Peer;
    s_Peer.Start();
    return s_Peer;
}

bool PeerProcess::Start()
{
    if (IsRunning())
        return true;
    m_Error.clear();
    // curl takes proxies from these variables, which could divert requests meant for the local
    // peer. The change holds for the whole process and for the child, which receives environ.
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                              "no_proxy", "NO_PROXY" })
        unsetenv(name);
    // A peer that dies leaves a broken pipe: the test then fails, it is not killed.
    signal(SIGPIPE, SIG_IGN);

    char scratch[] = "/tmp/qorta-peer-XXXXXX";
    if (!mkdtemp(scratch))
    {
        m_Error = std::string("no scratch folder: ") + strerror(errno);
        return false;
    }
    m_Scratch = scratch;

    int input[2];
    int output[2];
    // Close-on-exec keeps the child from inheriting the write end of its own input, which would
    // stop it from ever seeing that input close. The copies made by dup2 lack the flag, so its
    // standard streams stay open.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
    {
        m_Error = std::string("no pipe: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string python = "python3";
    std::string script = kPeerScript;
    std::string folder = m_Scratch + "/certs";
    char* arguments[] = { python.data(), script.data(), folder.data(), nullptr };
    pid_t child = -1;
    int spawned = posix_spawnp(&child, python.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; while it held output[1], the read below could not reach
    // end of file if the child died.
    close(input[0]);
    close(output[1]);
    // posix_spawnp returns the error number itself, hence strerror(spawned) and not errno.
    if (spawned != 0)
    {
        close(input[1]);
        close(output[0]);
        m_Error = std::string("python3 did not start: ") + strerror(spawned);
        return false;
    }
    // Stored before the line is read, so that Stop can clean up when startup fails.
    m_Child = child;
    m_Input = input[1];

    std::string line;
    char c;
    ssize_t count;
    while ((count = read(output[0], &c, 1)) != 0)
    {
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (c == '\n')
            break;
        line.push_back(c);
    }
    close(output[0]);
    m_Settings = ParseSettingsLine(line);
    // The "http" entry is the sign of readiness; a child that exits silently leaves an empty line
    // and ends up here.
    if (m_Settings.find("http") == m_Settings.end())
    {
        m_Error = "the HTTP peer did not start (it printed \"" + line + "\")";
        Stop();
        return false;
    }
    return true;
}

void PeerProcess::Stop()
{
    // The input must close before the wait, since its end is what makes the child exit; in the
    // other order waitpid would block. Each member is reset once released, so a second Stop does
    // nothing.
    if (m_Input >= 0)
    {
        close(m_Input);
        m_Input = -1;
    }
    if (m_Child > 0)
    {
        int status = 0;
        while (waitpid(m_Child, &status, 0) < 0 && errno == EINTR)
        {
        }
        m_Child = -1;
    }
    if (!m_Scratch.empty())
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters because the
        // destructor runs this.
        std::filesystem::remove_all(m_Scratch, ignored);
        m_Scratch.clear();
    }
    m_Settings.clear();
}

std::string PeerProcess::Setting(const std::string& name) const
{
    auto found = m_Settings.find(name);
    return found == m_Settings.end() ? std::string() : found->second;
}

// An unknown server yields an empty setting and so port 0.
int PeerProcess::Port(const std::string& server) const { return atoi(Setting(server).c_str()); }

std::string PeerProcess::Url(const std::string& server, const std::string& pathAndQuery,
                             const std::string& host) const
{
    bool plain = server == "http" || server == "proxy";
    return std::string(plain ? "http://" : "https://") + host + ":" + std::to_string(Port(server)) + pathAndQuery;
}

std::vector<std::string> PeerProcess::Seen() const
{
    std::string text;
    CURL* easy = curl_easy_init();
    std::string url = Url("http", "/_log");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &text);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Blank lines are skipped, and a last line without a newline is kept: "a\n\nb" gives "a"
        // and "b".
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
