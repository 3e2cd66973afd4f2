// The emulated board: link end, chips (loader, hello, events, request server), ONU endpoints,
// reset FIFO, frame log and pcap capture.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/board/board.h"
#include "sim/boardsim/classifierView.h"
#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"
#include "sim/boardsim/tables.h"

namespace boardsim {

namespace {

// Second destination on_datagram() accepts besides the chip's own MAC. The chip itself is chosen
// by port, so a frame to this address still reaches one chip only.
constexpr Mac kAllOlt = {0x03, 0x13, 0x25, 0x00, 0x00, 0x01};
// Longest time in milliseconds that written log and capture data may wait in the stdio buffers
// while frames keep coming; run() compares it with unflushed_since_.
constexpr uint64_t kFlushMs = 20;
constexpr size_t kFileBuffer = 1 << 20;
constexpr uint8_t kImageMagic[4] = {0x80, 0xFF, 0x75, 0x93};
// Exactly eight characters with no terminating zero, so it is compared and copied with memcmp()
// and memcpy() over 8 bytes, never with string functions.
constexpr char kTestTag[8] = {'B', 'S', 'I', 'M', 'I', 'M', 'G', '1'};

// Bitwise CRC-32 with the reflected polynomial, but starting from 0 and without the final
// inversion. The usual zlib crc32() therefore gives other values for the same bytes, and empty
// input gives 0.
uint32_t crc32_plain(const uint8_t *p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        // Subtracting the low bit from 0 gives all ones or zero, so the polynomial is applied
        // without a branch: a crc of 1 becomes 0xEDB88320, a crc of 2 just becomes 1.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
}

bool mac_eq(const uint8_t *a, const Mac &b) {
    return memcmp(a, b.data(), 6) == 0;
}

// Image check: header, then (for test images) the appended TLV with its CRC.
bool image_good(const Bytes &img) {
    // The size test comes first, since the header fields up to byte 27 are read right after it.
    if (img.size() < 28 || memcmp(img.data(), kImageMagic, 4) != 0) return false;
    // Held in 64 bits so that adding 28 cannot wrap. A payload of 12 bytes needs 0x0000000C at
    // byte 20, 0xFFFFFFF3 at byte 24 and a total size of exactly 40.
    uint64_t len = be32(&img[20]);
    if (be32(&img[24]) != uint32_t(~len) || 28 + len != img.size()) return false;
    if (len < 12 || memcmp(&img[28], kTestTag, 8) != 0)
        return true; // not a test image: the header is all we know
    // Length of the image part counted from byte 28, tag included. The check for at least 12
    // payload bytes above makes this read stay inside the image.
    uint64_t l0 = be32(&img[36]);
    if (28 + l0 == img.size()) return true; // image alone, no configuration appended
    // The appended TLV has a 24-byte header, which must fit before any of its fields is read.
    if (28 + l0 + 24 > img.size()) return false;
    const uint8_t *t = &img[28 + l0];
    // Length of the TLV's data. The sizes must add up with nothing left over: an image part of 100
    // and data of 50 need 28 + 100 + 24 + 50 = 202 bytes.
    uint64_t d = be32(t + 16);
    if (t[0] != 3 || be32(t + 4) != 0x80000 || be32(t + 12) != 0 || be32(t + 20) != uint32_t(~d) ||
        28 + l0 + 24 + d != img.size())
        return false;
    // The CRC covers only the data after the TLV header; the header fields are held by the
    // comparisons above.
    return be32(t + 8) == crc32_plain(t + 24, d);
}

// An l2ftp payload from the chip: opcode, device id and transfer id filled in; 4 bytes at
// payload byte 10 for the block number or the error reason.
Bytes l2ftp_payload(const Chip &c, uint16_t op) {
    using namespace epon_wire;
    // The kL2 constants count from the start of the frame, so kPayload is taken off each of them
    // here. The payload ends where block data would begin, since the chip sends none.
    Bytes p(kL2Data - kPayload);
    put16(&p[kL2Op - kPayload], op);
    // Only the low 16 bits of the device id travel in this protocol; on_l2ftp() cuts its side of
    // the comparison the same way.
    put16(&p[kL2Device - kPayload], uint16_t(c.device_id));
    put32(&p[kL2Transfer - kPayload], c.transfer_id);
    return p;
}

uint64_t now_ms() {
    return lyr_now_ms();
}

} // namespace

const char *state_name(ChipState s) {
    switch (s) {
    case ChipState::Off: return "off";
    case ChipState::Loader: return "loader";
    case ChipState::Downloading: return "downloading";
    case ChipState::Booting: return "booting";
    case ChipState::Running: return "running";
    }
    return "?";
}

// Builds an image that image_good() accepts through its "image alone" branch: both length fields
// hold the whole payload length. A payload of 100 gives 128 bytes, and 28 + 100 matches the size.
// The minimum of 12 leaves room for the tag and the inner length.
Bytes Board::make_test_image(size_t payload_len, uint32_t seed) {
    payload_len = std::max<size_t>(payload_len, 12);
    Bytes img(28 + payload_len);
    memcpy(img.data(), kImageMagic, 4);
    put32(&img[20], uint32_t(payload_len));
    put32(&img[24], ~uint32_t(payload_len));
    memcpy(&img[28], kTestTag, 8);
    put32(&img[36], uint32_t(payload_len));
    // The standard fixes the output of mt19937, so equal lengths and seeds give equal images on
    // every platform.
    std::mt19937 r(seed);
    for (size_t i = 40; i < img.size(); i++) img[i] = uint8_t(r());
    return img;
}

// Sets up identities only; sockets, files and the thread come with start(). The generator is
// seeded from the parameter rather than from opt_, so the order of the members does not matter.
Board::Board(Options o) : opt_(o), rng_(o.seed) {
    static const Mac macs[2] = {{0x02, 0x13, 0x25, 0x00, 0x00, 0x00},
                                {0x02, 0x13, 0x25, 0x00, 0x01, 0x00}};
    // The chips get device ids 1 and 2 and a management port each. set_identity() can change the
    // id and the MAC later, the port stays.
    for (int i = 0; i < 2; i++) {
        chips_[i].index = i;
        chips_[i].port = i == 0 ? BOARD_MGMT_PORT_CHIP0 : BOARD_MGMT_PORT_CHIP1;
        chips_[i].device_id = uint32_t(i + 1);
        chips_[i].mac = macs[i];
    }
    // A host MAC given here is final. Otherwise run() takes it from the source address of the
    // first datagram.
    if (o.have_host_mac) {
        host_mac_ = o.host_mac;
        host_mac_known_ = true;
    }
}

Board::~Board() {
    stop();
}

// Opens everything the board thread uses and starts that thread last, so the thread needs no
// checks for a half-built board. On failure all is closed again and th_ stays empty, which makes a
// later stop() do nothing. Meant to be called once per object: stop_ is not cleared again, and
// assigning to a running std::thread ends the program.
int Board::start() {
    fd_ = board_emul_board_socket();
    if (fd_ < 0) return -1;
    // Without it the board sends by name.
    tx_fd_ = board_emul_board_tx_socket();
    // A host that stops reading must not hold the board for ever.
    timeval tv{1, 0};
    for (int fd : {fd_, tx_fd_})
        if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    // Buffers that hold what passes between two flushes, so the frames cost no write each.
    auto open_file = [](const std::string &path, const char *mode) {
        // An empty path and a file that cannot be opened both give null, and the code that writes
        // or flushes tests for null before using a file.
        FILE *f = path.empty() ? nullptr : fopen(path.c_str(), mode);
        // setvbuf() has to come before any other operation on the stream. With a null buffer the
        // library allocates its own and fclose() releases it.
        if (f) setvbuf(f, nullptr, _IOFBF, kFileBuffer);
        return f;
    };
    log_file_ = open_file(opt_.log_path, "w");
    if ((pcap_ = open_file(opt_.pcap_path, "wb"))) {
        uint8_t h[24] = {};
        // The pcap file header: microsecond magic, version 2.4 (major in the low half on a
        // little-endian host), two zero words, the largest capture length and link type 1 for
        // Ethernet.
        uint32_t w[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        memcpy(h, w, 24); // native byte order, as readers expect from the magic
        fwrite(h, 1, 24, pcap_);
    }
    if ((pon_pcap_ = open_file(opt_.pon_pcap_path, "wb"))) {
        uint32_t w[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        fwrite(w, 1, 24, pon_pcap_);
    }
    if (opt_.reset_fifo) {
        char p[256];
        lyr_mkdir_root("/dev");
        if (board_hsl_debug_path(p, sizeof(p))) {
            // mkfifo() fails when the name exists, so a FIFO left by an earlier run is removed
            // first.
            unlink(p);
            if (mkfifo(p, 0600) == 0) {
                // The read end must be opened before our own write end: a non-blocking open for
                // writing fails with ENXIO while a FIFO has no reader.
                fifo_fd_ = open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                // Our own writer keeps the FIFO from reporting end-of-file between writers.
                fifo_keep_ = open(p, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            }
        }
    }
    // Registered once: a poll a datagram would add and take away its wait on the link each time,
    // which under load cost the board more than reading the datagram.
    ep_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (ep_fd_ < 0) {
        close_all();
        return -1;
    }
    for (int fd : {fd_, fifo_fd_}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        // A negative descriptor here is a FIFO that was not asked for or could not be made; the
        // board then runs without it.
        if (fd >= 0 && epoll_ctl(ep_fd_, EPOLL_CTL_ADD, fd, &e) != 0) {
            close_all();
            return -1;
        }
    }
    // Zero point of the times in the log file, in the ONU records and in board_ms(). It is set
    // before the thread exists and not changed afterwards, so it is read without the lock.
    t0_ = now_ms();
    if (opt_.autostart) {
        std::lock_guard<std::mutex> g(mu_);
        for (auto &c : chips_) do_reset(c, t0_);
    }
    th_ = std::thread([this] { run(); });
    return 0;
}

// Ends the thread, then closes what it used. A call on a board that never started, or a second
// call, returns at the joinable() test.
void Board::stop() {
    {
        std::lock_guard<std::mutex> g(mu_);
        if (!th_.joinable()) return;
        stop_ = true;
    }
    // Joined with mu_ released, because run() must take mu_ to see stop_; holding it here would
    // block both threads for good.
    th_.join();
    close_all();
}

// Called only while no board thread runs: from stop() after the join and from start() before the
// thread is made. Resetting the members makes a second call harmless, and fclose() writes out what
// the buffers still hold.
void Board::close_all() {
    if (fd_ >= 0) close(fd_);
    if (tx_fd_ >= 0) close(tx_fd_);
    if (ep_fd_ >= 0) close(ep_fd_);
    if (fifo_fd_ >= 0) close(fifo_fd_);
    if (fifo_keep_ >= 0) close(fifo_keep_);
    if (log_file_) fclose(log_file_);
    if (pcap_) fclose(pcap_);
    if (pon_pcap_) fclose(pon_pcap_);
    fd_ = tx_fd_ = ep_fd_ = fifo_fd_ = fifo_keep_ = -1;
    log_file_ = pcap_ = pon_pcap_ = nullptr;
}

// Each pass does the timed work under mu_, looks for a datagram without the lock, then handles it
// under the lock again. Control calls from other threads get in while the board waits. A datagram
// comes by one of three ways: straight from the socket while frames flow, from the busy watch
// after an exchange, or after epoll_wait().
void Board::run() {
    uint8_t buf[2048];
    bool idle = false;
    // While datagrams follow each other, the next one is taken without waiting on the link
    // first; the wait still looks at the link and the FIFO at least once a millisecond.
    bool flowing = false;
    // Clock value of the pass that last waited. While it equals now, a flowing link is read
    // without waiting; once the millisecond changes, the wait, and with it the FIFO, has its turn.
    uint64_t waited_ms = 0;
    for (;;) {
        uint64_t now;
        {
            std::lock_guard<std::mutex> g(mu_);
            if (stop_) return;
            now = now_ms();
            tick(now);
            // A write and a flush a frame would make the files the board's bottleneck under
            // load: they are flushed when it falls idle, or a little after their oldest frame.
            if (unflushed_since_ && (idle || now - unflushed_since_ >= kFlushMs)) flush_files();
        }
        // Assumes link data by default, which is what a pass that skips the wait needs. After a
        // wait, both flags come from the descriptors that were ready.
        bool link = true, fifo = false;
        board_mgmt_addr a;
        ssize_t r = -1;
        bool taken = false; // r holds the datagram the watch found
        if (!flowing || now != waited_ms) {
            // Time of the latest exchange with the host, or 0 when there is nothing to watch for.
            // The watch lasts until watch_us after it.
            uint64_t last = exchanged_us_.load(std::memory_order_relaxed);
            if (opt_.watch_us && last) {
                r = watch_link(&a, buf + 14, sizeof(buf) - 14, last + opt_.watch_us);
                // EAGAIN means the watch ran out and the normal wait follows. A datagram or any
                // other error counts as taken, so the socket is not read a second time in this
                // pass.
                taken = r >= 0 || errno != EAGAIN;
            }
        }
        if (!taken && (!flowing || now != waited_ms)) {
            epoll_event e[2];
            // The 5 ms limit bounds how late tick() runs and stop_ is noticed on a silent link.
            int n = epoll_wait(ep_fd_, e, 2, 5);
            waited_ms = now;
            idle = n <= 0;
            // A timeout and an interrupted wait are treated alike: back to the timed work, with
            // idle set so that the next pass flushes the files.
            if (n <= 0) {
                flowing = false;
                continue;
            }
            link = false;
            for (int i = 0; i < n; i++) {
                link = link || e[i].data.fd == fd_;
                fifo = fifo || e[i].data.fd == fifo_fd_;
            }
        }
        if (link) {
            // Rebuild the outer header in front of the datagram, as the kernel module would.
            if (!taken) r = board_emul_try_recv(fd_, &a, buf + 14, sizeof(buf) - 14);
            // Only an empty socket ends the flow. After any other error the next pass tries the
            // socket again without waiting, until the millisecond changes.
            flowing = r >= 0 || errno != EAGAIN;
            if (r >= 0) {
                // The received bytes were placed 14 bytes into buf to leave room for this header,
                // so the offsets used on whole frames also hold for received ones.
                memcpy(buf, a.dst, 6);
                memcpy(buf + 6, a.src, 6);
                buf[12] = buf[13] = 0xFF;
                std::lock_guard<std::mutex> g(mu_);
                // Learned once from the first datagram; later ones with another source do not
                // change where the chips address their frames.
                if (!host_mac_known_) {
                    memcpy(host_mac_.data(), a.src, 6);
                    host_mac_known_ = true;
                }
                on_datagram(a.port, buf, size_t(r) + 14);
                if (opt_.watch_us) exchanged_us_.store(lyr_now_us(), std::memory_order_relaxed);
            }
        }
        if (fifo) {
            std::lock_guard<std::mutex> g(mu_);
            serve_fifo();
        }
    }
}

// Polls the socket without sleeping until until_us. The clock is read only after every 32 tries,
// and the loop makes one full round even when the time has already passed.
ssize_t Board::watch_link(board_mgmt_addr *a, uint8_t *into, size_t len, uint64_t until_us) {
    do {
        for (int i = 0; i < 32; i++) {
            ssize_t r = board_emul_try_recv(fd_, a, into, len);
            if (r >= 0 || errno != EAGAIN) return r;
#if defined(__x86_64__) || defined(__i386__)
            // Tells the processor that this is a spin loop, which saves power and leaves room for
            // the sibling hardware thread.
            __builtin_ia32_pause();
#endif
        }
    } while (lyr_now_us() < until_us);
    // Over until the next frame (unless a control call sent one meanwhile).
    uint64_t last = until_us - opt_.watch_us;
    // Clears the stamp only if it is still the one this watch began with. With watch_us 200 and a
    // stamp of 1000 the watch ends at 1200; if a send stored 1150 meanwhile, the exchange fails
    // and the next watch runs until 1350.
    exchanged_us_.compare_exchange_strong(last, 0, std::memory_order_relaxed);
    // The caller tells an expired watch from a real error by errno, which the calls in between may
    // have changed.
    errno = EAGAIN;
    return -1;
}

// ---- periodic work --------------------------------------------------------------------------

void Board::do_reset(Chip &c, uint64_t now) {
    // Puts the chip back to its loader and drops all state of the session with the host; the
    // caller holds mu_. The ONUs, the stored attributes, the answer policies and the loader knobs
    // survive a reset.
    c.state = ChipState::Loader;
    // onu_timers() compares this count with the one it saw last and so notices each restart.
    c.boots++;
    c.image.clear();
    c.expect_block = 1;
    // The first image request is due at the time passed in, so a caller that wants a pause passes
    // a later time, as on_request() does with now + 10.
    c.next_rrq = now;
    c.registered = false;
    c.listed = false;
    c.cache.clear(); // request ids start again with the next host
    c.ctrl_done = false;
    c.evt_sent = false;
    c.evt_seq = 0;
    c.evq.clear();
    c.dropped_ack_once = c.wrong_ack_once = false;
    // The low bit is forced on so that the id is never 0. A new id for each reset makes on_l2ftp()
    // ignore blocks of an earlier transfer.
    c.transfer_id = uint32_t(rng_()) | 1;
    c.sys_enabled = false;
    for (auto &l : c.blacklist) l.clear();
}

// All work that depends on time, run with mu_ held on each pass of run(). Off and Downloading have
// no timers: an Off chip waits for a reset, a downloading one for the host's next block.
void Board::tick(uint64_t now) {
    for (auto &c : chips_) {
        switch (c.state) {
        case ChipState::Loader:
            // The request is repeated every rrq_ms until the first accepted data block moves the
            // chip to Downloading.
            if (now >= c.next_rrq) {
                send_to_host(c, EPON_FRAME_L2FTP, l2ftp_payload(c, epon_wire::kL2Rrq));
                c.next_rrq = now + opt_.rrq_ms;
            }
            break;
        case ChipState::Booting:
            // The first hello is due at once, and last_host_hello starts from now so that the
            // silence is not counted from before the boot.
            if (now >= c.boot_at) {
                c.state = ChipState::Running;
                c.next_hello = now;
                c.last_host_hello = now;
            }
            break;
        case ChipState::Running: {
            // Host hellos gone for count x interval: the host no longer holds us.
            if (c.registered &&
                now - c.last_host_hello > uint64_t(c.host_count) * c.host_interval_ms)
                c.registered = false;
            if (!c.hello_paused && now >= c.next_hello) {
                Bytes p(16);
                put32(&p[0], c.device_id);
                // A negative override means the true state: 1 when registered, 0 when not.
                int flags = c.flags_override >= 0 ? c.flags_override : (c.registered ? 1 : 0);
                put16(&p[4], uint16_t(flags));
                Mac hm = host_mac_;
                // Alters only a copy in the hello's payload. The frame header and host_mac_ keep
                // the real address, so the frame still reaches the host.
                if (c.spoof_host_mac) hm[5] ^= 0x5A;
                memcpy(&p[6], hm.data(), 6);
                put32(&p[12], c.transfer_id);
                send_to_host(c, 1, p);
                c.next_hello = now + opt_.hello_ms;
            }
            if (!c.registered) break;
            // The order towards a host is fixed: registration, then an acknowledged control
            // message, then events. Each break holds back the later stages.
            if (!c.ctrl_done) {
                if (now >= c.ctrl_next) {
                    Bytes p(14);
                    put32(&p[0], EPON_MSG_CONTROL);
                    put32(&p[4], 0);
                    memcpy(&p[8], c.mac.data(), 6);
                    send_to_host(c, 3, p);
                    c.ctrl_next = now + opt_.evt_retx_ms;
                }
                break;
            }
            // One event is under way at a time. The front one is sent again every evt_retx_ms with
            // the same sequence number until on_message() removes it.
            if (!c.evq.empty() && (!c.evt_sent || now >= c.evt_next)) {
                send_event_now(c, c.evt_seq, c.evq.front().first, c.evq.front().second);
                c.evt_sent = true;
                c.evt_next = now + opt_.evt_retx_ms;
            }
            break;
        }
        default: break;
        }
    }
    // The ONUs' timers count whole milliseconds: one look at them a millisecond is enough,
    // however many frames pass meanwhile.
    if (now != onus_seen_ms_) {
        onus_seen_ms_ = now;
        onu_timers(now);
    }
    for (size_t i = 0; i < later_.size();) {
        if (later_[i].due <= now) {
            Later l = std::move(later_[i]);
            // Moved out before the erase, and i is not advanced because the next entry slides into
            // this position.
            later_.erase(later_.begin() + long(i));
            if (!l.upstream) {
                send_raw_frame(l.port, l.frame);
                continue;
            }
            // An ONU's delayed answer leaves only while the ONU is still there.
            Chip &c = chips_[l.chip];
            // PON and LLID are read back from the places onu_upstream() wrote them: payload bytes
            // 2 and 4, so frame bytes 30 and 32. The carried frame begins at 28 + 9 = 37.
            Onu *o = l.frame.size() >= 37 ? find_onu(c, be16(&l.frame[30]), be16(&l.frame[32]))
                                          : nullptr;
            if (!o || !o->registered) continue;
            o->note(now - t0_, false, 0, oam_summary(&l.frame[37], l.frame.size() - 37));
            pon_capture(&l.frame[37], l.frame.size() - 37);
            send_raw_frame(l.port, l.frame);
        } else {
            i++;
        }
    }
}

// Drives restart, return and keepalive of the ONUs. The branches exclude each other, so an ONU
// does at most one of them per call.
void Board::onu_timers(uint64_t now) {
    for (auto &c : chips_) {
        // A rebooted chip knows no ONU: they register again once it runs.
        if (c.onu_boot != c.boots) {
            // Marks the restart as handled. ONUs that were up, or had a return planned, get a
            // fresh return time; one with no time set stays away. No departure events are queued,
            // since the chip that would report them has itself restarted.
            c.onu_boot = c.boots;
            for (auto &o : c.onus)
                if (o.registered || o.rereg_at) {
                    o.registered = false;
                    o.rereg_at = now + opt_.rereg_ms;
                }
        }
        for (auto &o : c.onus) {
            // Timers are not lost while the chip is down: whatever is overdue happens at the first
            // look after it runs.
            if (c.state != ChipState::Running) break;
            if (o.registered && o.reboot_at && now >= o.reboot_at) {
                // Down now to restart into the activated image, back with its new software.
                if (!o.file.empty()) o.id.sw = o.file.substr(0, 16);
                o.seed();
                deregister_onu(c, o, 4, now + opt_.rereg_ms);
            } else if (!o.registered && o.rereg_at && now >= o.rereg_at && !c.fiber_cut[o.pon]) {
                register_onu(c, o);
            } else if (o.registered && o.id.keepalive_ms && now >= o.next_keepalive) {
                onu_upstream(c, o, o.keepalive(), 0, now);
                // Counted from now rather than from the missed time, so a stall is not followed by
                // a burst of keepalives.
                o.next_keepalive = now + o.id.keepalive_ms;
            }
        }
    }
}

// ---- sending --------------------------------------------------------------------------------

namespace {

// Where the OAMPDU that the record's frame carries starts (a request sending one to an ONU, or
// a packet holding one); 0 where it carries none.
size_t oam_offset(const FrameRecord &r) {
    // In a request the key starts at byte 64, and opcode 19 has a 12-byte key, so its OAMPDU
    // starts at 76. In a packet it follows the 28-byte frame header and a 9-byte packet header, at
    // 37.
    const Bytes &f = r.frame;
    if (r.type == 3 && r.msg == EPON_MSG_REQ && r.opcode == 19 && f.size() >= 64 &&
        be32(&f[56]) == 12)
        return 64 + 12 <= f.size() ? 64 + 12 : 0;
    if (r.type == 5 && f.size() > 37 && is_oampdu(&f[37], f.size() - 37)) return 37;
    return 0;
}

// The record's summary: only when a log line or a query needs it, since formatting every frame
// would be most of the board's own time on a request.
void describe(FrameRecord &r) {
    // Works on any logged frame, also ones too short or malformed, so each group of fields is read
    // only after a size test that covers it.
    const Bytes &f = r.frame;
    char s[160];
    s[0] = 0;
    if (f.size() >= 28) {
        if (r.type == 3 && f.size() >= 32) {
            if ((r.msg == EPON_MSG_REQ || r.msg == EPON_MSG_RSP) && f.size() >= 64) {
                snprintf(s, sizeof(s), "%s id %u dev %u opcode %u result %u rlen %u vlen %u",
                         r.msg == EPON_MSG_REQ ? "request" : "response", r.seq, be32(&f[36]),
                         r.opcode, be32(&f[48]), be32(&f[56]), be32(&f[60]));
            } else if (r.msg == EPON_MSG_EVT && f.size() >= 48) {
                snprintf(s, sizeof(s), "event seq %d dev %u id %u len %u", int(r.seq), be32(&f[36]),
                         r.opcode, be32(&f[44]));
            } else if (r.msg == EPON_MSG_EVT_ACK) {
                snprintf(s, sizeof(s), "event ack %d", int(r.seq));
            } else if (r.msg == EPON_MSG_CONTROL) {
                snprintf(s, sizeof(s), "control seq %u", r.seq);
            } else {
                snprintf(s, sizeof(s), "message 0x%08x", r.msg);
            }
        } else if (r.type == 2 && f.size() >= 30) {
            snprintf(s, sizeof(s), "l2ftp opcode %u block %u len %zu", r.opcode, r.seq, f.size());
        } else if (r.type == 1) {
            snprintf(s, sizeof(s), "hello len %zu", f.size());
        } else if (r.type == 5 && f.size() >= 36) {
            snprintf(s, sizeof(s), "packet port %u llid %u len %u", be16(&f[30]), be16(&f[32]),
                     be16(&f[34]));
        } else {
            snprintf(s, sizeof(s), "type %u len %zu", r.type, f.size());
        }
    } else {
        snprintf(s, sizeof(s), "short frame len %zu", f.size());
    }
    r.summary = s;
    // Classifier rule writes carry their decoded rule.
    if (r.type == 3 && r.msg == EPON_MSG_REQ && (r.opcode == 180 || r.opcode == 182) &&
        f.size() >= 64) {
        uint32_t rlen = be32(&f[56]), vlen = be32(&f[60]);
        // The sum is made in 64 bits: a frame may claim a key length near 2^32, which would wrap
        // in 32 bits and pass the test.
        if (vlen >= 260 && 64 + uint64_t(rlen) + vlen <= f.size()) {
            std::string t = classifier_rule_text(&f[64 + rlen], vlen);
            r.summary += " rule " + (t.empty() ? std::string("no key") : t);
        }
    }
    if (size_t at = oam_offset(r)) {
        std::string oam = oam_summary(&f[at], f.size() - at);
        if (!oam.empty()) r.summary += " oam " + oam;
    }
}

} // namespace

void Board::describe_pending() const {
    // The last undescribed_ records of the log have no summary yet: with 100 records and a count
    // of 5, those at 95 to 99 are filled in. The count is cut to the log's size first, because a
    // full log may have dropped some of them. The caller holds mu_.
    undescribed_ = std::min(undescribed_, log_.size());
    for (size_t i = log_.size() - undescribed_; i < log_.size(); i++) describe(log_[i]);
    undescribed_ = 0;
}

void Board::record(bool to_host, uint16_t port, const uint8_t *data, size_t n) {
    FrameRecord r;
    // A full log makes room with its oldest record, whose frame's storage the new one takes:
    // a board at work does not allocate for its log.
    if (log_.size() >= opt_.log_cap && !log_.empty()) {
        // With a cap of 0 the log still keeps the newest record, since nothing is removed while it
        // is empty.
        r.frame = std::move(log_.front().frame);
        log_.pop_front();
    }
    r.frame.assign(data, data + n);
    r.t_ms = now_ms();
    r.to_host = to_host;
    r.port = port;
    const Bytes &f = r.frame;
    if (f.size() >= 28) {
        // Type, message and sequence are picked out at once because they are cheap and callers
        // filter by them; the text is left for later unless a log file needs it. Fields a short
        // frame does not reach stay at their defaults.
        r.type = be16(&f[26]);
        if (r.type == 3 && f.size() >= 32) {
            r.msg = be32(&f[28]);
            if (f.size() >= 36) r.seq = be32(&f[32]);
            if ((r.msg == EPON_MSG_REQ || r.msg == EPON_MSG_RSP) && f.size() >= 64)
                r.opcode = be32(&f[52]);
            else if (r.msg == EPON_MSG_EVT && f.size() >= 48)
                r.opcode = be32(&f[40]);
        } else if (r.type == 2 && f.size() >= 30) {
            r.opcode = be16(&f[28]);
            r.seq = f.size() >= 40 ? be16(&f[38]) : 0;
        }
    }
    if (log_file_) {
        // With a log file the summary is made here, so undescribed_ does not grow.
        describe(r);
        fprintf(log_file_, "%llu %s port %u %s\n", (unsigned long long)(r.t_ms - t0_),
                to_host ? "board>host" : "host>board", port, r.summary.c_str());
        written();
    } else {
        undescribed_++;
    }
    if (pcap_) {
        // Capture records carry the time of day, as pcap readers expect, unlike the board's
        // timers, which use now_ms().
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        // Seconds, microseconds, then the stored and the original length, which are equal because
        // frames are not shortened.
        uint32_t h[4] = {uint32_t(us / 1000000), uint32_t(us % 1000000), uint32_t(f.size()),
                         uint32_t(f.size())};
        fwrite(h, 1, sizeof(h), pcap_);
        if (size_t oam_at = oam_offset(r)) {
            // An ONU's password never reaches a capture.
            scratch_.assign(f.begin(), f.end());
            // Masking works on a copy in scratch_, because the record must keep the frame as it
            // was on the link. pon_capture() uses the same buffer, which is why both need mu_.
            mask_secrets(&scratch_[oam_at], scratch_.size() - oam_at);
            fwrite(scratch_.data(), 1, scratch_.size(), pcap_);
        } else {
            fwrite(f.data(), 1, f.size(), pcap_);
        }
        written();
    }
    log_.push_back(std::move(r));
    // Waiters need mu_ to look, so they see the new record only after the caller lets go of it.
    cv_.notify_all();
}

// Common way out for every frame but those of inject_raw(). The link address is taken from the
// frame's first 12 bytes; a shorter frame goes out with zero addresses.
void Board::send_raw_frame(uint16_t port, const Bytes &f) {
    board_mgmt_addr a{};
    if (f.size() >= 12) {
        memcpy(a.dst, f.data(), 6);
        memcpy(a.src, f.data() + 6, 6);
    }
    a.port = port;
    // Logged before the send, so the log has the frame whatever the send returns.
    record(true, port, f.data(), f.size());
    board_emul_send_via(tx_fd_, fd_, &a, f.data(), f.size());
    // The host's answer (an event's acknowledgement, the next request) is watched for too.
    if (opt_.watch_us) exchanged_us_.store(lyr_now_us(), std::memory_order_relaxed);
}

// g++ 12 at -O3 sees bounds [0, 0] in a vector sized at run time here (a known false alarm).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
// Writes the frame header into f and returns where the payload starts, already zeroed and
// payload_len long. The pointer holds only until f is resized. Storage that f already has is used
// again, which is why on_request() builds its answers in place.
uint8_t *Board::frame_to_host_in(Bytes &f, const Chip &c, uint16_t type, size_t payload_len) const {
    f.assign(epon_wire::kPayload + payload_len, 0);
    epon_wire::put_header(f.data(), host_mac_.data(), c.mac.data(), type);
    return f.data() + epon_wire::kPayload;
}

Bytes Board::frame_to_host(const Chip &c, uint16_t type, const Bytes &payload) const {
    Bytes f;
    uint8_t *p = frame_to_host_in(f, c, type, payload.size());
    std::copy(payload.begin(), payload.end(), p);
    return f;
}
#pragma GCC diagnostic pop

// Port 0 stands for the chip's own management port.
void Board::send_to_host(const Chip &c, uint16_t type, const Bytes &payload, uint16_t port) {
    send_raw_frame(port ? port : c.port, frame_to_host(c, type, payload));
}

// Event message: a 20-byte head (message type, sequence, device id, event id, payload length) and
// the payload. sends counts transmissions, so a repeated event is counted each time.
void Board::send_event_now(Chip &c, uint32_t seq, uint32_t id, const Bytes &payload) {
    Bytes p(20 + payload.size());
    put32(&p[0], EPON_MSG_EVT);
    put32(&p[4], seq);
    put32(&p[8], c.device_id);
    put32(&p[12], id);
    put32(&p[16], uint32_t(payload.size()));
    std::copy(payload.begin(), payload.end(), p.begin() + 20);
    c.sends[id]++;
    send_to_host(c, 3, p);
}

// A sequenced event waits in evq until the host is registered and has acknowledged the control
// message, then goes out from tick() with retries. An unsequenced one leaves at once under
// sequence 0xFFFFFFFF, whatever the state of the chip, and is never repeated.
void Board::queue_event(Chip &c, uint32_t id, const Bytes &payload, bool sequenced) {
    if (sequenced)
        c.evq.emplace_back(id, payload);
    else
        send_event_now(c, 0xFFFFFFFF, id, payload);
}

// ---- receiving ------------------------------------------------------------------------------

void Board::on_datagram(uint16_t port, const uint8_t *f, size_t n) {
    // Recorded before any filter, so the log also shows frames that no chip takes.
    record(false, port, f, n);
    Chip *c = port == BOARD_MGMT_PORT_CHIP0   ? &chips_[0]
              : port == BOARD_MGMT_PORT_CHIP1 ? &chips_[1]
                                              : nullptr;
    if (!c || n < 28 || c->state == ChipState::Off)
        return; // mirror frames and strangers' ports end here
    // With MACs the host does not route by, frames reach both chips: keep only our own.
    if (!mac_eq(f, c->mac) && !mac_eq(f, kAllOlt)) return;
    uint64_t now = now_ms();
    switch (be16(f + 26)) {
    case 1: on_hello(*c, f, n, now); break;
    case 2: on_l2ftp(*c, f, n, now); break;
    case 3: on_message(*c, f, n, now); break;
    case 5: on_packet(*c, f, n); break;
    default: break;
    }
}

void Board::on_hello(Chip &c, const uint8_t *f, size_t n, uint64_t now) {
    if (c.state != ChipState::Running || n < 38) return;
    uint32_t cnt = be16(f + 36);
    // The list holds 6 bytes an entry after the 38-byte head, so 2 entries need 50 bytes. A frame
    // that claims more than it carries is ignored as a whole.
    if (38 + 6 * size_t(cnt) > n) return;
    // Both values are raised to at least 1, or a host sending 0 would be dropped almost at once.
    // With a count of 3 and an interval of 1000, tick() gives the host up after more than 3000 ms
    // of silence.
    c.host_interval_ms = std::max<uint32_t>(be32(f + 28), 1);
    c.host_count = std::max<uint32_t>(be32(f + 32), 1);
    c.last_host_hello = now;
    bool listed = false;
    for (uint32_t i = 0; i < cnt; i++)
        if (be32(f + 38 + 6 * i) == c.device_id) listed = true;
    c.listed = listed;
    // Only the change to registered starts the session afresh; doing it on each hello would
    // restart the control message and the sequence again and again. Events queued earlier are kept
    // and go out after the control message.
    if (listed && !c.registered) {
        c.registered = true;
        c.cache.clear(); // a new host numbers its requests afresh
        // A fresh host record expects a control message and sequence 0.
        c.ctrl_done = false;
        c.ctrl_next = now;
        c.evt_seq = 0;
        c.evt_sent = false;
    } else if (!listed) {
        c.registered = false;
    }
}

// The loader refuses the transfer and starts over after a pause.
void Board::loader_error(Chip &c, uint32_t reason, uint64_t now) {
    // Built before do_reset(), which picks a new transfer id: the host must see the error under
    // the id of the transfer it belongs to.
    Bytes p = l2ftp_payload(c, epon_wire::kL2Error);
    put32(&p[epon_wire::kL2Reason - epon_wire::kPayload], reason);
    send_to_host(c, EPON_FRAME_L2FTP, p);
    do_reset(c, now + opt_.rrq_ms);
    c.next_rrq = now + opt_.rrq_ms;
}

// Decides what a complete download leads to. A bad image is refused with reason 1 and the loader
// starts over; a good one boots after boot_ms. last_image keeps a copy because do_reset() empties
// image.
void Board::boot_check(Chip &c, uint64_t now) {
    c.image_ok = image_good(c.image);
    if (!c.image_ok) {
        loader_error(c, 1, now);
        return;
    }
    c.last_image = c.image;
    c.state = ChipState::Booting;
    c.boot_at = now + opt_.boot_ms;
}

void Board::on_l2ftp(Chip &c, const uint8_t *f, size_t n, uint64_t now) {
    // Blocks are taken in these two states only, so a repeat of the last block that arrives during
    // the boot changes nothing.
    if (n < 42 || (c.state != ChipState::Loader && c.state != ChipState::Downloading)) return;
    uint16_t op = be16(f + 28);
    if (be16(f + 30) != uint16_t(c.device_id) || be32(f + 34) != c.transfer_id) return;
    if (op == 5) { // the host gave up: back to the loader
        do_reset(c, now);
        return;
    }
    if (op != 3) return;
    uint16_t block = be16(f + 38), len = be16(f + 40);
    // The claimed length must be within a block and within the datagram before anything is copied.
    if (len > 1024 || 42 + size_t(len) > n) return;
    // Leaving the Loader state stops the repeated image requests in tick().
    c.state = ChipState::Downloading;
    auto ack = [&](uint16_t b) {
        Bytes p = l2ftp_payload(c, epon_wire::kL2Ack);
        put16(&p[epon_wire::kL2Block - epon_wire::kPayload], b);
        send_to_host(c, EPON_FRAME_L2FTP, p);
    };
    // Returns before the block is stored, so the transfer stands still here until the knob is
    // cleared.
    if (c.knobs.stop_acking) return;
    // With block 5 expected, block 5 is stored, block 4 is acknowledged again without being stored
    // (its acknowledgement may have been lost), and any other is ignored.
    if (block == c.expect_block) {
        c.image.insert(c.image.end(), f + 42, f + 42 + len);
        c.expect_block++;
    } else if (block + 1 != c.expect_block) {
        return; // neither the next block nor a repeat
    }
    if (c.knobs.drop_ack_block == block && !c.dropped_ack_once) {
        // The block is already stored, so the host's repeat is simply acknowledged. The flag holds
        // until the next reset, which makes the loss happen once per transfer.
        c.dropped_ack_once = true;
        return;
    }
    if (c.knobs.wrong_ack_block == block && !c.wrong_ack_once) {
        c.wrong_ack_once = true;
        ack(uint16_t(block + 7));
        return;
    }
    // Has no once flag: each new transfer fails at the same block until the knob is changed.
    if (c.knobs.error_after_block == block) {
        loader_error(c, 3, now);
        return;
    }
    ack(block);
    if (c.knobs.duplicate_acks) ack(block);
    // A block shorter than 1024 bytes ends the image. An image of 2048 bytes therefore needs
    // blocks 1 and 2 in full and an empty block 3. When a knob swallows the last acknowledgement,
    // the check waits for the host's repeat.
    if (len < 1024 && block + 1 == c.expect_block) boot_check(c, now);
}

void Board::on_message(Chip &c, const uint8_t *f, size_t n, uint64_t now) {
    if (n < 36 || c.state != ChipState::Running) return;
    uint32_t msg = be32(f + 28);
    if (msg == EPON_MSG_EVT_ACK) {
        uint32_t seq = be32(f + 32);
        // Noted before anything is decided, so acks also holds the acknowledgements that are
        // ignored or match nothing.
        c.acks.push_back(seq);
        if (c.ignore_acks > 0) {
            c.ignore_acks--;
            return;
        }
        // 0xFFFFFFFF acknowledges the control message here; until it arrives tick() holds back the
        // queued events.
        if (!c.ctrl_done && seq == 0xFFFFFFFF && c.registered) {
            c.ctrl_done = true;
            return;
        }
        // Only the number of the event under way counts. The sequence alternates between 0 and 1,
        // so a second acknowledgement of event 0 cannot remove the event then waiting as 1.
        if (c.evt_sent && seq == c.evt_seq && !c.evq.empty()) {
            c.evq.pop_front();
            c.evt_sent = false;
            c.evt_seq ^= 1;
        }
    } else if (msg == EPON_MSG_REQ) {
        on_request(c, f, n, now);
    }
}

// ---- request server -------------------------------------------------------------------------

Bytes Board::answer_request(Chip &c, const uint8_t *f, size_t n, uint32_t opcode, uint32_t rlen,
                            uint32_t vlen, int &result) {
    // on_request() has checked that key and value lie inside the frame, so the pointers are good
    // for rlen and vlen bytes.
    const uint8_t *key = f + 64, *val = key + rlen;
    result = 0;
    // Key word i, or 0 when the key is too short for it: with an rlen of 8, words 0 and 1 are read
    // and word 2 is 0.
    auto kw = [&](uint32_t i) { return rlen >= 4 * (i + 1) ? be32(key + 4 * i) : 0u; };
    switch (opcode) {
    case 13: { // MPCP configuration: the PON MAC and the maximum LLID count
        uint32_t pon = kw(0);
        Bytes v(32);
        uint32_t slot, words;
        // The lookup name is formed as in the general path at the end, so a value written through
        // that path is found here.
        store_slot(13, rlen, &slot, &words);
        auto it = c.store.find({slot, Bytes(key, key + std::min<uint32_t>(rlen, 4 * words))});
        if (it != c.store.end()) v = it->second;
        // Last and first LLID of the port: 64 LLIDs, 0-63.
        v[16] = 63;
        v[17] = 0;
        Mac m = c.mac;
        m[4] = uint8_t(c.index);
        m[5] = uint8_t(0x10 + pon);
        memcpy(&v[18], m.data(), 6);
        return v;
    }
    case 252: { // I2C read of the optical module: a 255-byte module image
        // The wanted length comes from the request, so it is limited before it sizes the buffer.
        uint32_t len = std::min<uint32_t>(kw(3), 1486);
        Bytes v(len);
        // Nothing answers on the bus of an empty cage: the read gives all ones.
        bool absent = kw(0) < c.transceivers.size() && c.transceivers[kw(0)].absent;
        // Byte 0 is 0x03, bytes 1 to 254 follow a pattern that differs by key word 0 (byte 2 for
        // word 1 is 2 * 7 + 1 = 15), and the rest is 0.
        for (uint32_t i = 0; i < len; i++)
            v[i] = absent ? 0xFF : i < 255 ? uint8_t(i == 0 ? 0x03 : (i * 7 + kw(0)) & 0xFF) : 0;
        return v;
    }
    case 194: { // the module's diagnostics, when readings were set for it
        // Without readings the request falls through to the general store below.
        if (kw(0) >= c.transceivers.size() || !c.transceivers[kw(0)].readings_set) break;
        const PonTransceiver &t = c.transceivers[kw(0)];
        // Network order on the link: the readings as 16-bit words, the coefficients as the
        // 32-bit words of their floats.
        Bytes v(56);
        const uint32_t at[5] = {0, 8, 16, 24, 34};
        for (int i = 0; i < 5; i++) put16(&v[at[i]], t.raw[i]);
        for (int i = 0; i < 5; i++) {
            uint32_t bits;
            // Copies the bits of the float unchanged; a cast would convert the number instead.
            memcpy(&bits, &t.rx_coef[size_t(i)], 4);
            put32(&v[36 + 4 * size_t(i)], bits);
        }
        return v;
    }
    case 269: c.sys_enabled = false; return {};
    case 270: c.sys_enabled = true; return {};
    // The event is only queued here, so an undelayed answer to the request leaves before it.
    case 292:
    case 294: queue_event(c, opcode == 292 ? 49 : 51, Bytes(16), true); return {};
    case 146:
        // The last byte of the value is the low byte of a number in network order. The break lets
        // the value also reach the store, where a later read finds it.
        if (vlen >= 1 && kw(0) < 4) c.whitelist_mode[kw(0)] = val[vlen - 1];
        break;
    case 149: // black list add and delete: key PON, value the MAC address
    case 150:
        if (vlen >= 6 && kw(0) < 4) {
            Mac m;
            memcpy(m.data(), val, 6);
            if (opcode == 149)
                c.blacklist[kw(0)].insert(m);
            else
                c.blacklist[kw(0)].erase(m);
            // Counts the write requests, including those that add an address already present or
            // delete an absent one.
            c.blacklist_writes++;
        }
        return {};
    case 19: // OAM send: the frame goes to the ONU on (PON, LLID)
        // Key word 2 gives the frame's length, 0 meaning the whole value, and never more than the
        // value holds: a value of 60 with a length of 46 delivers 46 bytes.
        deliver(c, uint16_t(kw(0)), uint16_t(kw(1)), val,
                std::min<uint32_t>(vlen, kw(2) ? kw(2) : vlen), now_ms());
        return {};
    case 15: // LLID deregistration: an ONU still attached registers again later
        if (Onu *o = find_onu(c, uint16_t(kw(0)), uint16_t(kw(1))))
            deregister_onu(c, *o, 4, now_ms() + opt_.rereg_ms);
        return {};
    case 14: // MAC deregistration (key PON, flag; value the MAC)
        if (vlen >= 6)
            for (auto &o : c.onus)
                if (o.pon == kw(0) && memcmp(o.mac.data(), val, 6) == 0) {
                    deregister_onu(c, o, 4, now_ms() + opt_.rereg_ms);
                    break;
                }
        return {};
    default: break;
    }
    // General case, a plain attribute store. The slot and the leading key words name the entry; a
    // request with a value writes it and one without reads it.
    uint32_t gop, words;
    store_slot(opcode, rlen, &gop, &words);
    Bytes name(key, key + std::min<uint32_t>(rlen, 4 * words));
    if (vlen > 0) {
        c.store[{gop, name}] = Bytes(val, val + vlen);
        return {};
    }
    int len = get_value_len(opcode, key, rlen);
    if (len <= 0) return {};
    auto it = c.store.find({gop, name});
    // The answer has the length the opcode calls for, whatever was stored: 4 stored bytes read as
    // 8 give those 4 and then 4 zeros, and a longer value is cut.
    Bytes v(static_cast<size_t>(len));
    if (it != c.store.end())
        std::copy_n(it->second.begin(), std::min(v.size(), it->second.size()), v.begin());
    (void)n;
    return v;
}

void Board::on_request(Chip &c, const uint8_t *f, size_t n, uint64_t now) {
    if (n < 64) return;
    uint32_t id = be32(f + 32), dev = be32(f + 36), opcode = be32(f + 52);
    uint32_t rlen = be32(f + 56), vlen = be32(f + 60);
    // Summed in 64 bits, since two large 32-bit lengths could wrap to a small total. This check is
    // what answer_request() relies on for its pointers.
    if (dev != c.device_id || uint64_t(rlen) + vlen + 64 > n) return;
    // Counts requests as they arrive, including repeats and those a policy then drops.
    c.requests[opcode]++;
    auto pit = c.policy.find(opcode);
    // A policy for the opcode itself wins over the one for any opcode.
    if (pit == c.policy.end()) pit = c.policy.find(kAnyOpcode);
    AnswerPolicy pol = pit != c.policy.end() ? pit->second : AnswerPolicy();
    if (pit != c.policy.end() && pit->second.drop != 0) {
        // A positive count runs down and a negative one drops for ever. With drop 2, two requests
        // stay unanswered and are not carried out, and the third is answered.
        if (pit->second.drop > 0) pit->second.drop--;
        return;
    }
    bool reset_after = false;
    const std::vector<Bytes> *answers = c.cache.find(id); // a repeat: the set is not run again
    if (!answers) {
        int result;
        Bytes v = answer_request(c, f, n, opcode, rlen, vlen, result);
        // Applied after the request was carried out, so a write takes effect even when the host is
        // told it failed.
        if (pol.result >= 0) result = pol.result;
        if (result != 0 && result != 3) v.clear();
        if (pol.truncate >= 0 && size_t(pol.truncate) < v.size())
            v.resize(size_t(pol.truncate)); // header keeps the full length
        // Built where it is kept, and sent from there.
        std::vector<Bytes> *kept = c.cache.claim(id);
        if (!kept) return; // answering it made the same id known: nothing left to answer
        // Sized before the first element is referenced, because a resize may move the elements.
        kept->resize(size_t(1 + std::max(pol.duplicate, 0)));
        Bytes &a = (*kept)[0];
        uint8_t *p = frame_to_host_in(a, c, EPON_FRAME_MSG, 36 + v.size());
        put32(p, EPON_MSG_RSP);
        put32(p + 4, pol.wrong_request_id ? id + 100000 : id);
        put32(p + 8, pol.wrong_device ? dev + 0x100 : dev);
        // Bytes 40 to 47 of the request go back to the host unchanged.
        memcpy(p + 12, f + 40, 8);
        put32(p + 20, uint32_t(result));
        put32(p + 24, opcode);
        put32(p + 28, rlen);
        // A truncated answer still states its full length, so the host can notice that bytes are
        // missing.
        put32(p + 32, pol.truncate >= 0 ? uint32_t(get_value_len(opcode, f + 64, rlen))
                                        : uint32_t(v.size()));
        if (!v.empty()) memcpy(p + 36, v.data(), v.size());
        for (size_t i = 1; i < kept->size(); i++) (*kept)[i] = a;
        answers = kept;
        reset_after = opcode == 225;
    }
    uint16_t port = pol.other_port ? chips_[c.index ^ 1].port : c.port;
    // Runs for repeats too: delay and port follow the present policy, while the bytes are those of
    // the first answer.
    for (const Bytes &a : *answers) {
        if (pol.delay_ms)
            later_.push_back({now + pol.delay_ms, port, a});
        else
            send_raw_frame(port, a);
    }
    // Must come after the loop, because the reset clears the cache that answers points into.
    if (reset_after) do_reset(c, now + 10);
}

// ---- ONU endpoints --------------------------------------------------------------------------

Onu *Board::find_onu(Chip &c, uint16_t pon, uint16_t llid) {
    return const_cast<Onu *>(find_onu(static_cast<const Chip &>(c), pon, llid));
}

// Looks the ONU up through onu_at, which holds its position in onus, or a negative number for
// none. The table is valid only if index_onus() ran after the last change to onus.
const Onu *Board::find_onu(const Chip &c, uint16_t pon, uint16_t llid) const {
    int slot = Chip::onu_slot(pon, llid);
    int i = slot < 0 ? -1 : c.onu_at[size_t(slot)];
    return i < 0 ? nullptr : &c.onus[size_t(i)];
}

// Writes a frame on the fibre side to its own capture, OAMPDUs only. A 46-byte frame is stored as
// 60 bytes with zeros behind it.
void Board::pon_capture(const uint8_t *d, size_t n) {
    if (!pon_pcap_ || !is_oampdu(d, n)) return;
    // On the fibre the MAC pads short frames to 60 bytes.
    Bytes &f = scratch_;
    f.assign(d, d + n);
    if (f.size() < 60) f.resize(60, 0);
    mask_secrets(f.data(), f.size());
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    uint32_t h[4] = {uint32_t(us / 1000000), uint32_t(us % 1000000), uint32_t(f.size()),
                     uint32_t(f.size())};
    fwrite(h, 1, sizeof(h), pon_pcap_);
    fwrite(f.data(), 1, f.size(), pon_pcap_);
    written();
}

// Remembers the time of the first write since the last flush, so the age run() tests is that of
// the oldest waiting data.
void Board::written() {
    if (!unflushed_since_) unflushed_since_ = now_ms();
}

void Board::flush_files() {
    if (!unflushed_since_) return;
    for (FILE *f : {log_file_, pcap_, pon_pcap_})
        if (f) fflush(f);
    unflushed_since_ = 0;
}

// Lets a caller on another thread read the files up to date without waiting for run() to flush
// them.
void Board::flush_observation() {
    std::lock_guard<std::mutex> g(mu_);
    flush_files();
}

void Board::on_packet(Chip &c, const uint8_t *f, size_t n) {
    if (n < 37) return;
    uint16_t pon = be16(f + 30), llid = be16(f + 32), len = be16(f + 34);
    // The length field decides how much is passed on; bytes behind it are ignored.
    if (37 + size_t(len) > n) return;
    deliver(c, pon, llid, f + 37, len, now_ms());
}

// A frame from the OLT on (PON, LLID), or on every ONU of the PON for LLID 0xFFFF.
void Board::deliver(Chip &c, uint16_t pon, uint16_t llid, const uint8_t *d, size_t n,
                    uint64_t now) {
    // A cut fibre loses the frame before the capture and before any ONU sees it.
    if (pon < c.fiber_cut.size() && c.fiber_cut[pon]) return;
    pon_capture(d, n);
    auto to = [&](Onu &o) {
        // Kept even for an ONU that is not registered, up to the latest 256 frames; only the reply
        // needs registration.
        o.received.emplace_back(d, d + n);
        if (o.received.size() > 256) o.received.pop_front();
        if (!o.registered) return;
        OnuAction act;
        auto outs = o.respond(d, n, now - t0_, opt_.repeat_ms, act);
        // Answers go out before the action below is carried out, so an undelayed one still leaves
        // an ONU that is about to drop off. A delayed one is discarded by tick() if the ONU is
        // gone by then.
        for (auto &out : outs) onu_upstream(c, o, out.frame, out.delay_ms, now);
        switch (act) {
        case OnuAction::Lose: deregister_onu(c, o, 4, now + opt_.rereg_ms); break;
        case OnuAction::Reset: deregister_onu(c, o, 4, now + opt_.rereg_ms); break;
        case OnuAction::Reboot:
            // The answer leaves before the ONU goes down to restart, as a real one's does.
            o.reboot_at = now + opt_.reboot_ms;
            break;
        default: break;
        }
    };
    if (llid != 0xFFFF) {
        if (Onu *o = find_onu(c, pon, llid)) to(*o);
        return;
    }
    for (auto &o : c.onus)
        if (o.pon == pon) to(o);
}

// Wraps the ONU's frame in the 9-byte packet header and sends it now or later. The delayed form is
// marked as upstream and carries the chip index, so that tick() can check the ONU again and do the
// noting and capturing at the real time of sending.
void Board::onu_upstream(Chip &c, Onu &o, const Bytes &frame, uint32_t delay_ms, uint64_t now) {
    Bytes p(9 + frame.size());
    put16(&p[2], o.pon);
    put16(&p[4], o.llid);
    put16(&p[6], uint16_t(frame.size()));
    p[8] = 7;
    std::copy(frame.begin(), frame.end(), p.begin() + 9);
    Bytes f = frame_to_host(c, EPON_FRAME_PKT, p);
    if (delay_ms) {
        later_.push_back({now + delay_ms, c.port, std::move(f), true, c.index});
        return;
    }
    o.note(now - t0_, false, 0, oam_summary(frame.data(), frame.size()));
    pon_capture(frame.data(), frame.size());
    send_raw_frame(c.port, f);
}

// Brings the ONU up and reports it with events 6 and 7, in that order. Both are sequenced, so the
// host gets them one after the other. Clearing the two times keeps an old plan from acting on the
// new registration.
void Board::register_onu(Chip &c, Onu &o) {
    o.registered = true;
    o.rereg_at = 0;
    o.reboot_at = 0;
    o.version = 0;
    o.seen.clear();
    o.next_keepalive = now_ms() + o.id.keepalive_ms;
    Bytes r(24);
    put16(&r[0], o.pon);
    memcpy(&r[2], o.mac.data(), 6);
    put16(&r[8], o.llid);
    put16(&r[10], o.id.rtt);
    put32(&r[16], 1);
    queue_event(c, 6, r, true);
    Bytes e(48);
    put16(&e[0], o.pon);
    memcpy(&e[2], o.mac.data(), 6);
    put16(&e[8], o.llid);
    put32(&e[12], 1);
    // The ONU's Local Information as the chip holds it: the Remote Information TLV of the
    // OLT's side of the link (type 2), which the host's Information OAMPDUs carry after their
    // own Local one.
    Bytes info = onu_local_info();
    info[0] = 0x02;
    // The event leaves 16 bytes from offset 32 on, which is the most the TLV may take.
    std::copy(info.begin(), info.end(), e.begin() + 32);
    queue_event(c, 7, e, true);
}

// Takes the ONU down and reports it in the reverse order, event 7 and then 6. A rereg_at of 0
// means it does not return by itself, and 1 means as soon as chip and fibre allow.
void Board::deregister_onu(Chip &c, Onu &o, uint32_t reason, uint64_t rereg_at) {
    o.rereg_at = rereg_at;
    o.reboot_at = 0;
    // The new return time above is already set, so for an ONU that is down the call only changes
    // when it comes back, with no second report.
    if (!o.registered) return;
    o.registered = false;
    Bytes e(48);
    put16(&e[0], o.pon);
    memcpy(&e[2], o.mac.data(), 6);
    put16(&e[8], o.llid);
    queue_event(c, 7, e, true);
    Bytes r(24);
    put16(&r[0], o.pon);
    memcpy(&r[2], o.mac.data(), 6);
    put16(&r[8], o.llid);
    put32(&r[16], 0);
    put32(&r[20], reason);
    queue_event(c, 6, r, true);
}

int Board::attach_onu(int chip, uint16_t pon, uint16_t llid, const Mac &mac, uint16_t rtt) {
    OnuIdentity id;
    id.mac = mac;
    id.rtt = rtt;
    return attach_described(chip, pon, llid, id);
}

// Adds an ONU and returns 0, or -1 when the place is taken or a limit is reached. The PON number
// is tested before it is used as an index further down.
int Board::attach_described(int chip, uint16_t pon, uint16_t llid, const OnuIdentity &id) {
    std::lock_guard<std::mutex> g(mu_);
    Chip &c = chips_[chip];
    size_t total = chips_[0].onus.size() + chips_[1].onus.size(), on_pon = 0;
    for (auto &o : c.onus) on_pon += o.pon == pon;
    if (pon > 3 || llid >= kOnusPerPon || find_onu(c, pon, llid) || on_pon >= kOnusPerPon ||
        total >= kOnusTotal)
        return -1;
    c.onus.emplace_back();
    Onu &o = c.onus.back();
    o.pon = pon;
    o.llid = llid;
    // Indexed once PON and LLID are set, since lookups go by these two.
    c.index_onus();
    o.mac = id.mac;
    o.id = id;
    o.seed();
    o.registered = false;
    if (c.fiber_cut[pon] || c.state != ChipState::Running)
        o.rereg_at = 1; // registers once the chip runs and the fibre is whole
    else
        register_onu(c, o);
    return 0;
}

void Board::detach_onu(int chip, uint16_t pon, uint16_t llid) {
    std::lock_guard<std::mutex> g(mu_);
    detach_locked(chips_[chip], pon, llid);
}

void Board::detach_locked(Chip &c, uint16_t pon, uint16_t llid) {
    auto it = std::find_if(c.onus.begin(), c.onus.end(),
                           [&](const Onu &o) { return o.pon == pon && o.llid == llid; });
    if (it == c.onus.end()) return;
    // The events are built from the ONU's record, so they are queued before it is erased; the
    // erase shifts positions, hence the new index after it.
    deregister_onu(c, *it, 4, 0);
    c.onus.erase(it);
    c.index_onus();
}

void Board::dying_gasp(int chip, uint16_t pon, uint16_t llid) {
    onu_alert(chip, pon, llid, 1);
}

// Queues event 8 without checking that such an ONU exists, so an alert can also be raised for one
// the board does not have.
void Board::onu_alert(int chip, uint16_t pon, uint16_t llid, uint16_t type) {
    std::lock_guard<std::mutex> g(mu_);
    Bytes a(20);
    put16(&a[0], pon);
    put16(&a[8], llid);
    put16(&a[10], type);
    queue_event(chips_[chip], 8, a, true);
}

void Board::laser_always_on(int chip, uint16_t pon, uint16_t llid) {
    std::lock_guard<std::mutex> g(mu_);
    Bytes a(4);
    put16(&a[0], pon);
    put16(&a[2], llid);
    queue_event(chips_[chip], 10, a, true);
}

void Board::overlap(int chip, uint16_t pon, uint16_t llid) {
    std::lock_guard<std::mutex> g(mu_);
    Bytes a(4);
    put16(&a[0], pon);
    put16(&a[2], llid);
    queue_event(chips_[chip], 11, a, true);
}

// Takes effect for the next request that is carried out; a PON number out of range is ignored.
void Board::set_transceiver(int chip, uint16_t pon, const PonTransceiver &t) {
    std::lock_guard<std::mutex> g(mu_);
    if (pon < chips_[chip].transceivers.size()) chips_[chip].transceivers[pon] = t;
}

void Board::fiber_cut(int chip, uint16_t pon, bool cut) {
    std::lock_guard<std::mutex> g(mu_);
    Chip &c = chips_[chip];
    // A call that changes nothing returns here, so a second cut does not raise the event again.
    if (pon >= c.fiber_cut.size() || c.fiber_cut[pon] == cut) return;
    c.fiber_cut[pon] = cut;
    if (cut) {
        Bytes a(4);
        put16(&a[0], pon);
        a[2] = 1;
        queue_event(c, 13, a, true);
    }
    // On a cut the ONUs go down with a return time of 1, long past, but onu_timers() keeps them
    // down while the fibre is cut. The repair replaces it with a time rereg_ms ahead.
    for (auto &o : c.onus) {
        if (o.pon != pon) continue;
        if (cut)
            deregister_onu(c, o, 4, 1);
        else if (!o.registered)
            o.rereg_at = now_ms() + opt_.rereg_ms;
    }
}

bool Board::set_onu_identity(int chip, uint16_t pon, uint16_t llid, const OnuIdentity &id) {
    std::lock_guard<std::mutex> g(mu_);
    Onu *o = find_onu(chips_[chip], pon, llid);
    if (!o) return false;
    o->id = id;
    // The MAC stays the one the ONU was attached with, because the registration events are built
    // from o.mac and the two must agree.
    o->id.mac = o->mac;
    o->seed();
    o->next_keepalive = now_ms() + id.keepalive_ms;
    return true;
}

void Board::reset_onu(int chip, uint16_t pon, uint16_t llid) {
    std::lock_guard<std::mutex> g(mu_);
    if (Onu *o = find_onu(chips_[chip], pon, llid))
        deregister_onu(chips_[chip], *o, 4, now_ms() + opt_.rereg_ms);
}

bool Board::add_onu_knob(int chip, uint16_t pon, uint16_t llid, const OnuKnob &k) {
    std::lock_guard<std::mutex> g(mu_);
    Onu *o = find_onu(chips_[chip], pon, llid);
    if (o) o->knobs.push_back(k);
    return o != nullptr;
}

bool Board::clear_onu_knobs(int chip, uint16_t pon, uint16_t llid) {
    std::lock_guard<std::mutex> g(mu_);
    Onu *o = find_onu(chips_[chip], pon, llid);
    if (o) {
        o->knobs.clear();
        o->seen.clear();
    }
    return o != nullptr;
}

// Sends an event built by the ONU itself. Returns false if the ONU is absent or not registered,
// since then nothing can leave it.
bool Board::onu_event(int chip, uint16_t pon, uint16_t llid, uint16_t object, uint32_t instance,
                      uint16_t alarm, uint8_t state, const Bytes &info, bool zero_tlv) {
    std::lock_guard<std::mutex> g(mu_);
    Chip &c = chips_[chip];
    Onu *o = find_onu(c, pon, llid);
    if (!o || !o->registered) return false;
    onu_upstream(c, *o, o->event(object, instance, alarm, state, info, zero_tlv), 0, now_ms());
    return true;
}

bool Board::onu_send(int chip, uint16_t pon, uint16_t llid, const Bytes &frame) {
    std::lock_guard<std::mutex> g(mu_);
    Chip &c = chips_[chip];
    Onu *o = find_onu(c, pon, llid);
    if (!o || !o->registered) return false;
    onu_upstream(c, *o, frame, 0, now_ms());
    return true;
}

bool Board::onu_store(int chip, uint16_t pon, uint16_t llid, const VarKey &k, const Bytes &v) {
    std::lock_guard<std::mutex> g(mu_);
    Onu *o = find_onu(chips_[chip], pon, llid);
    if (o) o->store[k] = {v};
    return o != nullptr;
}

bool Board::onu_macs(int chip, uint16_t pon, uint16_t llid, size_t n) {
    std::lock_guard<std::mutex> g(mu_);
    Onu *o = find_onu(chips_[chip], pon, llid);
    if (!o) return false;
    o->macs.clear();
    // The index runs through the last three address bytes, so the entries differ up to 2^24 of
    // them. Entry 300 ends in 00 01 2C, with 100 + 300 % 8 = 104 and the bit 1 << (300 % 4) = 1.
    for (size_t i = 0; i < n; i++)
        o->macs.push_back({{0x00, 0x10, 0x94, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)},
                           uint16_t(100 + i % 8),
                           uint8_t(1u << (i % 4))});
    return true;
}

// since_ms counts from the board's start, like board_ms(), not from the system clock. The result
// is a copy, so it can be read without the lock.
std::vector<OnuFrame> Board::onu_frames(int chip, uint16_t pon, uint16_t llid, uint64_t since_ms,
                                        bool to_onu) const {
    std::lock_guard<std::mutex> g(mu_);
    std::vector<OnuFrame> v;
    if (const Onu *o = find_onu(chips_[chip], pon, llid))
        for (auto &f : o->log)
            if (f.t_ms >= since_ms && f.to_onu == to_onu) v.push_back(f);
    return v;
}

std::vector<SetRecord> Board::onu_sets(int chip, uint16_t pon, uint16_t llid) const {
    std::lock_guard<std::mutex> g(mu_);
    const Onu *o = find_onu(chips_[chip], pon, llid);
    return o ? o->sets : std::vector<SetRecord>();
}

uint64_t Board::board_ms() const {
    return now_ms() - t0_;
}

// Processor time used by the board thread in microseconds, or 0 when it is not running or its
// clock cannot be read. A reading of 2 s and 500000 ns gives 2000500.
uint64_t Board::cpu_us() const {
    clockid_t id;
    timespec ts{};
    if (!th_.joinable() ||
        pthread_getcpuclockid(const_cast<std::thread &>(th_).native_handle(), &id) != 0 ||
        clock_gettime(id, &ts) != 0)
        return 0;
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// Builds the same packet as onu_upstream() but needs no such ONU, and leaves no trace in an ONU
// record or the fibre capture.
void Board::send_packet(int chip, uint16_t pon, uint16_t llid, const Bytes &data) {
    std::lock_guard<std::mutex> g(mu_);
    Bytes p(9 + data.size());
    put16(&p[2], pon);
    put16(&p[4], llid);
    put16(&p[6], uint16_t(data.size()));
    p[8] = 7;
    std::copy(data.begin(), data.end(), p.begin() + 9);
    send_to_host(chips_[chip], 5, p);
}

// ---- control API ----------------------------------------------------------------------------

void Board::reset(int chip) {
    std::lock_guard<std::mutex> g(mu_);
    do_reset(chips_[chip], now_ms());
}

// From here on the chip sends no timed frames and ignores what it gets, though frames to it are
// still logged. Only a reset brings it back.
void Board::power_off(int chip) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].state = ChipState::Off;
}

// A transfer_id of 0 keeps the present one. A given id lasts until the next reset draws a new one,
// while device id and MAC stay.
void Board::set_identity(int chip, uint32_t device_id, const Mac &mac, uint32_t transfer_id) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].device_id = device_id;
    chips_[chip].mac = mac;
    if (transfer_id) chips_[chip].transfer_id = transfer_id;
}

void Board::pause_hello(int chip, bool paused) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].hello_paused = paused;
}

void Board::set_flags(int chip, int flags) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].flags_override = flags;
}

void Board::spoof_host_mac(int chip, bool on) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].spoof_host_mac = on;
}

// The next n acknowledgements are recorded but have no effect, so the event they were for is sent
// again.
void Board::ignore_acks(int chip, int n) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].ignore_acks = n;
}

void Board::emit_event(int chip, uint32_t id, const Bytes &payload, bool sequenced) {
    std::lock_guard<std::mutex> g(mu_);
    queue_event(chips_[chip], id, payload, sequenced);
}

// Replaces the opcode's whole policy, including what is left of a drop count.
void Board::set_policy(int chip, uint32_t opcode, const AnswerPolicy &p) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].policy[opcode] = p;
}

void Board::clear_policies(int chip) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].policy.clear();
}

// The once flags are cleared by a reset, not here: a new drop_ack_block given after one was
// already dropped waits for the next transfer.
void Board::set_loader_knobs(int chip, const LoaderKnobs &k) {
    std::lock_guard<std::mutex> g(mu_);
    chips_[chip].knobs = k;
}

// Sends the bytes as a whole datagram with no frame built around them, so they may be malformed at
// the link level too. The record goes to the log in memory only, not to the files.
void Board::inject_raw(const Bytes &d) {
    std::lock_guard<std::mutex> g(mu_);
    FrameRecord r;
    r.t_ms = now_ms();
    r.to_host = true;
    r.frame = d;
    r.summary = "injected raw datagram";
    describe_pending(); // the records without a summary stay the newest
    log_.push_back(r);
    board_emul_send_raw(fd_, d.data(), d.size());
}

void Board::inject_frame(uint16_t port, const Bytes &frame) {
    std::lock_guard<std::mutex> g(mu_);
    send_raw_frame(port, frame);
}

// Returns copies of the records that keep accepts, or of all when it is empty. keep runs with mu_
// held, so it must not call the board's own methods: the mutex is not recursive.
std::vector<FrameRecord> Board::frames(std::function<bool(const FrameRecord &)> keep) const {
    std::lock_guard<std::mutex> g(mu_);
    describe_pending();
    std::vector<FrameRecord> out;
    for (auto &r : log_)
        if (!keep || keep(r)) out.push_back(r);
    return out;
}

// pred is tried at once, after each notification and at the timeout, with mu_ held. Notifications
// come with recorded frames and FIFO resets, so a change without either is seen at the next one.
bool Board::wait_chip(int chip, std::function<bool(const Chip &)> pred, uint32_t timeout_ms) const {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms),
                        [&] { return pred(chips_[chip]); });
}

bool Board::wait_frames(std::function<bool(const std::deque<FrameRecord> &)> pred,
                        uint32_t timeout_ms) const {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
        // Done before each try, so that pred can rely on the summaries.
        describe_pending();
        return pred(log_);
    });
}

// ---- reset FIFO -----------------------------------------------------------------------------

void Board::serve_fifo() {
    // Records are 264 bytes: command 1 with the text "reset_8pon_olc4" resets both chips.
    uint8_t *rec = fifo_rec_;
    // Kept in a member, because a non-blocking read may end in the middle of a record: 100 bytes
    // now and 164 on a later call still make one record of 264.
    size_t &have = fifo_have_;
    for (;;) {
        ssize_t r = read(fifo_fd_, rec + have, sizeof(fifo_rec_) - have);
        if (r < 0 && errno == EINTR) continue;
        // An empty FIFO and any other error both end the call; the bytes so far stay for the next
        // one.
        if (r <= 0) return;
        have += size_t(r);
        if (have < sizeof(fifo_rec_)) continue;
        have = 0;
        uint32_t cmd;
        // The command is in the host's byte order, as the writer runs on the same machine.
        memcpy(&cmd, rec, 4);
        if (cmd == 1 && strncmp(reinterpret_cast<char *>(rec + 4), "reset_8pon_olc4", 256) == 0) {
            FrameRecord fr;
            fr.t_ms = now_ms();
            fr.summary = "chip reset record";
            describe_pending(); // the records without a summary stay the newest
            log_.push_back(fr);
            for (auto &c : chips_) do_reset(c, now_ms());
            // No frame is recorded here, so the waiters must be woken by hand.
            cv_.notify_all();
        }
    }
}

} // namespace boardsim
