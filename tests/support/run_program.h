#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace memoran::test {

// Starts argv[0] with `actions` applied to its descriptors; -1 when it could
// not be started. posix_spawn, not fork: the tests run threads (Qt's network,
// the sanitizers' own), and a forked child that allocates before exec can
// hang on a lock one of them held.
inline pid_t SpawnProgram(
    const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 ? pid : -1;
}

// Runs a program directly (no shell, so no text in `argv` is ever parsed as a
// command) and collects its standard output. Returns its exit status, or -1
// when it could not be started or did not exit normally.
inline int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    output->clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t pid = SpawnProgram(argv, actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            output->append(buffer, std::size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace memoran::test
