// Runs a command under a wall-clock limit and, optionally, an address-space limit, and writes
// how it ended: "status S seconds T peak-kib K", K the largest resident set of the command and
// of every process it waited for.
// Usage: limited_run SUMMARY_FILE SECONDS ADDRESS_MIB COMMAND [ARGS...]   (ADDRESS_MIB 0: none)
// Exit status: the command's, 124 when it was killed at the time limit, 128 + N for signal N.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: limited_run SUMMARY_FILE SECONDS ADDRESS_MIB COMMAND...\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const long long mib = std::atoll(argv[3]);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        // A group of its own, so the time limit ends whatever the command started too.
        setpgid(0, 0);
        if (mib > 0)
        {
            const rlim_t bytes = rlim_t(mib) << 20;
            const struct rlimit limit = {bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        execvp(argv[4], argv + 4);
        std::perror(argv[4]);
        _exit(127);
    }
    setpgid(child, child);
    int status = 0;
    struct rusage usage = {};
    bool killed = false;
    while (true)
    {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
        {
            break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!killed && elapsed.count() > seconds)
        {
            kill(-child, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const int code = killed                ? 124
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : WEXITSTATUS(status);
    std::FILE* summary = std::fopen(argv[1], "w");
    if (summary)
    {
        std::fprintf(summary, "status %d seconds %.3f peak-kib %ld\n", code, elapsed.count(),
                     usage.ru_maxrss);
        std::fclose(summary);
    }
    return code;
}
