#pragma once

#include <cstdint>
#include <initializer_list>

// Counts heap allocations and mutex locks made by the current thread while a guard is alive.
// RealtimeGuard.cpp replaces the global operator new and delete (and, outside sanitizer builds,
// malloc and its relatives) and interposes pthread_mutex_lock for the program that links it.
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard() noexcept;

    int64_t allocations() const noexcept;
    int64_t locks() const noexcept;

    // Whether plain malloc calls are seen too, not only operator new.
    static bool countsMalloc() noexcept;

    // From now on, count only the allocations made while one of the named functions of a loaded
    // module is on the call stack. A host's own allocations around a plug-in's block, and the
    // plug-in format wrapper's, are then told apart from those of the plug-in's own code.
    // `moduleFileName` is how the module's path ends; each prefix is matched against the
    // mangled names in the module's symbol table. Returns how many functions were found.
    static int attributeTo (const char* moduleFileName, std::initializer_list<const char*> symbolPrefixes);

private:
    int64_t allocationsAtStart, locksAtStart;
};
