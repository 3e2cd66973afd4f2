// Stand-in for the box's local PON query service on a loopback TCP port. Each command is a text
// ended by NUL; each reply is a text, then the four bytes 00 00 00 s (s the status, 0 on success).
//   "show snmp pon lookup P E 0": the row after port number P (E = 0) or port P itself (E = 1):
//       the port number, "0" when there is none after P, "no" when port P is absent;
//   "show snmp pon lookup P E C", C one of 6 11 15 16 17 22: that column of port id P (0-7);
//   "set snmp pon information P A C V": stores V in column C of port id P; status 1 when the port
//       or column is unknown.
// Anything else is answered by an empty text with status 1.
#ifndef PON_SIM_PON2700_PON2700_H
#define PON_SIM_PON2700_PON2700_H

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace pon2700 {

struct Port {
    bool present = true;
    std::map<int, std::string> columns{{6, "1"},  {11, "1"}, {15, "2"},
                                       {16, "2"}, {17, "0"}, {22, "pon"}};
};

struct Table {
    std::array<Port, 8> ports; // port ids 0-7
    // "PORT COLUMN VALUE" lines (PORT 1-8; column 0 with value 0 marks the port absent).
    bool load(const std::string &path);
};

// The text and status for one command.
std::string answer(Table &t, std::mutex &mu, const std::string &cmd, int *status);

// Serves the table on 127.0.0.1:port (0: any free port) on a thread of its own.
class Server {
  public:
    explicit Server(Table t = {}) : table_(std::move(t)) {}
    ~Server() { stop(); }
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    int connections() const { return connections_; }
    Table &table() { return table_; }
    std::mutex &mutex() { return mu_; }

  private:
    void run();
    Table table_;
    std::mutex mu_;
    int listen_fd_ = -1, wake_[2] = {-1, -1}, port_ = 0;
    std::atomic<int> connections_{0};
    void *thread_ = nullptr;
};

} // namespace pon2700

#endif
