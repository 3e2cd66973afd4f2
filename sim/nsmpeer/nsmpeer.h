// The NSM peer: a stand-in for the NSM daemon on the link's Unix socket. It accepts clients,
// records what they send, answers each registration with a configured set of frames (virtual
// routers, interfaces, bridge configuration), and sends further frames on request. It runs its
// own poll thread; every method is safe from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nsmpeer {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint16_t type = 0;
    uint32_t vr_id = 0;
    Bytes payload;
};

// Frame builders (whole frames, header included). An empty result means the arguments do not fit
// the protocol.
Bytes vr_add(uint32_t vr_id, const std::string &name);
Bytes vr_delete(uint32_t vr_id);
Bytes if_add(uint32_t vr_id, uint32_t ifindex, const std::string &name);
Bytes if_delete(uint32_t vr_id, uint32_t ifindex);
Bytes bridge(uint16_t type, uint32_t vr_id, const std::string &name, uint8_t bridge_type);
Bytes bridge_vlan(uint16_t type, uint32_t vr_id, const std::string &bridge, uint16_t vid,
                  const std::string &vlan_name, uint16_t flags = 0);
Bytes vlan_port(uint16_t type, uint32_t vr_id, const std::string &bridge, uint32_t ifindex,
                const std::vector<uint16_t> &vids);

// One line describing a received frame ("register version=1 protocol=30 services=0,1,3,23",
// "port-state flags=2 ifindex=5006", "onu-reg flags=2 values=1,2,3,4", or "malformed ...").
std::string describe(const Frame &f);

// Parses a script (one command a line, '#' starts a comment) into frames; on an error returns
// false with the line number and reason in *err.
//   vr-add VR NAME | vr-delete VR | if-add VR IFINDEX NAME | if-delete VR IFINDEX
//   bridge-add VR NAME TYPE | bridge-delete VR NAME TYPE
//   vlan-add VR BRIDGE VID NAME [FLAGS] | vlan-delete VR BRIDGE VID NAME [FLAGS]
//   port-add VR BRIDGE IFINDEX VID... | port-delete VR BRIDGE IFINDEX VID...
bool parse_script(const std::string &text, std::vector<Bytes> *frames, std::string *err);

class Peer {
  public:
    Peer();
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Listens at path (a stale socket file is removed first) and starts the poll thread.
    bool listen(const std::string &path);
    // Closes the listener and every client and removes the socket file; listen() may follow.
    void stop();
    // Frames sent to a client right after each of its registrations.
    void set_on_register(std::vector<Bytes> frames);
    // Called for each frame received (on the poll thread), after it is recorded.
    void set_on_frame(std::function<void(const Frame &)> fn);
    // Sends to every connected client; false when there is none or a write fails.
    bool send(const Bytes &frame);
    // Closes the connection of every client (the listener stays).
    void drop_clients();

    std::vector<Frame> received() const;
    size_t count(uint16_t type) const;
    size_t connections() const; // accepted so far
    size_t clients() const;     // connected now
    // Waits until pred() holds (checked under the peer's lock after every event) or timeout.
    bool wait(const std::function<bool()> &pred, int timeout_ms) const;

  private:
    void run();
    void wake();
    void close_clients_locked();

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::thread thread_;
    std::string path_;
    int listen_fd_ = -1;
    int wake_fd_[2] = {-1, -1};
    bool quit_ = false;
    struct Client {
        int fd;
        Bytes in;
    };
    std::vector<Client> clients_;
    std::vector<Bytes> on_register_;
    std::function<void(const Frame &)> on_frame_;
    std::vector<Frame> received_;
    size_t connections_ = 0;
};

} // namespace nsmpeer
