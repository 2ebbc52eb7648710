#pragma once

// Hands memory the program has freed but the allocator still keeps back to the system, where
// the allocator keeps it (glibc keeps freed heap pages mapped); elsewhere it does nothing. It
// can take a few milliseconds on a large heap: call it off the UI thread.
void releaseFreedMemory();
