// The shared helpers: runtime-root paths, EINTR-safe timed waits and concurrent logging.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sys/sysinfo.h>
#include <unistd.h>

// Exercises the small system helpers and the logger through their visible results: returned paths,
// errno, elapsed time, the thread's name and the bytes in a log file. The two log tests follow one
// sequence: create a temporary file, make it the sink, log, reset the sink, then read the file
// back and remove it. The sink is shared by the whole process, so it has to be reset before the
// next test logs.
TEST(LyrSys, PathRefusesWhatDoesNotFit) {
    char buf[8];
    // The path alone has 16 characters, so 8 bytes are too few whatever the root is.
    EXPECT_EQ(nullptr, lyr_path(buf, sizeof buf, "/var/run/pon.pid"));
    char big[256];
    std::string want = std::string(lyr_root()) + "/tmp/x";
    EXPECT_EQ(want, lyr_path(big, sizeof big, "/tmp/x"));
}

TEST(LyrSys, TimedWaitEndsOnTimeAndTakesAPost) {
    sem_t s;
    sem_init(&s, 0, 0);
    uint64_t t0 = lyr_now_ms();
    EXPECT_EQ(-1, lyr_sem_timedwait_ms(&s, 50));
    EXPECT_EQ(ETIMEDOUT, errno);
    // The wait may run late but must not end early.
    EXPECT_GE(lyr_now_ms() - t0, 50u);
    // The post may land before or during the wait; either way the wait has to return 0.
    std::thread poster([&] { sem_post(&s); });
    EXPECT_EQ(0, lyr_sem_timedwait_ms(&s, 5000));
    poster.join();
    sem_destroy(&s);
}

// Uptime stamps are compared with stamps taken by sysinfo(): the same second, rounded the same
// way, so a value read between two sysinfo() calls lies between their two values.
TEST(LyrSys, UptimeIsTheSecondsSysinfoGives) {
    for (int i = 0; i < 200; i++) {
        struct sysinfo before = {};
        struct sysinfo after = {};
        ASSERT_EQ(0, sysinfo(&before));
        uint32_t up = lyr_uptime_s();
        ASSERT_EQ(0, sysinfo(&after));
        // The bounds are inclusive because the second may turn between the calls: with 100 before
        // and 101 after, both values are right.
        ASSERT_LE(static_cast<uint32_t>(before.uptime), up);
        ASSERT_GE(static_cast<uint32_t>(after.uptime), up);
    }
}

TEST(LyrSys, RealTimeThreadRunsWithItsName) {
    pthread_t t;
    // Static, so the lambda can use it without a capture; one with captures would not convert to a
    // plain function pointer.
    static char name[16];
    ASSERT_EQ(0, lyr_rt_thread_create(
                     &t, "onu_extra", 64, 0,
                     [](void *) -> void * {
                         pthread_getname_np(pthread_self(), name, sizeof name);
                         return nullptr;
                     },
                     nullptr));
    // The join also guarantees that name has been written before it is compared.
    pthread_join(t, nullptr);
    EXPECT_STREQ("onu_extra", name);
}

TEST(LyrLog, BytesOutsidePrintableTextAreEscapedAndTheSystemsLineEndsKept) {
    char tmpl[] = "/tmp/lyr_log_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(0, zlog_set_sink(tmpl));
    struct Case {
        std::string message, record; // what is logged, the record after "INFO: "
    };
    // A tab passes through, other control bytes and those from 0x7f up become \xNN, and a message
    // without a line end gains one.
    const Case cases[] = {
        {"plain\ttext", "plain\ttext\n"},
        {"ctl \x01\x1b[2J bell\x07", "ctl \\x01\\x1b[2J bell\\x07\n"},
        {"high \xc3\xa9\xff\x7f", "high \\xc3\\xa9\\xff\\x7f\n"},
        {"own line end!\r\n", "own line end!\r\n"},
    };
    for (const Case &c : cases) zlog_info(nullptr, "%s", c.message.c_str());
    zlog_set_sink(nullptr);
    std::ifstream in(tmpl);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (const Case &c : cases) {
        // Searching on from the last match ties each case to its own record, in the order logged;
        // the 6 added below skips "INFO: ".
        at = all.find("INFO: ", at);
        ASSERT_NE(std::string::npos, at) << all;
        at += 6;
        EXPECT_EQ(c.record, all.substr(at, c.record.size())) << c.record;
    }
    unlink(tmpl);
}

TEST(LyrLog, ConcurrentRecordsAreNeverTorn) {
    char tmpl[] = "/tmp/lyr_log_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(0, zlog_set_sink(tmpl));
    constexpr int kThreads = 8, kRecords = 500;
    std::vector<std::thread> ts;
    for (int i = 0; i < kThreads; ++i)
        ts.emplace_back([i] {
            // Each thread pads with its own letter, a to h, so a piece of another thread's record
            // would show up in the last 200 characters.
            std::string pad(200, static_cast<char>('a' + i));
            for (int j = 0; j < kRecords; ++j) zlog_info(nullptr, "T%d R%d %s", i, j, pad.c_str());
        });
    for (auto &t : ts) t.join();
    zlog_set_sink(nullptr);

    std::ifstream in(tmpl);
    std::string line;
    std::set<std::string> seen;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        auto pos = line.find(" T");
        ASSERT_NE(std::string::npos, pos) << line;
        int t = -1, r = -1;
        ASSERT_EQ(2, sscanf(line.c_str() + pos, " T%d R%d", &t, &r)) << line;
        std::string pad(200, static_cast<char>('a' + t));
        EXPECT_EQ(pad, line.substr(line.size() - 200)) << line;
        // Only the text from " T" on is kept, so a record written twice collapses into one entry.
        // 4000 lines and 4000 distinct entries together mean nothing was lost, split or repeated.
        seen.insert(line.substr(pos));
    }
    EXPECT_EQ(kThreads * kRecords, lines);
    EXPECT_EQ(static_cast<size_t>(kThreads * kRecords), seen.size());
    unlink(tmpl);
}
