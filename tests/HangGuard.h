#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the program with a message when the message thread has not come back within the bound: a
// hung window would otherwise stall the whole run without saying where.
class HangGuard
{
public:
    HangGuard (std::string whatRuns, std::chrono::seconds bound)
        : what (std::move (whatRuns)),
          watcher ([this, bound]
                   {
                       std::unique_lock<std::mutex> lock (mutex);
                       if (! finished.wait_for (lock, bound, [this] { return done; }))
                       {
                           std::fprintf (stderr, "the window hung: %s\n", what.c_str());
                           std::_Exit (1);
                       }
                   })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_one();
        watcher.join();
    }

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};
