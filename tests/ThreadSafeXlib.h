#pragma once

#include <dlfcn.h>

// What a DAW does before it opens any window, and what JUCE only does for its own applications:
// Xlib is made safe for threads (the plug-in runs a message thread of its own until its view is
// attached) and an X error is reported instead of ending the process.
struct ThreadSafeXlib
{
    ThreadSafeXlib()
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        {
            using InitThreads = int (*)();
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            if (auto initThreads = reinterpret_cast<InitThreads> (dlsym (x11, "XInitThreads")))
                initThreads();

            if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setErrorHandler ([] (void*, void*) { return 0; });
        }
    }
};
