#pragma once

// Hands memory the program has freed but the allocator still keeps back to the system, where
// the allocator keeps it (glibc keeps freed heap pages mapped); elsewhere it does nothing. It
// can take a few milliseconds on a large heap: call it off the UI thread.
void releaseFreedMemory();

// Sets the allocator up so that what the program frees can go back to the system; call it once,
// at start-up, before the program's threads allocate much. Under glibc: a block of 256 KiB or
// more (a decoded picture, a page's text) gets a mapping of its own that goes back when it is
// freed, and every heap gives back what lies free at its top beyond 1 MiB. glibc by default
// raises both bounds to the largest block freed so far, so that after the first large picture
// was freed, the next ones were carved from the heaps of the threads that decoded them and
// stayed there once freed: releaseFreedMemory() does not reach the free top of those threads'
// heaps. Elsewhere it does nothing.
void keepFreedMemoryReturnable();
