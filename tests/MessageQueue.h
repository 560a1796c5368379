#pragma once

// The framework's own step of its message loop: it delivers one queued message, or returns false
// when none is waiting. Only the framework's loop calls it, so it is declared here.
#include <juce_events/juce_events.h>

namespace juce
{
#if JUCE_MAJOR_VERSION >= 8 // JUCE 8 moved it into its detail namespace
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#endif
} // namespace juce

namespace testmessages
{
inline bool deliverOneMessage()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}

// Delivers the messages already queued, the asynchronous notifications of the controls among
// them, as the program's message loop does between two events.
inline void deliverQueuedMessages()
{
    for (int i = 0; i < 1000 && deliverOneMessage(); ++i)
    {
    }
}

// Runs the message loop for a while, so that timers fire as they would in a running program.
inline void deliverMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! deliverOneMessage())
            juce::Thread::sleep (2);
}
} // namespace testmessages
