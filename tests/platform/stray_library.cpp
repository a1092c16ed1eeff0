// A library with one export, for the library search test: loaded from the
// test program's folder under its own name, and copied into a scratch
// current folder under another name, where it must not be found.
#if defined(_WIN32)
#define STRAY_EXPORT extern "C" __declspec(dllexport)
#else
#define STRAY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

STRAY_EXPORT int StrayLibraryAnswer() { return 42; }
