#include "XvfbServer.h"

#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

XvfbServer::XvfbServer()
{
    // Far above :0, which a program with no DISPLAY falls back to; spread by process, so that
    // cases starting together seldom try the same number. A server that gets its number writes it
    // down the pipe once it listens; one that finds the number taken ends instead.
    const int first = 200 + (int) (getpid() % 500);

    for (int number = first; number < first + 50 && server == nullptr; ++number)
    {
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return;
        fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);

        auto candidate = std::make_unique<ChildProgram> (
            std::vector<std::string> { "Xvfb", ":" + std::to_string (number), "-displayfd", std::to_string (pipeEnds[1]),
                                       "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
            std::map<std::string, std::string>(), "/dev/null");
        close (pipeEnds[1]);

        std::string written;
        pollfd readEnd { pipeEnds[0], POLLIN, 0 };

        while (written.find ('\n') == std::string::npos && poll (&readEnd, 1, 10000) > 0)
        {
            char buffer[16];
            const auto count = read (pipeEnds[0], buffer, sizeof (buffer));
            if (count <= 0)
                break;
            written.append (buffer, (size_t) count);
        }
        close (pipeEnds[0]);

        if (written.find ('\n') == std::string::npos)
            continue;

        server = std::move (candidate);
        displayName = ":" + std::to_string (number);
    }
}
