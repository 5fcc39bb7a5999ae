// Linked into every program of the sanitizer presets, the test programs and the shipped ones
// alike, so that a program a test runs reports as the test itself does.
//
// Qt's and the font stack's libraries are not instrumented: what they keep for the process's
// lifetime is theirs (fontconfig's caches, say, once a report has been drawn). A leak or a race
// in our own code still fails.
extern "C" {

const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

// Reports whose every frame sits inside Qt's uninstrumented code are not ours to fix.
const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libfontconfig.so\n";
}

}  // extern "C"
