// Inside the stand-in layer: the system libraries a back end opens when it first starts instead of when the
// program does. A run that never starts the back end never maps them, nor the libraries they bring in, nor
// runs their start-up code.
#pragma once

struct PlatSharedLibrary {
    const char* file;         // by the major version the headers describe: "libSDL2-2.0.so.0"
    const char* user;         // who reports: "SDL"
    const char* consequence;  // what a missing library or function means: "the SDL back ends cannot start"
    void* handle;             // null until opened
};

// Opens the library (kept open for the rest of the run). Returns 1, or 0 after the report
// "<user>: cannot open <file> (<why>); <consequence>".
int PlatSharedLibraryOpen(PlatSharedLibrary* library);
// The address of a function of the opened library; null after the report
// "<user>: <file> has no <function>; <consequence>".
void* PlatSharedLibraryAddress(const PlatSharedLibrary& library, const char* function);

// Fills *slot with the function of that name; false (reported) when the library has none.
template <typename Function>
bool PlatSharedLibraryFind(const PlatSharedLibrary& library, const char* function, Function* slot) {
    *slot = reinterpret_cast<Function>(PlatSharedLibraryAddress(library, function));
    return *slot != nullptr;
}
