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

const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }

// The suppressions, shared with the programs, are in cmake/sanitizer_suppressions.cpp.

}  // extern "C"
