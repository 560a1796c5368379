#include "ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ChildProgram::ChildProgram (const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment,
                            const std::string& outputFile)
    : outputPath (outputFile)
{
    std::vector<std::string> variables;

    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        if (environment.count (variable.substr (0, variable.find ('='))) == 0)
            variables.push_back (variable);
    }

    for (const auto& [name, value] : environment)
        variables.push_back (name + "=" + value);

    std::vector<char*> argv, envp;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    for (const auto& variable : variables)
        envp.push_back (const_cast<char*> (variable.c_str()));
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    const pid_t parent = getpid();
    const int output = open (outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int noInput = open ("/dev/null", O_RDONLY | O_CLOEXEC);

    pid = fork();

    if (pid == 0)
    {
        // Only calls that are safe between fork and exec in a program with threads.
        // However the test program ends, even killed for taking too long, the child goes with it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (127);

        // A test runner started in the background has SIGINT ignored, and a child would inherit
        // that; a terminal's Ctrl+C reaches a program with the default handling.
        signal (SIGINT, SIG_DFL);
        signal (SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);

        dup2 (noInput, 0);
        dup2 (output, 1);
        dup2 (output, 2);
        execvpe (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    close (output);
    close (noInput);
}

ChildProgram::~ChildProgram()
{
    if (! isRunning())
        return;

    // Asked first, so that a server takes its sockets and shared memory away with it.
    kill (pid, SIGTERM);

    if (! waitForExit (std::chrono::seconds (5)).has_value())
    {
        kill (pid, SIGKILL);
        waitForExit (std::chrono::seconds (5));
    }
}

bool ChildProgram::isRunning()
{
    return pid > 0 && ! waitForExit (std::chrono::milliseconds (0)).has_value();
}

void ChildProgram::sendSignal (int signalNumber)
{
    if (isRunning())
        kill (pid, signalNumber);
}

std::optional<int> ChildProgram::waitForExit (std::chrono::milliseconds bound)
{
    if (pid <= 0)
        return -1;

    const auto end = std::chrono::steady_clock::now() + bound;

    while (! status.has_value())
    {
        int raw = 0;

        if (waitpid (pid, &raw, WNOHANG) == pid)
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        else if (std::chrono::steady_clock::now() >= end)
            break;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return status;
}

std::string ChildProgram::output() const
{
    std::ifstream in (outputPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
