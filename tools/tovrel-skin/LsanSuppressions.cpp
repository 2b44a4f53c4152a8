// Leaks inside the system's font libraries are not ours: fontconfig keeps caches it never frees.
// LeakSanitizer reads this list in sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n";
}
