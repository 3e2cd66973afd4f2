// The NSM peer's socket side, frame builders and script parser.
#include "sim/nsmpeer/nsmpeer.h"

#include "platform/lyr/nsm_wire.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nsmpeer {

namespace {

// An encoder result of 0 becomes an empty Bytes, which parse_script() takes as failure.
Bytes finish(uint8_t *buf, size_t n) {
    return Bytes(buf, buf + n);
}

// Loops because send() may take only part of the data: if it accepts 6 of 10 bytes, the next turn
// offers the last 4. MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE
// that would end the process.
bool write_all(int fd, const uint8_t *p, size_t n) {
    while (n) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// snprintf() cuts text that exceeds room, so callers compare the length with the protocol limit
// first; otherwise a long name would go out shortened instead of being refused.
void set_text(char *dst, size_t room, const std::string &s) {
    snprintf(dst, room, "%s", s.c_str());
}

} // namespace

Bytes vr_add(uint32_t vr_id, const std::string &name) {
    nsm_msg_vr m{};
    if (name.size() > NSM_VR_NAMSIZ) return {};
    set_text(m.name, sizeof m.name, name);
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_vr(buf, sizeof buf, NSM_MSG_VR_ADD, vr_id, &m));
}

Bytes vr_delete(uint32_t vr_id) {
    nsm_msg_vr m{};
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_vr(buf, sizeof buf, NSM_MSG_VR_DELETE, vr_id, &m));
}

Bytes if_add(uint32_t vr_id, uint32_t ifindex, const std::string &name) {
    nsm_msg_if m{};
    if (name.size() > NSM_IF_NAMSIZ) return {};
    m.ifindex = ifindex;
    m.flags = 1;
    m.mtu = 1500;
    set_text(m.name, sizeof m.name, name);
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_if(buf, sizeof buf, NSM_MSG_IF_ADD, vr_id, &m));
}

Bytes if_delete(uint32_t vr_id, uint32_t ifindex) {
    nsm_msg_if m{};
    m.ifindex = ifindex;
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_if(buf, sizeof buf, NSM_MSG_IF_DELETE, vr_id, &m));
}

Bytes bridge(uint16_t type, uint32_t vr_id, const std::string &name, uint8_t bridge_type) {
    nsm_msg_bridge m{};
    if (name.size() > NSM_BRIDGE_NAMSIZ) return {};
    set_text(m.bridge_name, sizeof m.bridge_name, name);
    m.type = bridge_type;
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_bridge(buf, sizeof buf, type, vr_id, &m));
}

Bytes bridge_vlan(uint16_t type, uint32_t vr_id, const std::string &bridge, uint16_t vid,
                  const std::string &vlan_name, uint16_t flags) {
    nsm_msg_bridge_vlan m{};
    if (bridge.size() > NSM_BRIDGE_NAMSIZ || vlan_name.size() > NSM_VLAN_NAMSIZ) return {};
    set_text(m.bridge_name, sizeof m.bridge_name, bridge);
    set_text(m.vlan_name, sizeof m.vlan_name, vlan_name);
    m.vid = vid;
    m.flags = flags;
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_bridge_vlan(buf, sizeof buf, type, vr_id, &m));
}

Bytes vlan_port(uint16_t type, uint32_t vr_id, const std::string &bridge, uint32_t ifindex,
                const std::vector<uint16_t> &vids) {
    nsm_msg_bridge_vlan_port m{};
    // m.num has 16 bits, so a list of 65536 entries would be announced as 0; the size check
    // refuses it first.
    if (bridge.size() > NSM_BRIDGE_NAMSIZ || vids.size() > 0xFFFF) return {};
    set_text(m.bridge_name, sizeof m.bridge_name, bridge);
    m.ifindex = ifindex;
    m.num = uint16_t(vids.size());
    // vids is const, so vid_info points into a local copy, which has to live until the encoder has
    // returned.
    std::vector<uint16_t> copy(vids);
    m.vid_info = copy.data();
    uint8_t buf[NSM_MSG_MAX];
    return finish(buf, nsm_encode_bridge_vlan_port(buf, sizeof buf, type, vr_id, &m));
}

// Each case writes to o only after its decoder succeeded, so a break leaves o empty for the
// malformed line at the end. A type without a case ends there too, whatever its payload.
std::string describe(const Frame &f) {
    std::ostringstream o;
    const uint8_t *p = f.payload.data();
    size_t n = f.payload.size();
    switch (f.type) {
    case NSM_MSG_REGISTER: {
        nsm_msg_register m;
        if (nsm_decode_register(p, n, &m) != 0) break;
        o << "register version=" << m.version << " protocol=" << m.protocol << " services=";
        for (unsigned i = 0; i < m.num_services; i++) o << (i ? "," : "") << m.services[i];
        return o.str();
    }
    case NSM_MSG_EPON_PORT_STATE: {
        nsm_msg_epon m;
        if (nsm_decode_epon(p, n, &m) != 0) break;
        o << "port-state flags=" << m.flags << " reserved=" << m.reserved
          << " ifindex=" << m.ifindex;
        return o.str();
    }
    case NSM_MSG_EPON_ONU_REG_DEREG: {
        nsm_msg_epon_onu_reg_dereg m;
        if (nsm_decode_epon_onu_reg_dereg(p, n, &m) != 0) break;
        o << "onu-reg flags=" << m.flags << " values=" << m.value[0] << "," << m.value[1] << ","
          << m.value[2] << "," << m.value[3];
        return o.str();
    }
    default: break;
    }
    o << "malformed type=" << f.type << " length=" << n + NSM_HEADER_SIZE;
    return o.str();
}

// Frames are appended line by line, so after an error *frames still holds those from the lines
// before it.
bool parse_script(const std::string &text, std::vector<Bytes> *frames, std::string *err) {
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    auto fail = [&](const std::string &why) {
        *err = "line " + std::to_string(lineno) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        lineno++;
        if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
        std::istringstream w(line);
        std::string cmd;
        if (!(w >> cmd)) continue;
        std::vector<std::string> a;
        for (std::string s; w >> s;) a.push_back(s);
        // Reads a[i] as a number from 0 to max. Base 0 also takes hex and octal, so 010 is 8.
        // errno is cleared first because strtoul() reports overflow through it, and *end rejects
        // trailing characters as in 12x. The max check lets callers narrow the result without
        // losing bits.
        auto num = [&](size_t i, unsigned long max, unsigned long *out) {
            if (i >= a.size()) return false;
            char *end = nullptr;
            errno = 0;
            unsigned long v = strtoul(a[i].c_str(), &end, 0);
            if (errno || *end || v > max) return false;
            *out = v;
            return true;
        };
        unsigned long vr, x, y;
        Bytes f;
        // Checked before the command name, so an unknown command without a number is reported as a
        // missing router id.
        if (!num(0, 0xFFFFFFFFul, &vr)) return fail("virtual router id expected");
        if (cmd == "vr-add" && a.size() == 2) {
            f = vr_add(uint32_t(vr), a[1]);
        } else if (cmd == "vr-delete" && a.size() == 1) {
            f = vr_delete(uint32_t(vr));
        } else if (cmd == "if-add" && a.size() == 3 && num(1, 0xFFFFFFFFul, &x)) {
            f = if_add(uint32_t(vr), uint32_t(x), a[2]);
        } else if (cmd == "if-delete" && a.size() == 2 && num(1, 0xFFFFFFFFul, &x)) {
            f = if_delete(uint32_t(vr), uint32_t(x));
        } else if ((cmd == "bridge-add" || cmd == "bridge-delete") && a.size() == 3 &&
                   num(2, 255, &x)) {
            f = bridge(cmd == "bridge-add" ? NSM_MSG_BRIDGE_ADD : NSM_MSG_BRIDGE_DELETE,
                       uint32_t(vr), a[1], uint8_t(x));
        } else if ((cmd == "vlan-add" || cmd == "vlan-delete") &&
                   (a.size() == 4 || a.size() == 5) && num(2, 0xFFFF, &x)) {
            y = 0;
            if (a.size() == 5 && !num(4, 0xFFFF, &y)) return fail("bad flags");
            f = bridge_vlan(cmd == "vlan-add" ? NSM_MSG_BRIDGE_ADD_VLAN
                                              : NSM_MSG_BRIDGE_DELETE_VLAN,
                            uint32_t(vr), a[1], uint16_t(x), a[3], uint16_t(y));
        } else if ((cmd == "port-add" || cmd == "port-delete") && a.size() >= 3 &&
                   num(2, 0xFFFFFFFFul, &x)) {
            std::vector<uint16_t> vids;
            // The VLAN entries start at a[3]: "port-add 0 br1 5001 10 20" gives {10, 20}. With
            // none given, a message with an empty list is built.
            for (size_t i = 3; i < a.size(); i++) {
                unsigned long v;
                if (!num(i, 0xFFFF, &v)) return fail("bad VLAN entry");
                vids.push_back(uint16_t(v));
            }
            f = vlan_port(cmd == "port-add" ? NSM_MSG_BRIDGE_VLAN_ADD_IF
                                            : NSM_MSG_BRIDGE_VLAN_DELETE_IF,
                          uint32_t(vr), a[1], uint32_t(x), vids);
        } else {
            return fail("unknown command or wrong arguments: " + cmd);
        }
        if (f.empty()) return fail("a name is too long or the message does not fit");
        frames->push_back(std::move(f));
    }
    return true;
}

Peer::Peer() {
    // Non-blocking because run() drains the pipe until read() fails, and wake() must not stall on
    // a full one. Without a pipe both ends are -1 and listen() refuses to start.
    if (pipe2(wake_fd_, O_CLOEXEC | O_NONBLOCK) != 0) wake_fd_[0] = wake_fd_[1] = -1;
}

Peer::~Peer() {
    stop();
    for (int fd : wake_fd_)
        if (fd >= 0) close(fd);
}

// Calling this on a running peer restarts it, since stop() comes first. received_ and connections_
// are not reset, so both carry on over a restart.
bool Peer::listen(const std::string &path) {
    stop();
    sockaddr_un sa{};
    if (path.size() >= sizeof sa.sun_path || wake_fd_[0] < 0) return false;
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    // A non-blocking listener keeps accept4() in run() from hanging with mu_ held when the waiting
    // client has already gone.
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return false;
    unlink(path.c_str());
    if (bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(s, 8) != 0) {
        close(s);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        listen_fd_ = s;
        path_ = path;
        // stop() leaves quit_ set; unless it is cleared before the thread starts, run() returns at
        // once.
        quit_ = false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

// The order matters: set quit_, wake the thread out of poll(), join it, and only then close the
// descriptors it was using. Call it from a thread other than the poll thread, so not from the
// on_frame callback, because a thread cannot join itself.
void Peer::stop() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        quit_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mu_);
    close_clients_locked();
    if (listen_fd_ >= 0) {
        close(listen_fd_);
        listen_fd_ = -1;
        unlink(path_.c_str());
    }
}

void Peer::set_on_register(std::vector<Bytes> frames) {
    std::lock_guard<std::mutex> lock(mu_);
    on_register_ = std::move(frames);
}

void Peer::set_on_frame(std::function<void(const Frame &)> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    on_frame_ = std::move(fn);
}

// Holding mu_ keeps these bytes from mixing with the registration answers that run() writes to the
// same client. A client whose write failed stays in clients_ until the poll thread or a drop
// removes it.
bool Peer::send(const Bytes &frame) {
    std::lock_guard<std::mutex> lock(mu_);
    if (clients_.empty()) return false;
    bool ok = true;
    // write_all() stands left of && so that the remaining clients are still tried after one has
    // failed.
    for (auto &c : clients_) ok = write_all(c.fd, frame.data(), frame.size()) && ok;
    return ok;
}

void Peer::drop_clients() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        close_clients_locked();
    }
    // Makes the poll thread rebuild its descriptor list, which may still name the closed clients.
    wake();
    cv_.notify_all();
}

std::vector<Frame> Peer::received() const {
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
}

size_t Peer::count(uint16_t type) const {
    std::lock_guard<std::mutex> lock(mu_);
    size_t n = 0;
    for (auto &f : received_) n += f.type == type;
    return n;
}

size_t Peer::connections() const {
    std::lock_guard<std::mutex> lock(mu_);
    return connections_;
}

size_t Peer::clients() const {
    std::lock_guard<std::mutex> lock(mu_);
    return clients_.size();
}

// pred() runs without mu_ held, so it can call count(), clients() and the other locking methods.
// An event between that check and wait_for() would go unnoticed, so each sleep is limited to 20 ms
// before pred() is asked again.
bool Peer::wait(const std::function<bool()> &pred, int timeout_ms) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void Peer::wake() {
    if (wake_fd_[1] >= 0) {
        char c = 1;
        ssize_t rc = write(wake_fd_[1], &c, 1);
        (void)rc; // a full pipe wakes the thread just as well
    }
}

void Peer::close_clients_locked() {
    for (auto &c : clients_) close(c.fd);
    clients_.clear();
}

// Each pass builds the poll list under mu_, polls without the lock so that other methods can
// proceed, then handles the results under it. Index 0 is the wake pipe, 1 the listener, and
// clients start at 2. A client accepted in this pass is first read in the next.
void Peer::run() {
    for (;;) {
        std::vector<pollfd> fds;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (quit_) return;
            fds.push_back({wake_fd_[0], POLLIN, 0});
            fds.push_back({listen_fd_, POLLIN, 0});
            for (auto &c : clients_) fds.push_back({c.fd, POLLIN, 0});
        }
        int rc = poll(fds.data(), fds.size(), 1000);
        if (rc < 0 && errno != EINTR) return;
        if (rc <= 0) continue;
        if (fds[0].revents) {
            char buf[64];
            while (read(wake_fd_[0], buf, sizeof buf) > 0) {
            }
        }
        std::unique_lock<std::mutex> lock(mu_);
        if (quit_) return;
        if (fds[1].revents & POLLIN) {
            int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                clients_.push_back({c, {}});
                connections_++;
            }
        }
        std::vector<Frame> got;
        for (size_t i = 2; i < fds.size(); i++) {
            if (!fds[i].revents) continue;
            // Found by descriptor, not by position, because drop_clients() may have run during
            // poll() and erasing a client below shifts the others.
            auto it = std::find_if(clients_.begin(), clients_.end(),
                                   [&](const Client &c) { return c.fd == fds[i].fd; });
            if (it == clients_.end()) continue; // dropped meanwhile
            uint8_t buf[4096];
            // MSG_DONTWAIT keeps a stale poll result from blocking with mu_ held, for instance
            // when accept4() has just reused the number of a dropped client.
            ssize_t n = recv(it->fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            bool bad = n <= 0;
            if (n > 0) it->in.insert(it->in.end(), buf, buf + n);
            // One recv() can bring several frames or part of one. With frames of 100 bytes and 250
            // buffered, two are taken and 50 bytes wait in the client's buffer for the next
            // recv().
            while (!bad && it->in.size() >= NSM_HEADER_SIZE) {
                nsm_msg_header h;
                if (nsm_decode_header(it->in.data(), &h) != 0) {
                    bad = true;
                    break;
                }
                if (it->in.size() < h.length) break;
                Frame f{h.type, h.vr_id,
                        Bytes(it->in.begin() + NSM_HEADER_SIZE, it->in.begin() + h.length)};
                it->in.erase(it->in.begin(), it->in.begin() + h.length);
                if (f.type == NSM_MSG_REGISTER) {
                    // The answer is written before the registration is recorded, so a caller that
                    // sees it in count() knows the configured frames were already attempted.
                    for (auto &out : on_register_) write_all(it->fd, out.data(), out.size());
                }
                received_.push_back(f);
                got.push_back(std::move(f));
            }
            if (bad) {
                close(it->fd);
                clients_.erase(it);
            }
        }
        // Callbacks run after unlocking because mu_ is not recursive: one that calls send() or
        // count() would otherwise deadlock.
        auto fn = on_frame_;
        lock.unlock();
        cv_.notify_all();
        if (fn)
            for (auto &f : got) fn(f);
    }
}

} // namespace nsmpeer
