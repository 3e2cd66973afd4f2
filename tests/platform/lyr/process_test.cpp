// Daemonizing, in a child process: the parent exits 0, the daemon leads a new session and keeps
// every descriptor that was open, and its signal functions.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <semaphore.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Report {
    int rc;
    pid_t pid, sid;
    int kept_ok;
    int stdin_is_null;
    int signal_ok;
    char cwd[64];
};
sem_t g_sig;
} // namespace

TEST(LyrProcess, DaemonizeDetachesKeepsDescriptorsAndParentExitsZero) {
    // Reap the daemon here once its parent is gone.
    ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    int report[2], kept[2];
    ASSERT_EQ(0, pipe(report));
    ASSERT_EQ(0, pipe(kept));
    pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        close(report[0]);
        close(kept[0]);
        // Signal functions set before daemonizing still run afterwards (SIGTERM must still end
        // a daemon): the dispatch thread does not survive fork by itself.
        sem_init(&g_sig, 0, 0);
        pal_signal_set(SIGUSR1, [](int) { sem_post(&g_sig); });
        Report r{};
        r.rc = pal_daemonize(0, 0);
        raise(SIGUSR1);
        r.signal_ok = lyr_sem_timedwait_ms(&g_sig, 30000) == 0;
        r.pid = getpid();
        r.sid = getsid(0);
        r.kept_ok = write(kept[1], "k", 1) == 1;
        struct stat s0, sn;
        r.stdin_is_null = fstat(0, &s0) == 0 && stat("/dev/null", &sn) == 0 &&
                          s0.st_rdev == sn.st_rdev && S_ISCHR(s0.st_mode);
        if (!getcwd(r.cwd, sizeof r.cwd)) r.cwd[0] = '\0';
        ssize_t n = write(report[1], &r, sizeof r);
        _exit(n == sizeof r ? 0 : 3);
    }
    close(report[1]);
    close(kept[1]);
    int status = 0;
    ASSERT_EQ(starter, waitpid(starter, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the starting process exits 0";

    pollfd pfd{report[0], POLLIN, 0};
    ASSERT_EQ(1, poll(&pfd, 1, 30000)) << "the daemon never reported";
    Report r{};
    ASSERT_EQ(static_cast<ssize_t>(sizeof r), read(report[0], &r, sizeof r));
    EXPECT_EQ(0, r.rc);
    EXPECT_NE(starter, r.pid) << "the daemon is the child";
    EXPECT_EQ(r.pid, r.sid) << "setsid: it leads its own session";
    EXPECT_TRUE(r.kept_ok) << "a descriptor open before was closed";
    EXPECT_TRUE(r.stdin_is_null);
    EXPECT_TRUE(r.signal_ok) << "signal functions were lost by daemonizing";
    EXPECT_STREQ("/", r.cwd);
    char c = 0;
    EXPECT_EQ(1, read(kept[0], &c, 1));
    EXPECT_EQ('k', c);
    ASSERT_EQ(r.pid, waitpid(r.pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(report[0]);
    close(kept[0]);
}
