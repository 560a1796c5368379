#pragma once

#include "ChildProgram.h"

#include <memory>
#include <string>

// An X server of the caller's own, with nothing else on it: no other test's window can lie over
// ours, take the keyboard focus from it (an open menu closes when the program loses the focus) or
// move its pointer. The server ends with the object, and with the test program however that ends.
class XvfbServer
{
public:
    XvfbServer();

    bool isRunning() const { return server != nullptr; }

    // ":N", or empty when no server could be started.
    const std::string& name() const { return displayName; }

private:
    std::unique_ptr<ChildProgram> server;
    std::string displayName;
};
