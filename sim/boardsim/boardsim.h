// boardsim: the emulated board around the daemon: two OLT chips behind the emulated
// management-frame link, their ONU endpoints, and the switch driver's chip reset FIFO.
#ifndef PON_SIM_BOARDSIM_BOARDSIM_H
#define PON_SIM_BOARDSIM_BOARDSIM_H

#include <stdint.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sdk/link/link_wire.h"
#include "sim/boardsim/onu.h"

struct board_mgmt_addr;

namespace boardsim {

enum class ChipState { Off, Loader, Downloading, Booting, Running };
const char *state_name(ChipState s);

// One datagram of the link as boardsim saw it, outer header rebuilt for host frames.
struct FrameRecord {
    uint64_t t_ms = 0;
    bool to_host = false;
    uint16_t port = 0;
    Bytes frame;
    uint16_t type = 0;   // frame type, 0 when too short
    uint32_t msg = 0;    // message type of type-3 frames
    uint32_t opcode = 0; // request opcode, l2ftp opcode or event id
    uint32_t seq = 0;    // request id, event sequence or ack number
    std::string summary;
};

// How a chip answers one opcode (or every opcode: key kAnyOpcode).
struct AnswerPolicy {
    int result = -1;       // >= 0 replaces the chip's result
    uint32_t delay_ms = 0; // answer this much later
    int drop = 0;          // drop the next n receipts; -1 drops all
    int duplicate = 0;     // send the answer 1 + n times
    int truncate = -1;     // >= 0: send only that many value bytes (header unchanged)
    bool wrong_device = false;
    bool wrong_request_id = false;
    bool other_port = false; // answer through the other chip's port
};
constexpr uint32_t kAnyOpcode = 0xFFFFFFFF;

// l2ftp fault knobs.
struct LoaderKnobs {
    int drop_ack_block = -1;  // never ack this block (once per boot)
    int wrong_ack_block = -1; // ack this block with a wrong number once
    bool duplicate_acks = false;
    bool stop_acking = false;
    int error_after_block = -1; // send error opcode 5 after this block
};

struct Options {
    uint32_t hello_ms = 1000;
    uint32_t rrq_ms = 3000;
    uint32_t evt_retx_ms = 500;
    uint32_t boot_ms = 50;
    uint32_t seed = 1;
    bool have_host_mac = false;
    Mac host_mac{};
    std::string log_path;      // text frame log, empty: none
    std::string pcap_path;     // pcap capture, empty: none
    std::string pon_pcap_path; // capture of the OAM frames on the fibre, empty: none
    uint32_t rereg_ms = 1000;  // a deregistered ONU that is still attached registers again
    uint32_t repeat_ms = 2000; // an unanswered request seen again this soon is a retransmission
    uint32_t reboot_ms = 20;   // an ONU that activated its new image drops its link this late
    bool reset_fifo = true;    // serve <root>/dev/hsl_debug
    bool autostart = true;     // chips leave reset into the loader at start
    size_t log_cap = 200000;   // frames kept for queries (the oldest go first)
    // After each frame it exchanges with the host, the board looks at its link without blocking
    // for this long (us) before it blocks again: a chip is always receiving and never waits to
    // be woken, where a sleeping board costs each request a wake-up. 0: it blocks at once.
    uint32_t watch_us = 0;
};

// The watch the benchmarks give the board: as long as the link's own before it sleeps.
constexpr uint32_t kWatchUs = 300;
// The frame log the benchmarks keep. They read the capture or nothing, and the upkeep of a log
// of the default length (some 50 MB of small records) takes a tenth or more of the board's time
// while it fills.
constexpr size_t kBenchLogCap = 4096;

// A PON port's optical module: absent, or present with its readings. Without readings set the
// diagnostics read answers like any other request (zeros).
struct PonTransceiver {
    bool absent = false;
    bool readings_set = false;
    // Temperature (1/256 C, signed), supply (100 uV), bias (2 uA), transmit power (0.1 uW) and
    // the raw receive value, as the chip's diagnostics record carries them.
    std::array<uint16_t, 5> raw{};
    // Receive power in 0.1 uW = c4 x^4 + c3 x^3 + c2 x^2 + c1 x + c0 of the raw value x.
    std::array<float, 5> rx_coef{{0, 0, 0, 1, 0}};
};

struct Chip {
    int index = 0;
    uint16_t port = 0;
    uint32_t device_id = 0;
    Mac mac{};
    uint32_t transfer_id = 0;
    ChipState state = ChipState::Off;
    int boots = 0;
    uint64_t next_rrq = 0;
    uint16_t expect_block = 1;
    Bytes image;
    Bytes last_image; // the image of the last good boot
    bool image_ok = false;
    uint64_t boot_at = 0;
    LoaderKnobs knobs;
    bool dropped_ack_once = false, wrong_ack_once = false;
    // hello
    bool hello_paused = false;
    bool registered = false;
    int flags_override = -1;
    uint64_t next_hello = 0;
    uint64_t last_host_hello = 0;
    uint32_t host_interval_ms = 2000, host_count = 3;
    bool listed = false;
    bool spoof_host_mac = false;
    // control message and events
    bool ctrl_done = false;
    uint64_t ctrl_next = 0;
    uint32_t evt_seq = 0;
    bool evt_sent = false;
    uint64_t evt_next = 0;
    std::deque<std::pair<uint32_t, Bytes>> evq; // sequenced events waiting
    std::map<uint32_t, int> sends;              // event id -> times sent
    std::vector<uint32_t> acks;                 // ack numbers received
    int ignore_acks = 0;                        // acks to ignore (forces repeats)
    // requests
    std::map<std::pair<uint32_t, Bytes>, Bytes> store;
    // The answers of the last requests, by request id, so that a repeat is not run again.
    struct AnswerCache {
        static constexpr size_t kDepth = 1024;
        const std::vector<Bytes> *find(uint32_t id) const {
            auto it = at.find(id);
            return it == at.end() ? nullptr : &ring[it->second].answers;
        }
        // The place of a new request's answers, for the caller to fill: the oldest's once all
        // kDepth are taken, which is forgotten now. Its storage is kept, so that a board
        // answering a stream of requests does not allocate for them. nullptr when the id is
        // kept already.
        std::vector<Bytes> *claim(uint32_t id) {
            if (at.count(id)) return nullptr;
            size_t i;
            if (ring.size() < kDepth) {
                i = ring.size();
                ring.emplace_back();
            } else {
                i = next;
                next = (next + 1) % kDepth;
                at.erase(ring[i].id);
            }
            ring[i].id = id;
            at.emplace(id, uint32_t(i));
            return &ring[i].answers;
        }
        void clear() {
            at.clear();
            ring.clear();
            next = 0;
        }
        struct Slot {
            uint32_t id = 0;
            std::vector<Bytes> answers;
        };
        std::vector<Slot> ring; // in the order of their requests from `next` on, once full
        size_t next = 0;
        std::unordered_map<uint32_t, uint32_t> at; // request id -> place in ring
    } cache;
    std::map<uint32_t, AnswerPolicy> policy;
    std::map<uint32_t, int> requests; // opcode -> receipts
    bool sys_enabled = false;
    std::array<uint8_t, 4> whitelist_mode{};
    // The PON ports' authentication black lists (lost by a reset) and the writes they received.
    std::array<std::set<Mac>, 4> blacklist;
    int blacklist_writes = 0;
    std::vector<Onu> onus;
    // The place in onus of the ONU on (PON, LLID), -1 for none; kept up by attach and detach.
    std::array<int16_t, 4 * kOnusPerPon> onu_at;
    Chip() { onu_at.fill(-1); }
    // The slot of (PON, LLID) in onu_at; -1 outside the chip's PONs and LLIDs.
    static int onu_slot(uint16_t pon, uint16_t llid) {
        return pon < 4 && llid < kOnusPerPon ? int(pon * kOnusPerPon + llid) : -1;
    }
    void index_onus() {
        onu_at.fill(-1);
        for (size_t i = 0; i < onus.size(); i++)
            onu_at[size_t(onu_slot(onus[i].pon, onus[i].llid))] = int16_t(i);
    }
    std::array<bool, 4> fiber_cut{};
    std::array<PonTransceiver, 4> transceivers;
    int onu_boot = 0; // the boot the ONUs registered in
};

class Board {
  public:
    explicit Board(Options o = Options());
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Opens the board end of the link (and the reset FIFO) and starts the board thread.
    int start();
    void stop();

    // Control API. Chip is 0 (port 5002) or 1 (port 5001).
    void reset(int chip);
    void power_off(int chip);
    void set_identity(int chip, uint32_t device_id, const Mac &mac, uint32_t transfer_id);
    void pause_hello(int chip, bool paused);
    void set_flags(int chip, int flags); // -1: the state machine's own flags
    void spoof_host_mac(int chip, bool on);
    void ignore_acks(int chip, int n);
    void emit_event(int chip, uint32_t id, const Bytes &payload, bool sequenced = true);
    void set_policy(int chip, uint32_t opcode, const AnswerPolicy &p);
    void clear_policies(int chip);
    void set_loader_knobs(int chip, const LoaderKnobs &k);
    // ONUs: at most 64 per PON and 512 in all; 0, or -1 when full, taken or out of range.
    int attach_onu(int chip, uint16_t pon, uint16_t llid, const Mac &mac, uint16_t rtt = 500);
    int attach_described(int chip, uint16_t pon, uint16_t llid, const OnuIdentity &id);
    void detach_onu(int chip, uint16_t pon, uint16_t llid);
    void dying_gasp(int chip, uint16_t pon, uint16_t llid);
    // Changes the identity of an attached ONU; false when there is none.
    bool set_onu_identity(int chip, uint16_t pon, uint16_t llid, const OnuIdentity &id);
    // The ONU restarts: lost, then registered again after the re-registration delay.
    void reset_onu(int chip, uint16_t pon, uint16_t llid);
    bool add_onu_knob(int chip, uint16_t pon, uint16_t llid, const OnuKnob &k);
    bool clear_onu_knobs(int chip, uint16_t pon, uint16_t llid);
    // An event notification from the ONU (info of 4 or 8 bytes).
    bool onu_event(int chip, uint16_t pon, uint16_t llid, uint16_t object, uint32_t instance,
                   uint16_t alarm, uint8_t state, const Bytes &info, bool zero_tlv = false);
    // An OAM frame from the ONU that nobody asked for.
    bool onu_send(int chip, uint16_t pon, uint16_t llid, const Bytes &frame);
    bool onu_store(int chip, uint16_t pon, uint16_t llid, const VarKey &k, const Bytes &v);
    bool onu_macs(int chip, uint16_t pon, uint16_t llid, size_t n);
    void onu_alert(int chip, uint16_t pon, uint16_t llid, uint16_t type);
    void laser_always_on(int chip, uint16_t pon, uint16_t llid);
    void overlap(int chip, uint16_t pon, uint16_t llid);
    // A fibre cut takes every ONU of the PON down; mending it lets them register again.
    void fiber_cut(int chip, uint16_t pon, bool cut);
    // The PON port's optical module; it stays what it is set to across chip resets.
    void set_transceiver(int chip, uint16_t pon, const PonTransceiver &t);
    std::vector<OnuFrame> onu_frames(int chip, uint16_t pon, uint16_t llid, uint64_t since_ms,
                                     bool to_onu) const;
    std::vector<SetRecord> onu_sets(int chip, uint16_t pon, uint16_t llid) const;
    template <typename F> bool with_onu(int chip, uint16_t pon, uint16_t llid, F f) const {
        std::lock_guard<std::mutex> g(mu_);
        for (auto &o : chips_[chip].onus)
            if (o.pon == pon && o.llid == llid) {
                f(o);
                return true;
            }
        return false;
    }
    // Milliseconds since the board started (the time of the logs and queries).
    uint64_t board_ms() const;
    // CPU time the board thread used so far, in microseconds.
    uint64_t cpu_us() const;
    void send_packet(int chip, uint16_t pon, uint16_t llid, const Bytes &data);
    // A raw datagram to the host: [16-byte address][frame bytes] exactly as given.
    void inject_raw(const Bytes &datagram);
    // A whole frame to the host from a chip's port (address built from the frame).
    void inject_frame(uint16_t port, const Bytes &frame);

    // Observation.
    std::vector<FrameRecord> frames(std::function<bool(const FrameRecord &)> keep = {}) const;
    template <typename F> auto with_chip(int chip, F f) const {
        std::lock_guard<std::mutex> g(mu_);
        return f(chips_[chip]);
    }
    // Waits until pred(chip) holds or the deadline passes.
    bool wait_chip(int chip, std::function<bool(const Chip &)> pred, uint32_t timeout_ms) const;
    bool wait_frames(std::function<bool(const std::deque<FrameRecord> &)> pred,
                     uint32_t timeout_ms) const;

    // Line-protocol control ("help" lists the commands); one reply line.
    std::string control(const std::string &line);
    // Writes out what the frame log and the captures hold so far.
    void flush_observation();

    // Test images: a self-describing payload of n bytes.
    static Bytes make_test_image(size_t payload_len, uint32_t seed);

  private:
    void run();
    // A datagram from the link, looked for without blocking until `until_us` (lyr_now_us);
    // -1 with errno EAGAIN when none came.
    ssize_t watch_link(board_mgmt_addr *a, uint8_t *buf, size_t len, uint64_t until_us);
    void close_all(); // the link, the FIFO and the files
    void tick(uint64_t now);
    void on_datagram(uint16_t port, const uint8_t *f, size_t n);
    void on_hello(Chip &c, const uint8_t *f, size_t n, uint64_t now);
    void on_l2ftp(Chip &c, const uint8_t *f, size_t n, uint64_t now);
    void on_message(Chip &c, const uint8_t *f, size_t n, uint64_t now);
    void on_request(Chip &c, const uint8_t *f, size_t n, uint64_t now);
    void on_packet(Chip &c, const uint8_t *f, size_t n);
    Bytes answer_request(Chip &c, const uint8_t *f, size_t n, uint32_t opcode, uint32_t rlen,
                         uint32_t vlen, int &result);
    void boot_check(Chip &c, uint64_t now);
    void loader_error(Chip &c, uint32_t reason, uint64_t now);
    // A frame from the chip to the host: header, then the payload.
    Bytes frame_to_host(const Chip &c, uint16_t type, const Bytes &payload) const;
    // The same built in f (its storage reused), the payload's bytes zero: where they go.
    uint8_t *frame_to_host_in(Bytes &f, const Chip &c, uint16_t type, size_t payload_len) const;
    void send_to_host(const Chip &c, uint16_t type, const Bytes &payload, uint16_t port = 0);
    void send_raw_frame(uint16_t port, const Bytes &frame);
    void send_event_now(Chip &c, uint32_t seq, uint32_t id, const Bytes &payload);
    void queue_event(Chip &c, uint32_t id, const Bytes &payload, bool sequenced);
    void record(bool to_host, uint16_t port, const uint8_t *f, size_t n);
    // Gives the records still without a summary theirs. Lock held.
    void describe_pending() const;
    void serve_fifo();
    void do_reset(Chip &c, uint64_t now);
    void detach_locked(Chip &c, uint16_t pon, uint16_t llid);
    Onu *find_onu(Chip &c, uint16_t pon, uint16_t llid);
    const Onu *find_onu(const Chip &c, uint16_t pon, uint16_t llid) const;
    void register_onu(Chip &c, Onu &o);
    void deregister_onu(Chip &c, Onu &o, uint32_t reason, uint64_t rereg_at);
    void deliver(Chip &c, uint16_t pon, uint16_t llid, const uint8_t *d, size_t n, uint64_t now);
    void onu_upstream(Chip &c, Onu &o, const Bytes &frame, uint32_t delay_ms, uint64_t now);
    void pon_capture(const uint8_t *d, size_t n);
    // The ONUs' own timers: restarts, registrations again, keepalives.
    void onu_timers(uint64_t now);
    // The frame log and the captures are written through their buffers: flushed once the board
    // falls idle, a little after the first frame not flushed yet, and before a control request.
    void written();
    void flush_files();

    Options opt_;
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::array<Chip, 2> chips_;
    Mac host_mac_{};
    bool host_mac_known_ = false;
    int fd_ = -1, tx_fd_ = -1, ep_fd_ = -1;
    int fifo_fd_ = -1, fifo_keep_ = -1;
    std::thread th_;
    bool stop_ = false;
    // The newest undescribed_ records have no summary yet (see describe_pending).
    mutable std::deque<FrameRecord> log_;
    mutable size_t undescribed_ = 0;
    FILE *log_file_ = nullptr;
    FILE *pcap_ = nullptr;
    FILE *pon_pcap_ = nullptr;
    Bytes scratch_;                // a frame on its way into a capture with its secrets masked
    uint64_t onus_seen_ms_ = 0;    // when tick last looked at the ONUs' timers
    uint64_t unflushed_since_ = 0; // board ms of the first frame still in a buffer; 0: none
    std::mt19937 rng_;
    struct Later {
        uint64_t due;
        uint16_t port;
        Bytes frame;
        bool upstream = false; // an ONU's frame: noted in its log when it leaves
        int chip = 0;
    };
    std::vector<Later> later_;
    uint64_t t0_ = 0;
    // When the board last received or sent a frame on the link (a control call may send).
    std::atomic<uint64_t> exchanged_us_{0};
    uint8_t fifo_rec_[264];
    size_t fifo_have_ = 0;
};

// The link's field access, for boardsim and its tests.
using epon_wire::be16;
using epon_wire::be32;
using epon_wire::put16;
using epon_wire::put32;

} // namespace boardsim

#endif
