// Linked into every test program: a fixed locale, Qt's offscreen platform unless the caller chose
// another (xvfb-run), and the sanitizers' options, so a test runs the same from ctest or by hand.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
} const g_testEnvironment;

}  // namespace

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Qt's and the font stack's libraries are not instrumented: what they keep for the process's
// lifetime is theirs. A leak in our own code still fails.
const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }

// Reports whose every frame sits inside Qt's uninstrumented code are not ours to fix.
const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libfontconfig.so\n";
}

}  // extern "C"
