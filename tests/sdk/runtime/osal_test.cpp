// OS abstraction on real threads: tables, waits that end on time, queues, time base, names.
#include "runtime_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fstream>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "tests/own_process.h"

namespace {

// Exercises the OS abstraction on real threads: semaphores, mutexes, message and priority queues,
// timers, ticks and status names. SetUp calls runtime_start(true) before each test. Objects are
// addressed by slot ids in process-wide tables, so tests that fill a table or race many callers
// run through in_own_process and leave the other tests' slots alone. Elapsed time is checked with
// a strict lower bound and a generous upper one, so that a loaded machine does not fail a correct
// wait. Several tests also read the tables directly to compare the internal counters with the
// returned codes.
class SdkOsal : public ::testing::Test {
  protected:
    void SetUp() override { runtime_start(true); }
};

// The longest accepted name and one character more; the priority queue's limit is lower, so it
// refuses even the 32-character one.
const std::string k32(32, 'n');
const std::string k33(33, 'n');

// Returns at once, which suits tests that need a valid entry point but no work from the thread.
void idle_entry(void *) {}

TEST_F(SdkOsal, NamesUpTo32CharactersAndNothingTakenOnRefusal) {
    uint32_t id = 99;
    // Counts are taken before the refused calls, so that a slot reserved and not given back would
    // show as a difference.
    int sems = cs_semaphore_number(), muts = cs_mutex_number(), qs = cs_queue_number();
    EXPECT_EQ(cs_semaphore_init(&id, k33.c_str(), 0), CS_E_OSAL_ERR_NAME_TOO_LONG);
    EXPECT_EQ(cs_mutex_init(&id, k33.c_str(), 0), CS_E_OSAL_ERR_NAME_TOO_LONG);
    EXPECT_EQ(cs_queue_create(&id, k33.c_str(), 4, 4, 0), CS_E_OSAL_ERR_NAME_TOO_LONG);
    EXPECT_EQ(cs_thread_create(&id, k33.c_str(), idle_entry, nullptr, 0, 10),
              CS_E_OSAL_ERR_NAME_TOO_LONG);
    EXPECT_EQ(cs_pri_queue_create(&id, k32.c_str(), 4, 4, 2), CS_E_OSAL_ERR_NAME_TOO_LONG);
    // A refused create leaves the caller's id alone, so the starting value 99 is still there.
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(cs_semaphore_number(), sems);
    EXPECT_EQ(cs_mutex_number(), muts);
    EXPECT_EQ(cs_queue_number(), qs);

    EXPECT_EQ(cs_semaphore_init(&id, k32.c_str(), 0), CS_E_OSAL_OK);
    EXPECT_EQ(cs_mutex_init(&id, k32.c_str(), 0), CS_E_OSAL_OK);
    EXPECT_EQ(cs_queue_create(&id, k32.c_str(), 4, 4, 0), CS_E_OSAL_OK);
    EXPECT_EQ(cs_semaphore_init(nullptr, "x", 0), CS_E_OSAL_INVALID_POINTER);
    EXPECT_EQ(cs_mutex_init(&id, nullptr, 0), CS_E_OSAL_INVALID_POINTER);
    EXPECT_EQ(cs_thread_create(&id, "x", nullptr, nullptr, 0, 10), CS_E_OSAL_INVALID_POINTER);
}

TEST_F(SdkOsal, DestroyedSlotIsReusedLowestFirst) {
    uint32_t a, b, c, again;
    ASSERT_EQ(cs_mutex_init(&a, "a", 0), 0);
    ASSERT_EQ(cs_mutex_init(&b, "b", 0), 0);
    ASSERT_EQ(cs_mutex_init(&c, "c", 0), 0);
    ASSERT_EQ(cs_mutex_destroy(b), 0);
    ASSERT_EQ(cs_mutex_init(&again, "again", 0), 0);
    // The lowest free slot is handed out: b's slot lies below anything unused after c, so the new
    // mutex gets b's id.
    EXPECT_EQ(again, b);
    ASSERT_EQ(cs_semaphore_init(&a, "a", 0), 0);
    ASSERT_EQ(cs_semaphore_init(&b, "b", 0), 0);
    ASSERT_EQ(cs_semaphore_destroy(a), 0);
    ASSERT_EQ(cs_semaphore_init(&again, "again", 0), 0);
    EXPECT_EQ(again, a);
}

TEST_F(SdkOsal, BadAndFreedIdsGiveInvalidId) {
    uint32_t m, s;
    ASSERT_EQ(cs_mutex_init(&m, "m", 0), 0);
    ASSERT_EQ(cs_mutex_destroy(m), 0);
    ASSERT_EQ(cs_semaphore_init(&s, "s", 0), 0);
    ASSERT_EQ(cs_semaphore_destroy(s), 0);
    // Three kinds of bad id: one past the last slot, a slot already freed, and the largest 32-bit
    // value.
    for (uint32_t id : {static_cast<uint32_t>(CS_OSAL_MAX_MUTEX), m, 0xffffffffu}) {
        EXPECT_EQ(cs_mutex_lock(id), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_mutex_unlock(id), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_mutex_trylock(id), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_mutex_destroy(id), CS_E_OSAL_ERR_INVALID_ID);
    }
    for (uint32_t id : {static_cast<uint32_t>(CS_OSAL_MAX_COUNT_SEM), s, 0xffffffffu}) {
        EXPECT_EQ(cs_semaphore_wait(id, 0), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_semaphore_post(id), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_semaphore_destroy(id), CS_E_OSAL_ERR_INVALID_ID);
    }
    // Id 9 is refused because no queue lives there at this point, so this check depends on earlier
    // tests not having filled the table that far.
    for (uint32_t id : {10u, 9u}) {
        // The type word is 1 because a put also refuses 0; this way the id is the sole reason for
        // the error.
        cs_queue_msg msg{1, {}};
        uint32_t len;
        EXPECT_EQ(cs_queue_put(id, &msg, 4, 0), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_queue_get(id, &msg, 4, &len, 0), CS_E_OSAL_ERR_INVALID_ID);
        EXPECT_EQ(cs_queue_delete(id), CS_E_OSAL_ERR_INVALID_ID);
        // The count has no status code to return, so a bad id gives -1.
        EXPECT_EQ(cs_queue_count(id), -1);
    }
}

TEST_F(SdkOsal, ThreadPriorityRangeAndCreator) {
    uint32_t id;
    int before = cs_thread_number();
    EXPECT_EQ(cs_thread_create(&id, "p62", idle_entry, nullptr, 0, 62),
              CS_E_OSAL_ERR_INVALID_PRIORITY);
    // 61 maps to system priority 0, which round-robin scheduling has not.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cs_thread_create(&id, "p61", idle_entry, nullptr, 0, 61), CS_E_OSAL_ERR);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "pthread_create error in cs_thread_create, Task ID ="),
              std::string::npos);
    // The create that failed inside pthread_create has given its slot back.
    EXPECT_EQ(cs_thread_number(), before);
    // A thread not created through cs_thread_create, such as this one, gets the table size as its
    // id, which is one past the last valid slot.
    EXPECT_EQ(cs_creator_find(), static_cast<uint32_t>(CS_OSAL_MAX_THREAD));

    // Shared with the worker. The worker stores self before done, so a reader that sees done also
    // sees the final self. The start value 999 stands apart from a real id.
    struct Seen {
        std::atomic<uint32_t> self{999};
        std::atomic<bool> done{false};
    } seen;
    ASSERT_EQ(cs_thread_create(
                  &id, "worker",
                  [](void *p) {
                      auto *s = static_cast<Seen *>(p);
                      s->self = cs_creator_find();
                      s->done = true;
                  },
                  &seen, 8192, 9),
              0);
    // The wait for the worker is bounded at ten seconds, so a thread that does not start fails the
    // test instead of hanging it.
    int64_t end = now_ms() + 10000;
    while (!seen.done && now_ms() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.self.load(), id);
    // System priorities run the opposite way: 61 - 9 = 52. The same rule gives 0 for the refused
    // 61 above.
    EXPECT_EQ(osal_thread_table[id].priority, 52);
    EXPECT_STREQ(osal_thread_table[id].name, "worker");
    EXPECT_EQ(osal_thread_table[id].creator, static_cast<uint32_t>(CS_OSAL_MAX_THREAD));
}

TEST_F(SdkOsal, SemaphoreWaitsEndOnTime) {
    uint32_t s;
    ASSERT_EQ(cs_semaphore_init(&s, "s", 0), 0);
    // One wait on an empty semaphore: the timeout in milliseconds, the expected code and the least
    // time it must take.
    struct Case {
        int32_t timeout;
        int result;
        int64_t at_least_ms;
    } cases[] = {
        {0, CS_E_OSAL_ERR, 0},           // one try, no time-out code
        {-2, CS_E_OSAL_SEM_TIMEOUT, 0},  // at once
        {50, CS_E_OSAL_SEM_TIMEOUT, 50}, // a real wait, not one try
        {250, CS_E_OSAL_SEM_TIMEOUT, 250},
    };
    for (const Case &c : cases) {
        int64_t t0 = now_ms();
        EXPECT_EQ(cs_semaphore_wait(s, c.timeout), c.result) << c.timeout;
        int64_t took = now_ms() - t0;
        EXPECT_GE(took, c.at_least_ms) << c.timeout;
        // Three seconds of slack allow for a busy machine while still catching a wait that does
        // not end.
        EXPECT_LT(took, c.at_least_ms + 3000) << c.timeout;
    }
    // A post with nobody waiting is kept, so the later zero-timeout try succeeds.
    ASSERT_EQ(cs_semaphore_post(s), 0);
    EXPECT_EQ(cs_semaphore_wait(s, 0), 0);
    // An initial count of 2 allows two waits without a post, and the third finds nothing.
    ASSERT_EQ(cs_semaphore_init(&s, "two", 2), 0);
    EXPECT_EQ(cs_semaphore_wait(s, 0), 0);
    EXPECT_EQ(cs_semaphore_wait(s, 10), 0);
    EXPECT_EQ(cs_semaphore_wait(s, 0), CS_E_OSAL_ERR);
}

TEST_F(SdkOsal, PostEndsATimedWaitAtOnce) {
    uint32_t s;
    ASSERT_EQ(cs_semaphore_init(&s, "s", 0), 0);
    std::thread poster([s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cs_semaphore_post(s);
    });
    int64_t t0 = now_ms();
    EXPECT_EQ(cs_semaphore_wait(s, 20000), 0);
    // The post comes after about 30 ms, so finishing well below the 20-second timeout shows that
    // the post ended the wait, not the clock.
    EXPECT_LT(now_ms() - t0, 10000);
    poster.join();
    // The endless wait goes through the same steps. Here a lost post would hang the test.
    std::thread poster2([s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cs_semaphore_post(s);
    });
    EXPECT_EQ(cs_semaphore_wait(s, CS_OSAL_WAIT_FOREVER), 0);
    poster2.join();
}

TEST_F(SdkOsal, TrylockOfAHeldMutexFails) {
    uint32_t m;
    ASSERT_EQ(cs_mutex_init(&m, "m", 0), 0);
    ASSERT_EQ(cs_mutex_lock(m), 0);
    int other = -100;
    // The try is made from a second thread, since the result for the owner itself would depend on
    // the kind of mutex. Joining at once makes it fine to read the plain int.
    std::thread([&] { other = cs_mutex_trylock(m); }).join();
    EXPECT_EQ(other, CS_E_OSAL_SEM_FAILURE);
    // A refused destroy must leave the mutex usable, which the unlock and trylock that follow
    // confirm.
    EXPECT_EQ(cs_mutex_destroy(m), CS_E_OSAL_SEM_FAILURE); // held: the slot stays
    ASSERT_EQ(cs_mutex_unlock(m), 0);
    EXPECT_EQ(cs_mutex_trylock(m), 0);
    ASSERT_EQ(cs_mutex_unlock(m), 0);
    EXPECT_EQ(cs_mutex_destroy(m), 0);
}

// Has the message layout the queue calls expect, a long type word followed by the payload, with
// room for five bytes so that an overlong put can be tried. Lengths passed to put and get count
// the payload alone.
struct Msg8 {
    long mtype;
    char text[8];
};

TEST_F(SdkOsal, QueuePutResults) {
    uint32_t q;
    // Two messages of at most four payload bytes.
    ASSERT_EQ(cs_queue_create(&q, "q", 2, 4, 0), 0);
    EXPECT_EQ(cs_queue_create(&q, "q", 0, 4, 0), CS_E_OSAL_ERR);
    EXPECT_EQ(cs_queue_create(nullptr, "q", 2, 4, 0), CS_E_OSAL_INVALID_POINTER);
    Msg8 m{7, {1, 2, 3, 4, 5}};
    EXPECT_EQ(cs_queue_put(q, &m, 5, 0), CS_E_OSAL_ERR); // longer than the item
    EXPECT_EQ(cs_queue_put(q, nullptr, 4, 0), CS_E_OSAL_INVALID_POINTER);
    testing::internal::CaptureStdout();
    Msg8 zero{0, {}};
    // A message type must be positive, as with msgsnd. The refusal is reported and counted as a
    // full queue, though the queue is still empty here.
    EXPECT_EQ(cs_queue_put(q, &zero, 4, 0), CS_E_OSAL_QUEUE_FULL); // type word 0
    EXPECT_EQ(cs_queue_put(q, &m, 4, 0), 0);
    EXPECT_EQ(cs_queue_put(q, &m, 4, 0), 0);
    EXPECT_EQ(cs_queue_put(q, &m, 4, 0), CS_E_OSAL_QUEUE_FULL); // full, no wait
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("msgsnd failed\nq\n"), std::string::npos);
    EXPECT_EQ(cs_queue_count(q), 2);
    osal_queue_rec &r = osal_queue_table[q];
    // Four puts failed: one too long, one without data and two as full, the zero type word and the
    // third message. put_err is the sum of the separate causes.
    EXPECT_EQ(r.put_err, 4u);
    EXPECT_EQ(r.put_toolong, 1u);
    EXPECT_EQ(r.put_nodata, 1u);
    EXPECT_EQ(r.put_full, 2u);
    // The peak is the largest number ever queued, which here equals the depth.
    EXPECT_EQ(r.peak, 2u);

    testing::internal::CaptureStdout();
    cs_queue_show(q);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\nId  Name             Depth Size Used  NumInQ Peek  PutFail "),
              std::string::npos);
    char row[128];
    // After id and name the columns read depth 2, size 4, used 2, in queue 2, peak 2 and failed
    // puts 4. The used and in-queue values are equal, so this row would not show the two swapped.
    snprintf(row, sizeof row, "\r\n%-3d %-16s %-5d %-4d %-5d %-6d %-5d %-8d", q, "q", 2, 4, 2, 2, 2,
             4);
    EXPECT_NE(out.find(row), std::string::npos);
    EXPECT_NE(out.find("\r\n   Full          : 2"), std::string::npos);
}

TEST_F(SdkOsal, QueueGetResultsAndTimedGetEndsOnTime) {
    uint32_t q;
    ASSERT_EQ(cs_queue_create(&q, "g", 4, 4, 0), 0);
    Msg8 buf{};
    // Starts at 77 so that the zero written by the failed get can be told from an untouched
    // variable.
    uint32_t len = 77;
    EXPECT_EQ(cs_queue_get(q, &buf, 4, &len, 0), CS_E_OSAL_QUEUE_EMPTY);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(cs_queue_get(q, &buf, 4, nullptr, 0), CS_E_OSAL_INVALID_POINTER);
    // A negative timeout other than the wait-forever value ends at once with the time-out code,
    // whereas 0 gives the empty code.
    EXPECT_EQ(cs_queue_get(q, &buf, 4, &len, -2), CS_E_OSAL_QUEUE_TIMEOUT);
    int64_t t0 = now_ms();
    EXPECT_EQ(cs_queue_get(q, &buf, 4, &len, 250), CS_E_OSAL_QUEUE_TIMEOUT);
    int64_t took = now_ms() - t0;
    EXPECT_GE(took, 250);
    EXPECT_LT(took, 3250);
    // The calls with -2 and 250 count as time-outs; the single try with 0 does not.
    EXPECT_EQ(osal_queue_table[q].get_timeout, 2u);

    // The buffer is read back in full, type word, length and payload, to show that a successful
    // get after a time-out delivers the whole message.
    Msg8 m{0x1234, {9, 8, 7, 6}};
    ASSERT_EQ(cs_queue_put(q, &m, 4, 0), 0);
    EXPECT_EQ(cs_queue_get(q, &buf, 4, &len, 250), 0);
    EXPECT_EQ(buf.mtype, 0x1234);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(memcmp(buf.text, m.text, 4), 0);
    EXPECT_EQ(cs_queue_count(q), 0);
}

TEST_F(SdkOsal, BlockingPutAndGetMeetAcrossThreads) {
    uint32_t q;
    // Depth 1 forces the producer to block: the consumer sleeps 50 ms first, so the second put
    // finds the queue full.
    ASSERT_EQ(cs_queue_create(&q, "b", 1, sizeof(void *), 0), 0);
    // A pointer travels in the type word, as the link's queues carry their items.
    int item = 42;
    std::thread consumer([q] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 3; ++i) {
            cs_queue_msg m{};
            uint32_t len = 0;
            cs_queue_get(q, &m, 4, &len, CS_OSAL_WAIT_FOREVER);
            // The cast back relies on long being as wide as a pointer. The queue copies the
            // pointer and not the int, so item must outlive the consumer, which the join below
            // ensures.
            EXPECT_EQ(*reinterpret_cast<int *>(m.mtype), 42);
        }
    });
    for (int i = 0; i < 3; ++i) {
        cs_queue_msg m{reinterpret_cast<long>(&item), {}};
        EXPECT_EQ(cs_queue_put(q, &m, 4, 1), 0);
    }
    consumer.join();
    EXPECT_EQ(cs_queue_count(q), 0);
}

// Producers that block on a full queue and consumers that block on an empty one, racing on a
// queue of depth 1 or 2: every message arrives exactly once, each producer's in its order when
// one consumer takes them, and nobody is left asleep (a lost wake-up hangs the test). The
// watched queue's consumers look at the count before they sleep, as the link's do.
TEST_F(SdkOsal, ManyProducersAndConsumersLoseNoMessageAndNoWakeUp) {
    // One race set-up: queue depth, number of consumers, and how many microseconds a consumer
    // watches the count before it sleeps, with 0 for no watching.
    struct Case {
        const char *name;
        uint32_t depth;
        int consumers;
        uint32_t watch_us;
    } cases[] = {
        {"depth 1, one consumer", 1, 1, 0},
        {"depth 2, three consumers", 2, 3, 0},
        {"depth 2, three watching consumers", 2, 3, 50},
        {"depth 1, one watching consumer", 1, 1, 50},
    };
    constexpr int kProducers = 8, kEach = 1500;
    // Data words end at 8 * 1500 = 12000, so this value cannot collide with one. The shift needs a
    // 64-bit long.
    constexpr long kStop = 1L << 40; // type word of the message that ends a consumer
    for (const Case &c : cases) {
        uint32_t q;
        ASSERT_EQ(cs_queue_create(&q, "stress", c.depth, 4, 0), 0) << c.name;
        if (c.watch_us) {
            ASSERT_EQ(cs_queue_spin_set(q, c.watch_us), 0);
        }
        // One counter per message, indexed by type word less one. They are atomic because several
        // consumers may be counting at once.
        std::vector<std::atomic<int>> seen(kProducers * kEach);
        std::atomic<int> out_of_order{0};
        std::vector<std::thread> consumers, producers;
        for (int k = 0; k < c.consumers; ++k)
            consumers.emplace_back([&] {
                // Starts at -1 so that a producer's first message, number 0, passes the check for
                // last + 1.
                std::vector<int> last(kProducers, -1);
                for (;;) {
                    cs_queue_msg m{};
                    uint32_t len = 0;
                    // A failed get is simply tried again; if messages were lost through it, the
                    // counters below would show them as missing.
                    if (cs_queue_get(q, &m, 4, &len, CS_OSAL_WAIT_FOREVER) != 0) continue;
                    if (m.mtype == kStop) return;
                    // Undoes the producer's numbering p * 1500 + i + 1. For example, word 3006
                    // less one is 3005, giving producer 2 and message 5. The added one keeps the
                    // first word from being 0, which a put refuses.
                    int p = int((m.mtype - 1) / kEach), i = int((m.mtype - 1) % kEach);
                    seen[size_t(m.mtype - 1)]++;
                    // Order can be judged with a single consumer alone: with several, each sees
                    // gaps where another one took a message.
                    if (c.consumers == 1 && i != last[size_t(p)] + 1) out_of_order++;
                    last[size_t(p)] = i;
                }
            });
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&, p] {
                for (int i = 0; i < kEach; ++i) {
                    cs_queue_msg m{long(p) * kEach + i + 1, {}};
                    EXPECT_EQ(cs_queue_put(q, &m, 4, 1), 0);
                }
            });
        // Producers must be finished before the stop words go in, so that these queue behind the
        // data and no consumer leaves while messages are still coming.
        for (auto &t : producers) t.join();
        // A consumer returns after its first stop word, so one per consumer ends them all.
        for (int k = 0; k < c.consumers; ++k) {
            cs_queue_msg m{kStop, {}};
            EXPECT_EQ(cs_queue_put(q, &m, 4, 1), 0);
        }
        for (auto &t : consumers) t.join();
        int missing = 0, repeated = 0;
        for (auto &s : seen) {
            missing += s.load() == 0;
            repeated += s.load() > 1;
        }
        EXPECT_EQ(missing, 0) << c.name;
        EXPECT_EQ(repeated, 0) << c.name;
        EXPECT_EQ(out_of_order.load(), 0) << c.name;
        EXPECT_EQ(cs_queue_count(q), 0) << c.name;
        // Gives the slot back, so the next case starts with a new queue and no leftover counters.
        EXPECT_EQ(cs_queue_delete(q), 0);
    }
}

TEST_F(SdkOsal, PriorityQueueServesHighestFirstAndDropsWhatDoesNotFit) {
    // Priority queues can use slots 0 and 1 alone. The result is ignored, because a slot may
    // already be empty.
    for (uint32_t i = 0; i < 2; ++i) cs_queue_delete(i); // slots 0 and 1 for this test
    uint32_t pq;
    ASSERT_EQ(cs_pri_queue_create(&pq, "pq", 2, 8, 3), 0);
    // Three priorities were asked for, so the valid ones are 0 to 2, and 2 is served first.
    EXPECT_LT(pq, 2u);
    EXPECT_EQ(cs_queue_type_get(pq), static_cast<uint32_t>(CS_OSAL_PRI_QUEUE));
    EXPECT_EQ(cs_pri_queue_max_priority(pq), 2u);
    // The message queue's count refuses a priority queue; cs_pri_queue_count is the one to use.
    EXPECT_EQ(cs_queue_count(pq), -1);
    // Nine priorities are too many. The same variable is passed as output, so the calls below rely
    // on a refused create leaving it unchanged.
    EXPECT_EQ(cs_pri_queue_create(&pq, "bad", 2, 8, 9), CS_E_OSAL_ERR);
    uint32_t a = 1, b = 2, c = 3;
    ASSERT_EQ(cs_pri_queue_put(pq, &a, 4, 0, 0), 0);
    ASSERT_EQ(cs_pri_queue_put(pq, &b, 4, 0, 2), 0);
    ASSERT_EQ(cs_pri_queue_put(pq, &c, 4, 0, 0), 0);
    // The depth of 2 holds for each priority and not for the whole queue: a and c fill priority 0,
    // while b in priority 2 brings the total to three.
    EXPECT_EQ(cs_pri_queue_put(pq, &c, 4, 0, 0), CS_E_OSAL_ERR); // priority 0 holds its depth
    EXPECT_EQ(cs_pri_queue_put(pq, &c, 4, 0, 3), CS_E_OSAL_ERR);
    EXPECT_EQ(cs_pri_queue_put(pq, &c, 9, 0, 1), CS_E_OSAL_ERR);
    EXPECT_EQ(cs_pri_queue_count(pq), 3);
    uint32_t got = 0, len = 0;
    EXPECT_EQ(cs_pri_queue_get(pq, &got, 4, &len, 0), 0);
    EXPECT_EQ(got, 2u);
    // Within one priority the order is first in, first out, so a comes before c.
    EXPECT_EQ(cs_pri_queue_get(pq, &got, 4, &len, 0), 0);
    EXPECT_EQ(got, 1u);
    uint8_t small[2];
    // The item c has four bytes and the buffer two. The get fails but still removes the item, so a
    // caller cannot retry with a larger buffer.
    EXPECT_EQ(cs_pri_queue_get(pq, small, 2, &len, 0), CS_E_OSAL_ERR); // the item is gone
    EXPECT_EQ(cs_pri_queue_count(pq), 0);
    int64_t t0 = now_ms();
    // An expired wait gives the general error here, not the time-out code a message queue returns.
    EXPECT_EQ(cs_pri_queue_get(pq, &got, 4, &len, 100), CS_E_OSAL_ERR);
    EXPECT_GE(now_ms() - t0, 100);
    uint32_t pq2, pq3;
    ASSERT_EQ(cs_pri_queue_create(&pq2, "pq2", 2, 8, 1), 0);
    // The first two priority queues hold both permitted slots, so a third has nowhere to go even
    // if other queue slots are free.
    EXPECT_EQ(cs_pri_queue_create(&pq3, "pq3", 2, 8, 1), CS_E_OSAL_ERR_NO_FREE_IDS);
}

TEST_F(SdkOsal, TimeBase) {
    // A tick is 10 ms and a part of one rounds up, so 15 ms gives 2; 0 ms still gives one tick.
    // The largest input, 4294967295, gives 429496730, which a 32-bit rounding addition before the
    // division would get wrong by wrapping.
    struct {
        uint32_t ms, ticks;
    } cases[] = {{0, 1}, {1, 1}, {10, 1}, {15, 2}, {1000, 100}, {0xffffffffu, 429496730u}};
    for (auto &c : cases) EXPECT_EQ(cs_milli_to_ticks(c.ms), c.ticks) << c.ms;
    EXPECT_EQ(cs_tick_to_micros(), 10000u);
    int64_t t0 = now_ms();
    EXPECT_EQ(cs_thread_delay(1), 0);
    EXPECT_GE(now_ms() - t0, 10);
    uint64_t t = cs_current_time();
    EXPECT_EQ(t >> 32, 0u);
    // Hundredths of a second since a fixed starting second, cut to 32 bits as the function's
    // result is.
    uint64_t expect =
        static_cast<uint32_t>((static_cast<uint64_t>(time(nullptr)) - 1185252800) * 100);
    // Adding 200 before the unsigned comparison accepts a difference from -200 to 199 ticks, about
    // two seconds either way. Without it, a result one tick behind would wrap to a huge number.
    // The slack is needed because time() counts whole seconds.
    EXPECT_LT(static_cast<uint32_t>(t - expect + 200), 400u);
}

TEST_F(SdkOsal, StatusNames) {
    char name[32];
    EXPECT_EQ(cs_err_name_get(18, name), 0);
    EXPECT_STREQ(name, "CS_E_OSAL_ERR_INVALID_PRIORITY");
    // The value -1 is a defined status, while -2 just below it and 19 above the range are unknown.
    EXPECT_EQ(cs_err_name_get(-1, name), 0);
    EXPECT_STREQ(name, "CS_E_OSAL_ERR");
    EXPECT_EQ(cs_err_name_get(7, name), 0);
    EXPECT_STREQ(name, "CS_E_OSAL_QUEUE_EMPTY");
    EXPECT_EQ(cs_err_name_get(19, name), -1);
    // A failed lookup still writes a printable name, so the buffer can be used without checking
    // the result.
    EXPECT_STREQ(name, "ERROR_UNKNOWN");
    EXPECT_EQ(cs_err_name_get(-2, name), -1);
}

TEST_F(SdkOsal, PrintIsCutAt1023Characters) {
    std::string big(3000, 'x');
    testing::internal::CaptureStdout();
    cs_printf("%s", big.c_str());
    // The rest of the 3000 characters is dropped, not printed in a second piece.
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 1023u);
    testing::internal::CaptureStdout();
    cs_sys_capability_show();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\nThread       20              "), std::string::npos);
    char row[64];
    // Columns are name, capacity and number in use. The last is asked for at run time, as the
    // pools in use depend on what has started.
    snprintf(row, sizeof row, "\r\n%-12s %-15d %-15d", "Mempool", 30, cs_pool_number());
    EXPECT_NE(out.find(row), std::string::npos);
}

// Last of the file: the thread slots it fills stay taken.
// The tables' slots are not all given back (an OSAL thread keeps its slot for good): a test that
// fills them, or needs many slots free, runs in_own_process.

void tables_refuse_the_slot_after_the_last() {
    // One table under test: how to take a slot, how to count those in use, and its capacity. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char *what;
        int (*make)(uint32_t *);
        int (*used)();
        int capacity;
    } cases[] = {
        {"semaphore", [](uint32_t *id) { return cs_semaphore_init(id, "s", 0); },
         cs_semaphore_number, CS_OSAL_MAX_COUNT_SEM},
        {"mutex", [](uint32_t *id) { return cs_mutex_init(id, "m", 0); }, cs_mutex_number,
         CS_OSAL_MAX_MUTEX},
        {"thread",
         [](uint32_t *id) { return cs_thread_create(id, "t", idle_entry, nullptr, 0, 30); },
         cs_thread_number, CS_OSAL_MAX_THREAD},
    };
    for (const Case &c : cases) {
        uint32_t id;
        int rc;
        // Fills whatever is still free, so it does not matter how many slots the runtime took at
        // start. For threads it ends because a finished thread keeps its slot.
        while ((rc = c.make(&id)) == CS_E_OSAL_OK) {
        }
        EXPECT_EQ(rc, CS_E_OSAL_ERR_NO_FREE_IDS) << c.what;
        EXPECT_EQ(c.used(), c.capacity) << c.what;
    }
    uint32_t id;
    int rc;
    while ((rc = cs_queue_create(&id, "q", 1, 4, 0)) == CS_E_OSAL_OK) {
    }
    EXPECT_EQ(rc, CS_E_OSAL_ERR_NO_FREE_IDS);
    // Priority queues live in slots 0 and 1 only: taken by message queues now.
    cs_queue_delete(5);
    // Slot 5 has just been freed, so this refusal shows that a priority queue does not fall back
    // to the slots above 1.
    EXPECT_EQ(cs_pri_queue_create(&id, "pq", 2, 4, 2), CS_E_OSAL_ERR_NO_FREE_IDS);
}

TEST_F(SdkOsal, TablesRefuseTheSlotAfterTheLast) {
    // A table filled here would leave later tests without slots, so the body runs in a separate
    // process.
    in_own_process(tables_refuse_the_slot_after_the_last);
}

// The timer thread on its own clock: a message circle timer posts its word every period and the
// thread names itself.
TEST_F(SdkOsal, TimerThreadPostsMessageWordsAndNamesItself) {
    uint32_t q;
    ASSERT_EQ(cs_queue_create(&q, "tq", 8, 4, 0), 0);
    // Posts the word 0x77 to the queue every 50 ms until deleted.
    cs_timer_t t = cs_msg_circle_timer_add(q, 50, 0x77, 0);
    ASSERT_NE(t, 0u);
    for (int i = 0; i < 3; ++i) {
        cs_queue_msg m{};
        uint32_t len = 0;
        // Receiving three words shows that the timer repeats. The ten-second limit turns a silent
        // timer into a failure instead of a hang.
        ASSERT_EQ(cs_queue_get(q, &m, 4, &len, 10000), 0);
        EXPECT_EQ(m.mtype, 0x77);
        EXPECT_EQ(len, 4u);
    }
    EXPECT_EQ(cs_timer_del(t), 0);
    bool named = false;
    DIR *d = opendir("/proc/self/task");
    ASSERT_NE(d, nullptr);
    while (dirent *e = readdir(d)) {
        // Linux lists each thread of the process here, with its name in comm. That name holds at
        // most 15 characters, and cs_timer_task with 13 fits uncut. A thread may end between
        // listing and opening, so an unreadable file is skipped.
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string comm;
        if (f && std::getline(f, comm) && comm == "cs_timer_task") named = true;
    }
    closedir(d);
    EXPECT_TRUE(named);
}

// Callers on several threads against the running timer thread: timers added, stopped, started
// and deleted while passes fire them, message timers feeding a queue, priority-queue producers
// on several priorities and general allocations. Afterwards every timer, item and block is back.
void count_fire(void *n) {
    // Runs for the timers of several workers, so the counter they share is atomic.
    static_cast<std::atomic<int> *>(n)->fetch_add(1);
}

// Three timer workers and two producers run to their end first; then stop is set and the two
// consumers finish. After that the feeder timers are deleted, leftovers are drained and the counts
// are compared. The order matters, because items still queued or timers still alive would look
// like leaks.
void callers_on_many_threads() {
    for (uint32_t i = 0; i < 2; ++i) cs_queue_delete(i);
    uint32_t pq, mq;
    ASSERT_EQ(cs_pri_queue_create(&pq, "race_pq", 64, 8, 4), 0);
    ASSERT_EQ(cs_queue_create(&mq, "race_mq", 64, 4, 0), 0);
    // Taken before the feeders are added, so the runtime's own timers do not disturb the
    // comparison at the end.
    const int base_timers = cs_timer_count();
    std::atomic<int> fired{0};
    std::atomic<bool> stop{false};
    // One message timer feeds each kind of queue, so the timer thread itself takes part in the
    // race as a producer.
    cs_timer_t feeder = cs_msg_circle_timer_add(mq, 10, 0x33, 0);
    cs_timer_t pq_feeder = cs_msg_circle_timer_add(pq, 10, 0x44, 0);
    ASSERT_NE(feeder, 0u);
    ASSERT_NE(pq_feeder, 0u);

    std::vector<std::thread> ts;
    for (int w = 0; w < 3; ++w)
        ts.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                cs_timer_t once = cs_timer_add(10, count_fire, &fired);
                cs_timer_t circ = cs_circle_timer_add(10, count_fire, &fired, 0);
                // Stopping and restarting right after creation aims at the moments when the timer
                // thread may be handling the same timer.
                cs_timer_stop(circ);
                cs_timer_start(circ);
                // Sleeping on every third pass gives the 10 ms timers a chance to fire before they
                // are deleted.
                if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                cs_timer_del(circ);
                cs_timer_del(once); // may have fired already: ignored then
            }
        });
    for (int p = 0; p < 2; ++p)
        ts.emplace_back([&, p] {
            for (uint32_t i = 0; i < 500; ++i) {
                // Producers 0 and 1 use priorities 1 and 3. A full queue refuses at once with
                // timeout 0, so the put is repeated. Since stop is set after the producers have
                // been joined, all 500 items of each get in.
                while (cs_pri_queue_put(pq, &i, 4, 0, p * 2 + 1) != 0 && !stop.load())
                    std::this_thread::yield();
                // Sizes run from 50 to 549 bytes as i grows, so allocations of differing sizes
                // race with the queue's own blocks.
                void *b = cs_sys_pool_malloc(CS_MOD_APP, 50 + static_cast<int32_t>(i % 2000),
                                             "race", 1, 1);
                cs_sys_pool_free(b, "race", 1, 1);
            }
        });
    std::atomic<int> got_pq{0}, got_mq{0};
    ts.emplace_back([&] {
        uint32_t buf[2], len;
        // Goes on after stop until the queue is empty, so that the producers' items are all taken
        // and counted.
        while (!stop.load() || cs_pri_queue_count(pq) > 0)
            if (cs_pri_queue_get(pq, buf, sizeof buf, &len, 50) == 0) got_pq++;
    });
    ts.emplace_back([&] {
        cs_queue_msg m;
        uint32_t len;
        while (!stop.load())
            if (cs_queue_get(mq, &m, 4, &len, 50) == 0) got_mq++;
    });
    // The first five threads are the timer workers and the producers. They are joined before stop
    // is set, because the consumers must keep running while a producer may still wait for room.
    for (int i = 0; i < 5; ++i) ts[i].join();
    stop.store(true);
    for (size_t i = 5; i < ts.size(); ++i) ts[i].join();

    EXPECT_EQ(cs_timer_del(feeder), 0);
    EXPECT_EQ(cs_timer_del(pq_feeder), 0);
    int64_t deadline = now_ms() + 20000;
    // The count is polled, as it may take the timer thread a moment to settle, and the wait is
    // capped at 20 seconds.
    while (cs_timer_count() != base_timers && now_ms() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(cs_timer_count(), base_timers);
    EXPECT_GT(fired.load(), 0);
    EXPECT_GT(got_mq.load(), 0);
    // Two producers with 500 items each give 1000; words from the feeder timer can only add to
    // that.
    EXPECT_GE(got_pq.load(), 1000);
    uint32_t buf[2], len;
    // The feeder could still post between the consumer's end and its deletion. Those items hold
    // pool blocks and must be taken out before the pool is compared.
    while (cs_pri_queue_get(pq, buf, sizeof buf, &len, 0) == 0) {
    }
    // Pool ids count from 1, so the table index is the id less one.
    mempool_rec &items = sys_mem_pool[osal_queue_table[pq].pool_id - 1];
    EXPECT_EQ(items.free_count, items.block_count);
    EXPECT_EQ(cs_module_get_by_id(CS_MOD_APP)->bytes, 0u);
    // The system pools must be whole again too; a block kept anywhere in the race shows up as a
    // free count below the block count.
    for (int i = 0; i < CS_SYS_POOL_NUM; ++i) {
        mempool_rec &p = sys_mem_pool[sys_pool_ex_list[i] - 1];
        EXPECT_EQ(p.free_count, p.block_count) << p.name;
    }
}

TEST_F(SdkOsal, CallersOnManyThreadsAgainstTheTimerThread) {
    in_own_process(callers_on_many_threads);
}

// Waits keep waiting through signals: a timed and an endless semaphore wait and a blocking get,
// each hit by signals (no SA_RESTART) before anything is there, end with what was posted.
void on_signal(int) {}

TEST_F(SdkOsal, SignalsDoNotEndAWait) {
    struct sigaction sa {};
    // A handler has to be installed, since the default action of SIGUSR1 would end the process.
    // With no SA_RESTART, an interrupted system call returns to the wait code, which then has to
    // resume by itself.
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    uint32_t s1, s2, q;
    ASSERT_EQ(cs_semaphore_init(&s1, "sig1", 0), 0);
    ASSERT_EQ(cs_semaphore_init(&s2, "sig2", 0), 0);
    ASSERT_EQ(cs_queue_create(&q, "sigq", 2, 4, 0), 0);
    std::atomic<int> done{0};
    int r1 = -100, r2 = -100, r3 = -100;
    cs_queue_msg got{};
    uint32_t len = 0;
    std::thread a([&] {
        r1 = cs_semaphore_wait(s1, 20000);
        done++;
    });
    std::thread b([&] {
        r2 = cs_semaphore_wait(s2, CS_OSAL_WAIT_FOREVER);
        done++;
    });
    std::thread c([&] {
        r3 = cs_queue_get(q, &got, 4, &len, CS_OSAL_WAIT_FOREVER);
        done++;
    });
    // Twenty rounds 5 ms apart, about 100 ms in all, so signals keep arriving after the threads
    // have had time to block.
    for (int i = 0; i < 20; ++i) {
        for (std::thread *t : {&a, &b, &c}) pthread_kill(t->native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(done.load(), 0); // nothing was there: every wait goes on
    cs_semaphore_post(s1);
    cs_semaphore_post(s2);
    cs_queue_msg m{0x5a, {}};
    ASSERT_EQ(cs_queue_put(q, &m, 4, 0), 0);
    // The results are plain variables written by the threads, so they are read after the joins.
    a.join();
    b.join();
    c.join();
    // Restored once the waiting threads are gone, so the handler does not carry over into other
    // tests.
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
    EXPECT_EQ(r3, 0);
    EXPECT_EQ(got.mtype, 0x5a);
    EXPECT_EQ(len, 4u);
}

} // namespace
