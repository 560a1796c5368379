/*
 * Counts heap operations and mutex locks per thread by replacing the global operator new and
 * delete, malloc and its relatives, and the pthread mutex calls with versions that note the event
 * and pass it on. Events register only while the calling thread has a guard alive, which
 * guardDepth tracks. A guard remembers the running counters at construction and reports the
 * difference since then. attributeTo fills a table of function address ranges from a loaded
 * module's symbols; once it holds any, an allocation counts only if the call stack passes through
 * one of them. Call it before the guards whose results should be filtered.
 */
#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
 // Sanitizer runtimes bring their own malloc, so these builds leave it alone and count in operator
 // new and delete instead.
 #define GYRELLE_COUNT_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (memory_sanitizer) || __has_feature (thread_sanitizer)
  #define GYRELLE_COUNT_MALLOC 0
 #endif
#endif
#ifndef GYRELLE_COUNT_MALLOC
 #define GYRELLE_COUNT_MALLOC 1
#endif

namespace
{
// Plain thread-locals of trivial type: reading them never allocates.
thread_local int guardDepth = 0;
// Both counters only grow and are never reset; guards subtract their starting values, so nested
// guards do not disturb each other.
thread_local int64_t allocationCount = 0;
thread_local int64_t lockCount = 0;

// Address ranges of the functions that allocations are attributed to; none counts everything.
struct AddressRange
{
    std::uintptr_t start, end;
};

constexpr int maxRanges = 1024;
AddressRange ranges[maxRanges];
// Published last, after the entries of ranges are written, so a thread that reads a count n also
// sees the first n entries.
std::atomic<int> numRanges { 0 };

// Walks the current call stack and looks for a return address inside a registered range. With no
// ranges registered, every allocation qualifies and the walk is skipped.
bool attributed() noexcept
{
    const int n = numRanges.load (std::memory_order_acquire);
    if (n == 0)
        return true;

    // Only the innermost 128 frames are examined, so a named function further out than that does
    // not match.
    void* frames[128];
    const int depth = backtrace (frames, 128);
    for (int i = 0; i < depth; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (frames[i]);
        // The start is excluded and the end included because a return address points just past its
        // call. For a function at 0x1000 of size 0x20, a call as its last instruction returns to
        // 0x1020, which still belongs to it, while 0x1000 would come from a call ending the
        // function before.
        for (int r = 0; r < n; ++r)
            if (address > ranges[r].start && address <= ranges[r].end)  // return addresses follow the call
                return true;
    }
    return false;
}

inline void noteAllocation() noexcept
{
    if (guardDepth > 0)
    {
        // Whatever the stack walk itself needs is not counted.
        --guardDepth;
        // With one guard alive the depth is now 0, so a malloc made by backtrace fails the test
        // above and does not recurse into another walk.
        const bool counts = attributed();
        ++guardDepth;

        if (counts)
            ++allocationCount;
    }
}

// With malloc replaced, operator new is counted where it reaches malloc.
inline void noteNew() noexcept
{
    // Counting here as well as in malloc would record each new twice.
    if (GYRELLE_COUNT_MALLOC == 0)
        noteAllocation();
}

void* allocateOrThrow (std::size_t size)
{
    noteNew();
    // malloc (0) may return null, which would look like failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteNew();
    void* p = nullptr;
    // posix_memalign rejects alignments smaller than a pointer, so a request for 4 becomes 8 on a
    // 64-bit system.
    const auto align = std::max (sizeof (void*), static_cast<std::size_t> (alignment));
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}
} // namespace

// The depth and counters are thread-local, so a guard must be created, read and destroyed on the
// same thread.
RealtimeGuard::RealtimeGuard() noexcept
    : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    ++guardDepth;
}

RealtimeGuard::~RealtimeGuard() noexcept { --guardDepth; }

int64_t RealtimeGuard::allocations() const noexcept { return allocationCount - allocationsAtStart; }
int64_t RealtimeGuard::locks() const noexcept { return lockCount - locksAtStart; }
bool RealtimeGuard::countsMalloc() noexcept { return GYRELLE_COUNT_MALLOC != 0; }

// Finds the module among those loaded, reads its file from disk and records the address range of
// each function whose mangled name starts with a prefix. A successful scan replaces the earlier
// ranges, and one that finds nothing goes back to counting everything. The early returns of 0
// leave the earlier ranges in force.
int RealtimeGuard::attributeTo (const char* moduleFileName, std::initializer_list<const char*> symbolPrefixes)
{
    struct Search
    {
        const char* fileName;
        std::string path;
        std::uintptr_t base = 0;
    } search { moduleFileName, {}, 0 };

    dl_iterate_phdr ([] (dl_phdr_info* info, std::size_t, void* data)
                     {
                         auto& s = *static_cast<Search*> (data);
                         const std::string name (info->dlpi_name);
                         const std::string wanted (s.fileName);
                         // Compares the end of the path; the size test comes first so that the
                         // subtraction cannot wrap around.
                         if (name.size() < wanted.size() || name.compare (name.size() - wanted.size(), wanted.size(), wanted) != 0)
                             return 0;
                         s.path = name;
                         s.base = info->dlpi_addr;
                         // A nonzero result stops the iteration, so the first matching module
                         // wins.
                         return 1;
                     },
                     &search);

    if (search.path.empty())
        return 0;

    // The module's own symbol table names its hidden functions too.
    std::ifstream file (search.path, std::ios::binary);
    // A file that cannot be opened yields an empty image, which the size check below turns away.
    const std::vector<char> image ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof (Elf64_Ehdr))
        return 0;

    const auto& header = *reinterpret_cast<const Elf64_Ehdr*> (image.data());
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shoff + (std::size_t) header.e_shnum * sizeof (Elf64_Shdr) > image.size())
        return 0;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (image.data() + header.e_shoff);
    int found = 0;

    for (int i = 0; i < header.e_shnum && found < maxRanges; ++i)
    {
        // SHT_SYMTAB is the full symbol table, which stripping removes; a stripped module
        // therefore yields no functions. sh_link is the index of the section holding the symbol
        // names.
        if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= header.e_shnum)
            continue;

        const auto& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (image.data() + sections[i].sh_offset);
        const auto count = sections[i].sh_size / sizeof (Elf64_Sym);

        for (std::size_t k = 0; k < count && found < maxRanges; ++k)
        {
            const auto& symbol = symbols[k];
            // Imported functions have value 0, and a function of size 0 has no range to match.
            if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_size == 0 || symbol.st_value == 0)
                continue;

            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            for (const char* prefix : symbolPrefixes)
            {
                if (std::strncmp (name, prefix, std::strlen (prefix)) == 0)
                {
                    // Symbol values are relative to the module's load base. With base 0x7000 and
                    // value 0x100, the function starts at 0x7100.
                    const auto start = search.base + symbol.st_value;
                    ranges[found++] = { start, start + symbol.st_size };
                    // One entry per symbol is enough, even if several prefixes match.
                    break;
                }
            }
        }
    }

    // The first stack walk loads the unwinder; do it here rather than inside a guard.
    void* frames[4];
    backtrace (frames, 4);

    // Release pairs with the acquire load in attributed().
    numRanges.store (found, std::memory_order_release);
    return found;
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteNew(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteNew(); return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = allocateAligned (size, a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    if (void* p = allocateAligned (size, a))
        return p;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

// Freeing is counted as well: a real-time path that frees is as wrong as one that allocates.
void operator delete (void* p) noexcept { if (p != nullptr) noteNew(); std::free (p); }
void operator delete[] (void* p) noexcept { if (p != nullptr) noteNew(); std::free (p); }
// The remaining forms forward to the two basic ones, so each deletion is noted once. Memory from
// posix_memalign is released with free too, so the aligned forms need nothing special.
void operator delete (void* p, std::size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t) noexcept { operator delete[] (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { operator delete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { operator delete[] (p); }
void operator delete (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { operator delete[] (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { operator delete[] (p); }

#if GYRELLE_COUNT_MALLOC
// glibc lets a program replace malloc; the replacements count and hand on to glibc's own.
extern "C"
{
// glibc's own entry points; calling malloc from its replacement would recurse without end.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) { noteAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { noteAllocation(); return __libc_calloc (n, size); }
// Counts as one event per call, whether or not the block moves.
void* realloc (void* p, std::size_t size) { noteAllocation(); return __libc_realloc (p, size); }
void free (void* p) { if (p != nullptr) noteAllocation(); __libc_free (p); }

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // A power of two shares no bits with the number below it: 32 & 31 is 0, while 24 & 23 is 16
    // and is refused.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
void* aligned_alloc (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void* memalign (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
}
#endif

extern "C"
{
using MutexFunction = int (*) (pthread_mutex_t*);

// Resolved on first use without a guarded static, whose guard could itself take a mutex.
static MutexFunction findNext (std::atomic<MutexFunction>& slot, const char* name) noexcept
{
    // Relaxed order is enough: threads racing here look up the same function and store the same
    // address.
    auto f = slot.load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        f = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
        slot.store (f, std::memory_order_relaxed);
    }
    return f;
}

// Constant-initialised, so locks taken before dynamic initialisation already find valid slots.
static std::atomic<MutexFunction> nextLock { nullptr }, nextTryLock { nullptr };

// Locks are counted wherever they come from; the ranges set by attributeTo filter allocations
// only.
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (guardDepth > 0)
        ++lockCount;
    return findNext (nextLock, "pthread_mutex_lock") (mutex);
}

// An attempt counts even when the mutex turns out to be busy.
int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (guardDepth > 0)
        ++lockCount;
    return findNext (nextTryLock, "pthread_mutex_trylock") (mutex);
}
}
