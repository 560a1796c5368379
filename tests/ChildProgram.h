#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program the test starts as a user would from a terminal, with some environment variables of
// its own and its output in a file. Whatever is still running when the object goes is ended, so
// a failed or hung case leaves nothing behind.
class ChildProgram
{
public:
    ChildProgram (const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment,
                  const std::string& outputFile);
    ~ChildProgram();

    bool isRunning();
    void sendSignal (int signalNumber);

    // The exit status, or 128 + the signal that ended it; nothing if it still runs after the bound.
    std::optional<int> waitForExit (std::chrono::milliseconds bound);

    std::string output() const;

private:
    pid_t pid = -1;
    std::optional<int> status;
    std::string outputPath;

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;
};
