#pragma once

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: an invariant that aborts (so libFuzzer keeps
// the input) and the chunk sizes by which they split an input.
// Threading: the fuzz target's one thread.
namespace FuzzChecks {

inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The next chunk's size, 1 to 64 bytes but at most `left`; advances `seed`.
inline int nextSize(quint32 &seed, int left)
{
    seed = seed * 1664525u + 1013904223u;
    return qMin(left, int((seed >> 16) % 64) + 1);
}

} // namespace FuzzChecks
