#include "ScreenPixels.h"

// Kept apart from every JUCE header: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<std::uint32_t> readWindowPixels (void* nativeWindow, int x, int y, int width, int height,
                                             const char* displayName)
{
    std::vector<std::uint32_t> pixels;
    Display* display = XOpenDisplay (displayName);

    if (display == nullptr)
        return pixels;

    // Whatever was sent to the server before this point is on screen once it answers.
    XSync (display, False);

    if (XImage* image = XGetImage (display, (Window) reinterpret_cast<std::uintptr_t> (nativeWindow), x, y,
                                   (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}
