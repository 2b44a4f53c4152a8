// Leaks inside the system's font libraries are not ours: fontconfig keeps caches it never frees.
// LeakSanitizer reads this list when it runs (only in sanitizer builds does anything call it).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n";
}
