// Caches that fontconfig and pango's fontconfig back end keep for the life of
// the process are never freed (pango also warms fontconfig up on a thread of
// its own), and the GDI+ library's image decoder keeps the libjpeg state of a
// JPEG it failed to read; the leak checker is told so here rather than
// through the environment, so every way of running the tests agrees. Every
// test program links this one list.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\nleak:jinit_memory_mgr\nleak:jinit_marker_reader\n";
}
