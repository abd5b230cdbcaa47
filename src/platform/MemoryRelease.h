#pragma once

namespace platform {

// Memory the process has freed, given back to the system rather than kept resident. The C library keeps
// what is freed for later allocations: once a large block (a decoded picture) has been freed, it raises
// its bar for mapping large blocks on their own, so later pictures land in the heap, whose pages stay
// resident after they are freed; and pages freed inside a heap stay until it is trimmed.
class MemoryRelease
{
public:
    // From now on, blocks of mappedFromBytes or more are mapped on their own and unmapped when freed.
    static void configure();
    // Trims every heap once the current turn of the event loop is over (calls until then make one trim):
    // for when a screen and what it showed have gone. Nothing without an application or while it closes.
    static void soon();

    static constexpr int mappedFromBytes = 128 * 1024;
};

} // namespace platform
