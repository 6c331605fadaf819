/*
 * Runs a program on a pseudo-terminal of its own, gathers what it prints, and reports how it
 * ended. The parent loops over poll and read until the terminal closes or time runs out, then
 * reaps the child; a failed fork returns the untouched result.
 */
#include "PseudoTerminal.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

TerminalRun runOnTerminal(const QString& program, const QStringList& arguments,
                          const QByteArray& interruptWhenSeen, int timeoutMs) {
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    // These pointers lead into args, which must stay unchanged until execv; the null ends the
    // list.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    TerminalRun run;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    // execv returns only on failure, and _exit then leaves without running the exit handlers
    // inherited from the parent.
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    for (;;) {
        if (clock.elapsed() > timeoutMs) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fd{master, POLLIN, 0};
        // Waiting at most 100 ms brings a silent program back to the timeout check.
        if (::poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the program has closed the terminal
        run.output.append(buffer, n);
        // Searching all the output so far finds text split across two reads; the flag limits
        // SIGINT to one.
        if (!run.interrupted && !interruptWhenSeen.isEmpty() && run.output.contains(interruptWhenSeen)) {
            ::kill(pid, SIGINT);
            run.interrupted = true;
        }
    }
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

} // namespace testsupport
