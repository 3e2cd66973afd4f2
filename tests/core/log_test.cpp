// qellog: silent in the daemon (no handle), and the dormant writer with a handle a test makes:
// priority masks, module switches, server frames, kind files with reopen and rotation, locks,
// and the log-server socket.
#include "core/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The attribute lets the compiler check the arguments against the format: fmt is parameter 4 and
// the values start at 5. With a null handle the message goes to qellog_default, which is how the
// fixture tests below reach their own handle.
__attribute__((format(printf, 4, 5))) void write_msg(qellog_handle *h, int kind, int prio,
                                                     const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vqellog(h, kind, prio, fmt, ap);
    va_end(ap);
}

TEST(Qellog, DaemonCallsWriteNothing) {
    // The silence rests on there being no default handle, so a test that installs one has to clear
    // it again before this test can run in the same process.
    ASSERT_EQ(nullptr, qellog_default);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    qellog_err("err %d %s", 1, "x");
    qellog_crit("c");
    qellog_warn("w");
    qellog_notice("n");
    qellog_info("i");
    qellog_alarm_err("a %d", 2);
    qellog_debug(6, "debug %s\n", "text");
    qellog_raw(0, "raw");
    qellog(4, 0, "mod");
    qellog_oper_err("oper %d", 3); // no default handle
    write_msg(nullptr, QELLOG_KIND_DEBUG, 3, "no handle");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    // Settings without a handle change nothing and report -1 where they have a result.
    qellog_debug_mod_enable(3, 1);
    qellog_debug_submod_enable("oam", 1);
    qellog_debug_submod_enable_all(1);
    qellog_set_debug_termout_times(4);
    EXPECT_EQ(-1, qellog_err_priority_set(3));
    EXPECT_EQ(-1, qellog_debug_priority_set(3));
    EXPECT_EQ(-1, qellog_alarm_priority_set(3));
    EXPECT_EQ(-1, qellog_syslog_priority_set(3));
    EXPECT_EQ(-1, qellog_alarm_priority_get());
    EXPECT_EQ(-1, qellog_syslog_priority_get());
    EXPECT_EQ(-1, qellog_is_module_match("pon"));
    // Starts as a non-null dummy that is not dereferenced, so the null seen afterwards must have
    // been stored by the call.
    qellog_handle *got = reinterpret_cast<qellog_handle *>(1);
    qellog_get_global_info(&got);
    EXPECT_EQ(nullptr, got);
    EXPECT_EQ(0, qellog_snmp());
    EXPECT_EQ(-1, gax_log_fd);
    EXPECT_EQ(-1, qellog_send_to_server("x", 1));
}

TEST(Qellog, PriorityMasks) {
    struct {
        uint32_t mask;
        int level;
    } to_int[] = {{0x0F, 3}, {0xFE, -1}, {0xFD, 0}, {0xFF, 7}, {0x7F, 6}, {0xFFFFFFFF, 7}, {0, -1}};
    // The level is the length of the unbroken run of set bits from bit 0, minus one, and at most
    // 7. 0xFD has bit 1 clear, so the run is one bit long and gives 0; 0xFE has bit 0 clear and
    // gives -1, however many higher bits are set.
    for (auto &c : to_int) EXPECT_EQ(c.level, priority_mask_to_int(c.mask)) << c.mask;
    // Level n sets bits 0 to n, leaves the next 16 clear and sets the rest. For 3 that is bits 0-3
    // set, 4-19 clear and 20-31 set. Level 8 is treated as 7.
    EXPECT_EQ(0xFFF0000Fu, qellog_priority_level_to_mask(3));
    EXPECT_EQ(0xFFFE0001u, qellog_priority_level_to_mask(0));
    EXPECT_EQ(0xFF0000FFu, qellog_priority_level_to_mask(8));
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(n > 7 ? 7 : n, priority_mask_to_int(qellog_priority_level_to_mask(n)));
}

// Kept outside the fixture because the server hook is a lambda without captures and cannot reach
// fixture members. SetUp empties it, so frames do not carry over from one test to the next.
std::vector<std::string> g_frames;

// Builds a handle by hand and installs it as the default, so settings calls and writes with a null
// handle act on it. Outputs start switched off; a test turns on the flags, masks or file it needs.
struct Handle : ::testing::Test {
    qellog_module modules[3] = {{"drv", 0}, {"oam", 0}, {"pcfg", 0}};
    qellog_handle h{};
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/core_log_XXXXXX";
        dir = mkdtemp(tmpl);
        h.name = "pon";
        h.module_number = 30;
        h.module_count = 3;
        h.modules = modules;
        h.server_hook = [](const char *frame) { g_frames.push_back(frame); };
        // The zeroed handle would hold descriptor 0, which is a real one. With -1 a kind has no
        // file, and TearDown, which closes anything from 0 up, leaves standard input alone.
        for (auto &k : h.kinds) {
            k.fd = -1;
            k.lock_fd = -1;
            pthread_mutex_init(&k.mutex, nullptr);
        }
        g_frames.clear();
        qellog_default = &h;
    }
    void TearDown() override {
        // The default pointer goes first, so no later call can find a handle whose files are
        // closed and whose mutexes are destroyed.
        qellog_default = nullptr;
        for (auto &k : h.kinds) {
            if (k.fd >= 0) close(k.fd);
            if (k.lock_fd >= 0) close(k.lock_fd);
            pthread_mutex_destroy(&k.mutex);
        }
        std::filesystem::remove_all(dir);
    }
    // Kind 2 writes to dir/name, locked through dir/name.lock, with every priority on.
    qellog_kind &file_kind(const char *name, uint32_t limit) {
        qellog_kind &k = h.kinds[QELLOG_KIND_DEBUG];
        snprintf(k.path, sizeof k.path, "%s/%s", dir.c_str(), name);
        k.size_limit = limit;
        k.file_mask = 0xFF;
        // The lock lives in its own file because rotation puts a new inode at the log's path, and
        // a lock on the old log would not cover the new one. It is opened for writing since an
        // exclusive fcntl lock requires that.
        k.lock_fd = open((dir + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        k.fd = open(k.path, O_WRONLY | O_CREAT | O_APPEND, 0640);
        // Records which file the descriptor stands for, to tell it from another file later found
        // at the same path. The inode number is narrowed to 32 bits, so a comparison with it has
        // to narrow the other side too.
        struct stat st;
        fstat(k.fd, &st);
        k.dev = st.st_dev;
        k.ino = static_cast<uint32_t>(st.st_ino);
        return k;
    }
    static std::string slurp(const std::string &path) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

TEST_F(Handle, SettingsActOnTheDefaultHandle) {
    EXPECT_EQ(0, qellog_err_priority_set(3));
    EXPECT_EQ(0xFFF0000Fu, h.err_priority_mask);
    // A level above 7 is accepted and clamped, so 9 yields the mask of level 7 and the call still
    // returns 0.
    EXPECT_EQ(0, qellog_debug_priority_set(9));
    EXPECT_EQ(0xFF0000FFu, h.debug_priority_mask);
    EXPECT_EQ(0, qellog_alarm_priority_set(5));
    EXPECT_EQ(5, qellog_alarm_priority_get());
    EXPECT_EQ(0, qellog_syslog_priority_set(2));
    EXPECT_EQ(2, qellog_syslog_priority_get());
    // The syslog level has no single field to check: the setter stores the same mask in all the
    // kinds.
    for (auto &k : h.kinds) EXPECT_EQ(qellog_priority_level_to_mask(2), k.syslog_mask);
    qellog_set_debug_termout_times(4);
    EXPECT_EQ(4, h.debug_termout_times);

    // The argument counts as a truth value: 5 is stored as 1.
    qellog_debug_mod_enable(1, 5);
    EXPECT_EQ(1u, modules[1].enabled);
    qellog_debug_mod_enable(3, 1); // beyond the table
    qellog_debug_mod_enable(-1, 1);
    // A submodule can be given as a decimal index or by name: "2" reaches modules[2], and "drv"
    // reaches modules[0].
    qellog_debug_submod_enable("2", 1);
    EXPECT_EQ(1u, modules[2].enabled);
    qellog_debug_submod_enable("drv", 1);
    EXPECT_EQ(1u, modules[0].enabled);
    qellog_debug_submod_enable("nothing", 0);
    qellog_debug_submod_enable_all(0);
    for (auto &m : modules) EXPECT_EQ(0u, m.enabled);

    // Matches either the module number in decimal or the whole name, so the prefix "po" is
    // refused.
    EXPECT_EQ(0, qellog_is_module_match("30"));
    EXPECT_EQ(-1, qellog_is_module_match("31"));
    EXPECT_EQ(0, qellog_is_module_match("pon"));
    EXPECT_EQ(-1, qellog_is_module_match("po"));
}

TEST_F(Handle, ServerFramesOneLineEachAndCutMessages) {
    h.flags = QELLOG_OUT_SERVER;
    h.kinds[QELLOG_KIND_DEBUG].server_mask = 0xFF;
    // The line break comes from the arguments' layout in the formatted text, so splitting has to
    // happen after formatting. Both pieces get the tag and a line end of their own.
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "%s\n%s", "a", "b");
    EXPECT_EQ((std::vector<std::string>{"!</debug>a\n", "!</debug>b\n"}), g_frames);

    g_frames.clear();
    std::string big(2000, 'x');
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "%s", big.c_str());
    ASSERT_EQ(1u, g_frames.size());
    // The message is cut to 1,023 characters ending in a newline; the frame, too, keeps its
    // line end when the tag makes it longer than that.
    EXPECT_EQ("!</debug>" + std::string(1013, 'x') + "\n", g_frames[0]);
    g_frames.clear();
    h.flags = QELLOG_OUT_STDERR;
    testing::internal::CaptureStderr();
    // The file needs no flag of its own: with just the standard error flag set, file_kind's mask
    // and open descriptor are enough for the line to be written there as well.
    qellog_kind &k = file_kind("big.log", 1 << 20);
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "%s", big.c_str());
    EXPECT_EQ(big, testing::internal::GetCapturedStderr()); // standard error gets it unchanged
    std::string line = slurp(k.path);
    // The limit covers the time stamp too: 20 characters of stamp and space, 1,002 of the message
    // and the newline make 1,023.
    EXPECT_EQ(1023u, line.size());
    EXPECT_EQ('\n', line.back());
    h.flags = QELLOG_OUT_SERVER;

    g_frames.clear();
    h.kinds[QELLOG_KIND_DEBUG].server_mask = 0x0F; // priorities 0-3
    // Four messages that must produce no frame. The last has priority 3, which the mask lets
    // through, so it is dropped for being empty.
    write_msg(nullptr, QELLOG_KIND_DEBUG, 6, "quiet");
    write_msg(nullptr, QELLOG_KIND_DEBUG, 8, "out of range");
    write_msg(nullptr, 4, 3, "no such kind");
    write_msg(nullptr, QELLOG_KIND_DEBUG, 3, "%s", "");
    EXPECT_TRUE(g_frames.empty());
    h.flags = QELLOG_OUT_SERVER | QELLOG_OUT_STDERR;
    testing::internal::CaptureStderr();
    write_msg(nullptr, QELLOG_KIND_DEBUG, 3, "raw %d", 5);
    EXPECT_EQ("raw 5", testing::internal::GetCapturedStderr()); // unchanged, no newline added
    EXPECT_EQ((std::vector<std::string>{"!</debug>raw 5\n"}), g_frames);

    // The operation log reaches the writer once there is a default handle (kind 1).
    g_frames.clear();
    h.flags = QELLOG_OUT_SERVER;
    h.kinds[QELLOG_KIND_ALARM].server_mask = 0xFF;
    qellog_oper_warn("op %s", "done");
    EXPECT_EQ((std::vector<std::string>{"!</alarm>op done\n"}), g_frames);
}

TEST_F(Handle, KindFileStampsReopensAndRecreates) {
    qellog_kind &k = file_kind("debug.log", 1 << 20);
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "first %d", 1);
    std::string text = slurp(k.path);
    // "YYYY/MM/DD HH:MM:SS first 1\n"
    ASSERT_EQ(28u, text.size()) << text;
    EXPECT_EQ('/', text[4]);
    EXPECT_EQ(" first 1\n", text.substr(19));

    // Replaced under the writer: the new file is opened and written.
    std::string moved = dir + "/moved";
    // A rename keeps the inode, so the open descriptor still leads to the moved file. A writer
    // that did not look at the path again would put "second" there.
    ASSERT_EQ(0, rename(k.path, moved.c_str()));
    { std::ofstream(k.path) << "new\n"; }
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "second");
    EXPECT_EQ(std::string::npos, slurp(moved).find("second"));
    // The replacement's own text must survive, so the reopen has to append and not truncate.
    EXPECT_NE(std::string::npos, slurp(k.path).find("new\n"));
    EXPECT_NE(std::string::npos, slurp(k.path).find(" second\n"));

    // Removed: made again, mode 0640.
    ASSERT_EQ(0, unlink(k.path));
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "third");
    struct stat st;
    ASSERT_EQ(0, stat(k.path, &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
    EXPECT_NE(std::string::npos, slurp(k.path).find(" third\n"));
}

TEST_F(Handle, FileAtItsLimitKeepsItsTailFromALineBoundary) {
    qellog_kind &k = file_kind("debug.log", 30000);
    {
        std::ofstream f(k.path, std::ios::app);
        // Lines are 48 to 50 characters long, depending on the digits of i. The loop stops at
        // 30,040 bytes, just past the limit, and the enclosing block closes the stream so that the
        // text is on disk before the writer looks at the size.
        for (int i = 0; f.tellp() < 30000; ++i)
            f << "line " << i << " " << std::string(40, '.') << "\n";
    }
    std::string before = slurp(k.path);
    struct stat st0;
    stat(k.path, &st0);
    write_msg(nullptr, QELLOG_KIND_DEBUG, 7, "after rotation");
    std::string after = slurp(k.path);
    // The bounds fit a tail of about 10,000 bytes, less a cut first line of at most 50 characters,
    // plus the new line of 35.
    ASSERT_LT(after.size(), 10100u);
    ASSERT_GT(after.size(), 9900u);
    EXPECT_EQ(0u, after.rfind("line ", 0)) << after.substr(0, 40); // starts on a line
    // The new line begins 19 characters before " after rotation", where its stamp starts. What
    // precedes it must equal the end of the old log byte for byte, so a lost or doubled line shows
    // up.
    std::string kept = after.substr(0, after.find(" after rotation\n") - 19);
    EXPECT_EQ(before.substr(before.size() - kept.size()), kept); // exactly the old tail
    EXPECT_EQ(after.size() - 1, after.find('\n', after.size() - 1));
    struct stat st1;
    stat(k.path, &st1);
    EXPECT_NE(st0.st_ino, st1.st_ino); // rewritten through a new file, not in place
    EXPECT_EQ(0640u, st1.st_mode & 0777);
    // The name of a temporary file left behind by the rotation would contain this marker.
    for (auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".qellog_"));
}

TEST_F(Handle, RotationThatCannotReadKeepsTheLog) {
    qellog_kind &k = file_kind("debug.log", 100);
    std::string target = dir + "/real.log";
    { std::ofstream(target) << std::string(200, 'z') << "\n"; }
    // The descriptor from file_kind would still reach the regular file after the unlink. Dropping
    // it leaves the writer with nothing but the path, which now names the link.
    close(k.fd);
    k.fd = -1;
    unlink(k.path);
    ASSERT_EQ(0, symlink(target.c_str(), k.path)); // not followed
    testing::internal::CaptureStderr();
    // The target's 201 bytes exceed the limit of 100, so the write tries to rotate first. The
    // message tells this refusal from the one below, where the limit is raised and the reopen
    // fails instead.
    EXPECT_EQ(-1, qellog_file_safe_write(&k, "x\n", 2));
    EXPECT_EQ(std::string("\r\n Open ") + k.path + " error...\r\n",
              testing::internal::GetCapturedStderr());
    struct stat st;
    // lstat looks at the link itself, so this shows that the failed rotation did not remove or
    // replace it, while the size check shows the target untouched.
    EXPECT_EQ(0, lstat(k.path, &st));
    EXPECT_EQ(201u, std::filesystem::file_size(target));
    // Under its limit the link is not written through either: the reopen refuses it.
    k.size_limit = 1 << 20;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, qellog_file_safe_write(&k, "x\n", 2));
    EXPECT_EQ(0u, testing::internal::GetCapturedStderr().rfind("open file[", 0));
    EXPECT_EQ(201u, std::filesystem::file_size(target));
}

TEST_F(Handle, LocksRefuseWhenHeldElsewhere) {
    qellog_kind &k = file_kind("debug.log", 1 << 20);
    // Held by another thread of this process.
    std::thread holder([&] { pthread_mutex_lock(&k.mutex); });
    // Joining makes sure the mutex is taken before the lock is tried. It stays locked after the
    // thread has ended.
    holder.join();
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, qellog_file_lock(k.lock_fd, &k.mutex));
    EXPECT_EQ("PID[" + std::to_string(getpid()) +
                  "] pthread_mutex_trylock fail, as lock_mutex is locked by other threads",
              testing::internal::GetCapturedStderr());
    pthread_mutex_unlock(&k.mutex);

    // Held by another process.
    int ready[2], done[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(done));
    // Record locks belong to a process, so a second lock from this one would simply succeed. The
    // child inherits the descriptor but counts as another owner.
    pid_t child = fork();
    if (child == 0) {
        // Start and length stay zero, which with SEEK_SET covers the whole file however long it
        // grows.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        char c = fcntl(k.lock_fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // Leaves without running exit handlers or flushing buffers copied from the parent, which
        // would otherwise repeat test output.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the lock is known to be held before the attempt. The
    // child then waits on the second pipe and keeps it.
    ASSERT_EQ(1, read(ready[0], &c, 1));
    ASSERT_EQ('y', c);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, qellog_file_lock(k.lock_fd, &k.mutex));
    EXPECT_EQ("fcntl lock fail, as file is lock by other process",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, pthread_mutex_trylock(&k.mutex)); // released again after the refusal
    pthread_mutex_unlock(&k.mutex);
    // A reopen that cannot lock does not write; the message is lost, not misplaced.
    unlink(k.path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, qellog_file_safe_write(&k, "lost\n", 5));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(k.path));
    (void)!write(done[1], "x", 1);
    // The kernel drops the child's record lock when the child exits, so waiting for it makes the
    // next lock attempt certain to find the file free.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(0, qellog_file_lock(k.lock_fd, &k.mutex));
    EXPECT_EQ(0, qellog_file_unlock(k.lock_fd, &k.mutex));
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(QellogServer, DatagramsToTheLogServer) {
    char tmpl[] = "/tmp/core_logsrv_XXXXXX";
    std::string root = mkdtemp(tmpl);
    setenv("PON_ROOT", root.c_str(), 1);
    // Both the entry made by qellog_init and the server socket lie in this directory, so it has to
    // exist before either is created.
    std::filesystem::create_directory(root + "/tmp");
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, qellog_init("pon"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(std::filesystem::exists(root + "/tmp/syglog_pon"));
    // Nothing listens yet.
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, qellog_send_to_server("early", 5));
    // Just the start of the message is compared, up to the opening bracket; the failure is
    // reported on standard output, not standard error.
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().rfind(
                      "sendto error.qellog_send_to_server 924(", 0));

    int srv = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s/tmp/syslogd", root.c_str());
    // Binding creates the socket path that the earlier send could not find. A datagram socket
    // needs no listen or accept, so it can receive from here on.
    ASSERT_EQ(0, bind(srv, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
    // Success is reported as 0, not as the number of bytes sent.
    ASSERT_EQ(0, qellog_send_to_server("!</alarm>x\n", 11));
    char buf[64] = {};
    // One receive returns one whole datagram: 9 characters of tag, the x and the newline. No
    // terminator is sent, so the string comparison relies on the zeroed buffer.
    ASSERT_EQ(11, recv(srv, buf, sizeof buf, 0));
    EXPECT_STREQ("!</alarm>x\n", buf);
    close(srv);
    // Back to no server socket, as the other tests of this process expect.
    close(gax_log_fd);
    gax_log_fd = -1;
    std::filesystem::remove_all(root);
}

} // namespace
