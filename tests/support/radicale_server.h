#pragma once

#include "support/run_program.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace memoran::test {

// A Radicale of the test's own on 127.0.0.1 at a free port: storage, users
// and configuration in `folder` (the test's temporary folder), one htpasswd
// user made with apache2-utils. Stopped when it goes, or by Stop().
class RadicaleServer
{
public:
    static constexpr char kUser[] = "family";
    static constexpr char kPassword[] = "s3cret-Passw0rd";

    struct Tls
    {
        std::string certificate;
        std::string key;
    };

    // How the storage writes: a test's temporary storage need not reach the
    // disk; a benchmark's server writes as one in use does.
    enum class Writes { Unsynced, Synced };

    // Started and answering, or `Running()` false.
    explicit RadicaleServer(
        const std::string& folder, const Tls* tls = nullptr, Writes writes = Writes::Unsynced)
        : m_folder(folder)
        , m_port(FreePort())
    {
        std::string ignored;
        if (RunProgram(
                {"/usr/bin/htpasswd", "-b", "-m", "-c", m_folder + "users", kUser, kPassword},
                &ignored)
            != 0)
            return;
        std::ofstream config(m_folder + "radicale.conf");
        config << "[server]\nhosts = 127.0.0.1:" << m_port << "\n";
        if (tls != nullptr)
            config << "ssl = True\ncertificate = " << tls->certificate << "\nkey = " << tls->key
                   << "\n";
        config << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << m_folder
               << "users\nhtpasswd_encryption = md5\n"
               // No pause after a wrong password: the tests give one on purpose.
               << "delay = 0\n"
               << "[rights]\ntype = owner_only\n"
               << "[storage]\nfilesystem_folder = " << m_folder << "collections\n"
               << "[web]\ntype = none\n"
               << "[logging]\nlevel = info\nmask_passwords = True\n";
        config.close();
        m_synced = writes == Writes::Synced;
        Start();
    }

    ~RadicaleServer() { Stop(); }
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    std::string Url(bool tls = false) const
    {
        return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
    }
    // The user's collection `id`, as Radicale lays it out.
    std::string CollectionUrl(const std::string& id) const
    {
        return Url() + kUser + "/" + id + "/";
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // Started again on the same port and storage.
    bool Start()
    {
        if (m_pid > 0)
            return true;
        // Everything the child needs is made before it starts (SpawnProgram).
        const std::string log = m_folder + "radicale.log";
        const std::string config = m_folder + "radicale.conf";
        // Radicale's switch for syncing its writes has no place in a
        // configuration file; its default is set before it runs.
        const std::string unsynced
            = "from radicale import config\n"
              "config.DEFAULT_CONFIG_SCHEMA['storage']['_filesystem_fsync']['value'] = "
              "'False'\n"
              "from radicale.__main__ import run\n"
              "run()\n";
        std::vector<std::string> argv {"/usr/bin/python3"};
        if (m_synced)
            argv.insert(argv.end(), {"-m", "radicale"});
        else
            argv.insert(argv.end(), {"-c", unsynced});
        argv.insert(argv.end(), {"--config", config});
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const pid_t pid = SpawnProgram(argv, actions);
        ::posix_spawn_file_actions_destroy(&actions);
        if (pid < 0)
            return false;
        m_pid = pid;
        // At most about ten seconds for it to listen.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (Answers())
                return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Stop();
        return false;
    }

private:
    static int FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    bool Answers() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(m_port));
        const bool connected
            = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    std::string m_folder;
    bool m_synced = false;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace memoran::test
