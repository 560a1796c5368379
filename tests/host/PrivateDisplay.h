#pragma once

#include "XvfbServer.h"

#include <cstdint>
#include <string>
#include <vector>

// An X server of the case's own, and a connection to it to look and click with as a user would.
class PrivateDisplay
{
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool isEmpty() const { return width <= 0 || height <= 0; }
    };

    PrivateDisplay();
    ~PrivateDisplay();

    bool isOpen() const { return display != nullptr; }
    const std::string& name() const { return server.name(); }

    // A top-level window on screen with this title, or an empty area.
    Area findWindow (const std::string& title) const;

    // The screen's pixels, 0xRRGGBB row by row.
    std::vector<std::uint32_t> readPixels (Area area) const;

    void click (int x, int y) const;

    // Asks a top-level window to close, as the desktop's window manager does; false when there
    // is no such window.
    bool askToClose (const std::string& title) const;

private:
    XvfbServer server;
    void* display = nullptr;

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;
};
