// A program with the faults the end check of the tests' programs must catch, one per run:
//   sanitizer_fault use-after-free|leak|overflow|child-leak|child-overflow|abort|hang|status|
//                   clean
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace {

void *volatile g_kept;

// Deep enough that the report's stacks are longer than the check keeps.
int use_after_free(int depth) {
    if (depth > 0) return use_after_free(depth - 1) + 1;
    int *p = new int[4];
    int *volatile kept = p;
    delete[] p;
    return kept[1];
}

int overflow() {
    volatile int i = INT_MAX;
    int j = i + 1;
    return j == 0;
}

// Not inlined: the hang test looks for this function in the stacks of an optimised build too.
[[noreturn]] __attribute__((noinline)) void hang() {
    fprintf(stderr, "hanging\n");
    for (;;) pause();
}

void leak() {
    for (int i = 0; i < 8; i++) g_kept = malloc(100);
}

} // namespace

int main(int argc, char **argv) {
    const char *m = argc > 1 ? argv[1] : "";
    if (!strcmp(m, "use-after-free")) return use_after_free(20) == 7;
    if (!strcmp(m, "leak")) {
        leak();
        return 0;
    }
    if (!strcmp(m, "overflow")) return overflow();
    // A child that reports, while the program itself ends well.
    if (!strcmp(m, "child-leak") || !strcmp(m, "child-overflow")) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            if (!strcmp(m, "child-leak"))
                leak();
            else
                overflow();
            exit(0);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return 0;
    }
    if (!strcmp(m, "abort")) {
        fprintf(stderr, "about to abort\n");
        abort();
    }
    if (!strcmp(m, "hang")) hang();
    if (!strcmp(m, "status")) {
        fprintf(stderr, "ending with status 3\n");
        return 3;
    }
    return 0;
}
