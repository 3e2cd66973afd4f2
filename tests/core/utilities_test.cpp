// Bit lists, the identifier-list parser and writer, text trimming, the signal installer and the
// customer-information file.
#include "core/utilities.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Bit n lives in byte n / 8 under the mask 0x80 >> (n % 8): bit 9 is byte 1, mask 0x40, and bit 31
// is byte 3, mask 0x01.
TEST(BitList, MostSignificantBitFirst) {
    uint8_t list[4] = {};
    bitListSet(list, 0);
    EXPECT_EQ(0x80, list[0]);
    bitListSet(list, 9);
    EXPECT_EQ(0x40, list[1]);
    bitListSet(list, 31);
    EXPECT_EQ(0x01, list[3]);
    EXPECT_EQ(1, bitListTst(list, 9));
    EXPECT_EQ(0, bitListTst(list, 8));
    bitListClr(list, 0);
    EXPECT_EQ(0, list[0]);
    EXPECT_EQ(0, bitListTst(list, 0));

    // The second argument counts bits and is rounded up to whole bytes, whose values are added,
    // not ORed: 9 bits take two bytes, 0x01 + 0xFF = 0x100, where an OR would give 0xFF.
    uint8_t tail[2] = {0x01, 0xFF};
    EXPECT_EQ(0x01u, bitListTstAll(tail, 1)); // the whole first byte counts
    EXPECT_EQ(0x100u, bitListTstAll(tail, 9));
    EXPECT_EQ(0u, bitListTstAll(tail, 0));
}

struct ParseCase {
    const char *text;
    uint32_t capacity, min, max;
    // 0 means parsed, -1 a text or argument that is refused, -2 more distinct ids than the
    // capacity holds.
    int result;
    // In ascending order without duplicates, whatever order the text has; compared only when the
    // result is 0.
    std::vector<uint32_t> ids;
};

TEST(IdList, ParserTable) {
    // Blanks and commas both separate, and empty items are skipped. A chained range such as 1-3-5
    // covers 1 to 5. With room for 4, "5-8,1" fails on the fifth id, while "4,1-4" fits because 4
    // is counted once. The last row has a good text but is refused for its capacity of 4096.
    const ParseCase cases[] = {
        {"1,3,5-8", 16, 1, 8, 0, {1, 3, 5, 6, 7, 8}},
        {"8,2,2", 16, 1, 8, 0, {2, 8}},
        {"3 1,2", 4, 1, 4, 0, {1, 2, 3}},
        {"  ,, 4 ,", 4, 1, 4, 0, {4}},
        {"", 4, 1, 4, 0, {}},
        {"2-2", 4, 1, 4, 0, {2}},
        {"1-3-5", 8, 1, 8, 0, {1, 2, 3, 4, 5}},
        {"7,1-3,2-8", 16, 1, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"1-4", 4, 1, 4, 0, {1, 2, 3, 4}},
        {"4,1-4", 4, 1, 4, 0, {1, 2, 3, 4}}, // what is already there does not count twice
        {"0", 4, 0, 4, 0, {0}},
        {"10-12", 3, 10, 4095, 0, {10, 11, 12}},
        {"5-3", 16, 1, 8, -1, {}},
        {"0", 16, 1, 8, -1, {}},
        {"9", 16, 1, 8, -1, {}},
        {"1-9", 16, 1, 8, -1, {}},
        {"1,a", 4, 1, 4, -1, {}},
        {"a", 4, 0, 4, -1, {}}, // would read as 0 without the digit rule
        {"+3", 4, 1, 4, -1, {}},
        {"-3", 4, 1, 4, -1, {}},
        {"1-2x", 4, 1, 4, -1, {}},
        {"1-", 4, 1, 4, -1, {}},
        {"1--2", 4, 1, 4, -1, {}},
        {"1;2", 4, 1, 4, -1, {}},
        {"4294967297", 4, 0, 0xFFFFFFFFu, -1, {}}, // does not wrap into range
        {"1-8", 4, 1, 8, -2, {}},
        {"1,2,3,4,5", 4, 1, 8, -2, {}},
        {"5-8,1", 4, 1, 8, -2, {}},
        {"1", 4096, 1, 8, -1, {}},
    };
    for (const auto &c : cases) {
        // No row expects 0xAAAAAAAA as an id or 777 as a count, so finding them again after a
        // failure shows that nothing was stored in the first slot or the counter.
        std::vector<uint32_t> ids(c.capacity + 1, 0xAAAAAAAAu);
        uint32_t count = 777;
        int rc = gax_str_2_id_array(c.text, ids.data(), c.capacity, c.min, c.max, &count);
        EXPECT_EQ(c.result, rc) << '"' << c.text << '"';
        if (rc == 0) {
            // This has to stop the test: the next line reads count elements, and a wrong count
            // could run past the end of ids.
            ASSERT_EQ(c.ids.size(), count) << c.text;
            EXPECT_EQ(c.ids, std::vector<uint32_t>(ids.begin(), ids.begin() + count)) << c.text;
        } else {
            EXPECT_EQ(777u, count) << c.text; // untouched on failure
            EXPECT_EQ(0xAAAAAAAAu, ids[0]) << c.text;
        }
    }
}

TEST(IdList, ParserArgumentsAndLength) {
    uint32_t ids[8], count = 0;
    EXPECT_EQ(-1, gax_str_2_id_array(nullptr, ids, 8, 1, 8, &count));
    EXPECT_EQ(-1, gax_str_2_id_array("1", nullptr, 8, 1, 8, &count));
    EXPECT_EQ(-1, gax_str_2_id_array("1", ids, 8, 1, 8, nullptr));
    // 127 characters are read; one more is refused rather than cut inside a number.
    std::string fits(125, ' ');
    fits += "12";
    EXPECT_EQ(0, gax_str_2_id_array(fits.c_str(), ids, 8, 1, 200, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(12u, ids[0]);
    // 123 lies inside 1 to 200, so only the length of 128 can refuse it. Cut to 127 characters,
    // the text would end in 12 and parse without complaint.
    std::string longer(125, ' ');
    longer += "123";
    EXPECT_EQ(-1, gax_str_2_id_array(longer.c_str(), ids, 8, 1, 200, &count));
}

// Three or more consecutive ids are joined as first-last, while a pair stays a list: 1,2,3 gives
// 1-3 but 7,8 stays 7,8. The prefix is repeated before both ends of a range. 0 and 4294967295 must
// not be taken for neighbours by an addition that wraps.
TEST(IdList, WriterTable) {
    struct {
        std::vector<uint32_t> ids;
        const char *prefix;
        const char *text;
    } cases[] = {
        {{1, 2, 3, 5, 7, 8}, "", "1-3,5,7,8"},
        {{1, 2, 4}, "", "1,2,4"},
        {{1, 2, 3}, "0/", "0/1-0/3"},
        {{5}, "", "5"},
        {{1, 2}, "", "1,2"},
        {{1, 3, 4, 5, 9, 10}, "", "1,3-5,9,10"},
        {{0, 4294967295u}, "p", "p0,p4294967295"},
    };
    for (auto &c : cases) {
        char out[64];
        ASSERT_EQ(0, gax_id_array_2_str(c.ids.data(), static_cast<uint32_t>(c.ids.size()), 0, out,
                                        sizeof out, c.prefix));
        EXPECT_STREQ(c.text, out);
    }
}

TEST(IdList, WriterRefusalsAndBounds) {
    uint32_t ids[] = {1, 2, 3};
    char out[8];
    EXPECT_EQ(-1, gax_id_array_2_str(nullptr, 3, 0, out, sizeof out, ""));
    EXPECT_EQ(-1, gax_id_array_2_str(ids, 0, 0, out, sizeof out, ""));
    EXPECT_EQ(-1, gax_id_array_2_str(ids, 3, 0, nullptr, sizeof out, ""));
    // 4096 is the largest output size accepted. The buffer here really has 8 bytes, so the refusal
    // must come before anything is written.
    EXPECT_EQ(-1, gax_id_array_2_str(ids, 3, 0, out, 4097, ""));
    // A third argument other than 0 is answered with -2, apart from the -1 for bad pointers,
    // counts and sizes.
    EXPECT_EQ(-2, gax_id_array_2_str(ids, 3, 1, out, sizeof out, ""));
    // The output is cut to its size and terminated.
    char small[6];
    // Without this fill, a zero byte that happened to be on the stack could pass for the
    // terminator.
    memset(small, 'Z', sizeof small);
    uint32_t spread[] = {10, 20, 30};
    // "10,20,30" needs 9 bytes with its terminator; 6 bytes hold five characters and the
    // terminator.
    ASSERT_EQ(0, gax_id_array_2_str(spread, 3, 0, small, sizeof small, ""));
    EXPECT_STREQ("10,20", small);
    // A text far longer than the 4,096-byte work buffer: never written past (ASan watches).
    std::vector<uint32_t> many;
    // Even numbers never form a run, so all 3000 ids are written singly, and with 40 characters of
    // prefix each the text passes 120,000 characters.
    for (uint32_t i = 0; i < 3000; ++i) many.push_back(i * 2);
    std::string prefix(40, 'p');
    std::vector<char> big(4096, 'Z');
    ASSERT_EQ(0, gax_id_array_2_str(many.data(), static_cast<uint32_t>(many.size()), 0, big.data(),
                                    static_cast<uint32_t>(big.size()), prefix.c_str()));
    EXPECT_EQ(4095u, strlen(big.data()));
}

TEST(IdList, WriterOutputParsesBack) {
    // The fixed seed gives the same lists on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint32_t> ids;
        // Going upwards gives an ascending list without duplicates, the form in which the parser
        // returns its ids, so the two can be compared directly.
        for (uint32_t v = 1; v <= 64; ++v)
            if (rng() % 3 == 0) ids.push_back(v);
        // The writer refuses an empty list with -1.
        if (ids.empty()) ids.push_back(1 + rng() % 64);
        // 127 characters and the terminator are also the most the parser reads. A list whose text
        // was cut here would fail the round trip.
        char text[128];
        ASSERT_EQ(0, gax_id_array_2_str(ids.data(), static_cast<uint32_t>(ids.size()), 0, text,
                                        sizeof text, ""));
        uint32_t back[64], count = 0;
        ASSERT_EQ(0, gax_str_2_id_array(text, back, 64, 1, 64, &count)) << text;
        EXPECT_EQ(ids, std::vector<uint32_t>(back, back + count)) << text;
    }
}

TEST(Text, StripAndTrim) {
    // The functions that trim the end keep the first character even when it would be stripped:
    // "\n\n" becomes "\n" and two blanks become one. Those that trim the front have no such rule
    // in these rows.
    struct {
        const char *in;
        char *(*fn)(char *);
        const char *out;
    } cases[] = {
        {"ab\r\n", rstripNewLine, "ab"},
        {"\n\n", rstripNewLine, "\n"},
        {"\n", rstripNewLine, "\n"},
        {"", rstripNewLine, ""},
        {"a\nb\n", rstripNewLine, "a\nb"},
        {"ab  ", rtrim, "ab"},
        {"  ", rtrim, " "},
        {"a b", rtrim, "a b"},
        {"\r\n\nab\n", lstripNewLine, "ab\n"},
        {"ab", lstripNewLine, "ab"},
        {"  a ", ltrim, "a "},
        {"\ta", ltrim, "\ta"}, // only blanks count
    };
    for (auto &c : cases) {
        // The functions take a writable string, so they get a copy and not the literal. The result
        // is read through the returned pointer, which may lie past the start of the buffer.
        std::string buf = c.in;
        EXPECT_STREQ(c.out, c.fn(buf.data())) << '"' << c.in << '"';
    }
    EXPECT_EQ(nullptr, rtrim(nullptr));
    EXPECT_EQ(nullptr, ltrim(nullptr));
    EXPECT_EQ(nullptr, lstripNewLine(nullptr));
    EXPECT_EQ(nullptr, rstripNewLine(nullptr));

    void *p = malloc(8);
    // saferFree takes the address of the pointer so that it can clear it, which makes the second
    // call harmless. safeFree gets the pointer by value and cannot do that.
    saferFree(&p);
    EXPECT_EQ(nullptr, p);
    saferFree(&p);
    saferFree(nullptr);
    safeFree(malloc(8));
    safeFree(nullptr);
}

// volatile sig_atomic_t is the type that a signal handler may write and the interrupted code may
// read.
volatile sig_atomic_t g_conts;
void on_cont(int) {
    g_conts = g_conts + 1;
}

TEST(Signals, RestoreNotifierKeepsFlagsWithoutRestart) {
    EXPECT_EQ(-1, gax_cfg_restore_notifier(nullptr));
    EXPECT_EQ(-1, install_signal_handler(SIGUSR2, 0, nullptr));
    ASSERT_EQ(0, gax_cfg_restore_notifier(on_cont));
    struct sigaction now;
    sigaction(SIGCONT, nullptr, &now);
    EXPECT_EQ(on_cont, now.sa_handler);
    // Without SA_RESTART a blocking call interrupted by SIGCONT can return with EINTR. Without
    // SA_SIGINFO the handler takes one argument and sa_handler is the valid member.
    EXPECT_EQ(0, now.sa_flags & (SA_RESTART | SA_SIGINFO));
    // raise returns after the handler has run on this thread, so the counter can be read at once.
    raise(SIGCONT);
    EXPECT_EQ(1, g_conts);
    // Given flags are kept, less the extended-information flag.
    ASSERT_EQ(0, install_signal_handler(SIGUSR2, SA_RESTART | SA_SIGINFO, on_cont));
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(SA_RESTART, now.sa_flags & (SA_RESTART | SA_SIGINFO));
    testing::internal::CaptureStderr();
    // SIGKILL cannot be caught, so the system refuses the handler and the error path is reached.
    EXPECT_EQ(-1, install_signal_handler(SIGKILL, 0, on_cont));
    // rfind with position 0 gives 0 only if the message starts with this prefix.
    EXPECT_EQ(0u, testing::internal::GetCapturedStderr().rfind("install_signal_handler: ", 0));
}

// A private runtime root for the customer file; set before the first path is made.
std::string private_root() {
    // The initialiser runs on the first call; later calls return the same directory.
    static std::string root = [] {
        // mkdtemp writes the final name over the X characters, so this must be an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/core_util_XXXXXX";
        std::string dir = mkdtemp(tmpl);
        setenv("PON_ROOT", dir.c_str(), 1);
        std::string tmp = dir + "/tmp";
        mkdir(tmp.c_str(), 0755);
        return dir;
    }();
    return root;
}

void write_custom(const std::string &body) {
    // Opening truncates the file, so each call replaces the earlier content. The temporary stream
    // is closed at the end of the statement, before the next read.
    std::ofstream(private_root() + "/tmp/gax_custom.config") << body;
}

TEST(CustomInfo, KeysValuesAndCustomerCode) {
    std::string root = private_root();
    char value[16];
    EXPECT_EQ(-1, gax_get_custom_info(0x3000f, value, sizeof value)); // no file
    // The 9 shows that the call itself resets the code to 0 when there is no file.
    gax_customer_code = 9;
    gax_get_custom_code();
    EXPECT_EQ(0u, gax_customer_code);

    // The output has 16 bytes, so the value of 0x20 is cut to its first 15 characters. The code is
    // taken from the last digit of K304, giving 4.
    write_custom("garbage line\n0x10 : first\n0x3000f : K304\n0x3000f : K301\n"
                 "0x20 : a value longer than the output\n");
    ASSERT_EQ(0, gax_get_custom_info(0x10, value, sizeof value));
    EXPECT_STREQ("first", value);
    ASSERT_EQ(0, gax_get_custom_info(0x20, value, sizeof value));
    EXPECT_STREQ("a value longer ", value); // cut to the size less one
    EXPECT_EQ(-1, gax_get_custom_info(0x30, value, sizeof value));
    gax_get_custom_code();
    EXPECT_EQ(4u, gax_customer_code); // the first line with the key wins

    // The trailing blank stays part of the value, which then no longer matches a customer name, so
    // the code falls back from 4 to 0.
    write_custom("0x3000f : K304 \n");
    gax_get_custom_code();
    EXPECT_EQ(0u, gax_customer_code);
    write_custom("0x3000f : K306\n");
    gax_get_custom_code();
    EXPECT_EQ(6u, gax_customer_code);

    // A symbolic link in the world-writable directory is not followed.
    std::string path = root + "/tmp/gax_custom.config", target = root + "/elsewhere";
    // The target holds a valid entry, so the -1 below can come only from the link itself.
    std::ofstream(target) << "0x3000f : K302\n";
    // symlink fails if the path already exists.
    unlink(path.c_str());
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
    EXPECT_EQ(-1, gax_get_custom_info(0x3000f, value, sizeof value));

    EXPECT_EQ(root + "/tmp/logo.gif", gax_get_custom_logo());
    EXPECT_EQ(0, process_gpon_cmd_task());
    pon_igs_pkt_set(1);
    EXPECT_EQ(1, gIgmp_en);
    // private_root() keeps returning this name afterwards, but the directory is gone, so tests
    // that need the customer file must run before this line.
    std::filesystem::remove_all(root);
}

} // namespace
