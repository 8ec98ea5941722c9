// The moments between a look at a file and what is then done to it, where another program may put
// something else under the name: the code after each gap checks again what it looked at. A test sets a
// hook that acts in the gap (swaps the file, puts another in its place) to show that the check holds.
// Unset, a gap costs one load of the hook.
#pragma once

enum PlatFileGap {
    PLAT_GAP_OPEN_LOOKED,   // PlatOpenRegular: the look found a regular file at path; the real open comes next
    PLAT_GAP_SWEEP_LOCKED,  // a replacing write's sweep holds the lock of the killed temporary at path; the
                            // check that the name still leads to it, and the unlink, come next
};

typedef void (*PlatFileGapHook)(PlatFileGap gap, const char* path);

// Sets the hook every gap calls (null: none). Tests only.
void PlatFileGapHookSet(PlatFileGapHook hook);

// Calls the hook, when one is set.
void PlatFileGapReached(PlatFileGap gap, const char* path);
