#include "PrivateDisplay.h"

#include "ScreenPixels.h"

#include <chrono>
#include <thread>

// Kept apart from every JUCE header: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* xDisplay (void* display) { return static_cast<Display*> (display); }
} // namespace

PrivateDisplay::PrivateDisplay()
{
    if (server.isRunning())
        display = XOpenDisplay (server.name().c_str());

    if (display == nullptr)
        return;

    // A window can go between the question which windows there are and the next about one of
    // them; the default handler would end the test program on the error.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // A desktop's window manager has made these names known before any program starts; the
    // framework looks them up without making them, and without them takes no close request.
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW" })
        XInternAtom (xDisplay (display), name, False);
}

PrivateDisplay::~PrivateDisplay()
{
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

namespace
{
// The viewable top-level window with this title, from the top of the stack down, so that the
// newest of two like windows is found; 0 for none.
Window findTopLevel (Display* d, const std::string& title, PrivateDisplay::Area& area)
{
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = count; i-- > 0 && found == 0;)
    {
        XWindowAttributes attributes;
        XTextProperty name;

        if (XGetWindowAttributes (d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        // The framework names its windows in UTF-8, which XFetchName does not read.
        if (XGetTextProperty (d, children[i], &name, XA_WM_NAME) != 0 && name.value != nullptr)
        {
            if (title == std::string (reinterpret_cast<const char*> (name.value), name.nitems))
            {
                found = children[i];
                area = { attributes.x, attributes.y, attributes.width, attributes.height };
            }
            XFree (name.value);
        }
    }

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

PrivateDisplay::Area PrivateDisplay::findWindow (const std::string& title) const
{
    Area area;

    if (display == nullptr || findTopLevel (xDisplay (display), title, area) == 0)
        return {};

    return area;
}

bool PrivateDisplay::askToClose (const std::string& title) const
{
    auto* d = xDisplay (display);
    Area area;
    const Window window = d != nullptr ? findTopLevel (d, title, area) : 0;

    if (window == 0)
        return false;

    // What a window manager sends for its close button or Alt+F4.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, window, False, NoEventMask, &event);
    XSync (d, False);
    return true;
}

std::vector<std::uint32_t> PrivateDisplay::readPixels (Area area) const
{
    auto* d = xDisplay (display);

    // The server answers an area off the screen with an error, which ends the test program.
    if (d == nullptr || area.isEmpty() || area.x < 0 || area.y < 0
        || area.x + area.width > DisplayWidth (d, DefaultScreen (d))
        || area.y + area.height > DisplayHeight (d, DefaultScreen (d)))
        return {};

    const auto root = DefaultRootWindow (d);
    return readWindowPixels (reinterpret_cast<void*> (root), area.x, area.y, area.width, area.height,
                             server.name().c_str());
}

void PrivateDisplay::click (int x, int y) const
{
    if (display == nullptr)
        return;

    // The pointer rests before the press, as a hand's does. The press is short: the framework
    // opens some menus on the press, under the pointer, and takes a release on one of their items
    // after a quarter of a second for a choice, as if the pointer had been dragged there.
    auto* d = xDisplay (display);
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
    std::this_thread::sleep_for (std::chrono::milliseconds (250));
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XSync (d, False);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
}
