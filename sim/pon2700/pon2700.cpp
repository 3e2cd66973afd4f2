/*
 * Serves PON lookup and set commands over loopback TCP from a table in memory. Table::load() lays
 * a file over the default entries; Server::start() opens the listener and a wake pipe and starts a
 * thread in run(). That thread cuts the incoming bytes into commands, has answer() read or change
 * the table, and sends the reply back. answer() holds the mutex it is given, so code that touches
 * a running server's table has to hold the same one. stop() wakes and joins the thread before it
 * closes the descriptors.
 */
#include "sim/pon2700/pon2700.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pon2700 {

// Stops at the first bad line and keeps the entries read before it. Ports are 1-8 in the file but
// 0-7 in the array, so "3 0 0" marks ports[2] absent.
bool Table::load(const std::string &path) {
    std::ifstream f(path);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        int port, column;
        std::string value;
        if (!(in >> port >> column >> value) || port < 1 || port > 8) return false;
        if (column == 0)
            ports[port - 1].present = value != "0";
        else
            ports[port - 1].columns[column] = value;
    }
    return true;
}

std::string answer(Table &t, std::mutex &mu, const std::string &cmd, int *status) {
    std::lock_guard<std::mutex> lk(mu);
    int p, e, c, a, v;
    *status = 0;
    if (sscanf(cmd.c_str(), "show snmp pon lookup %d %d %d", &p, &e, &c) == 3) {
        if (c == 0) {
            if (e) return p >= 1 && p <= 8 && t.ports[p - 1].present ? std::to_string(p) : "no";
            // Finds the next present port: with P = 2 and port 3 absent, n goes from 3 to 4 and
            // the answer is "4". A negative P starts at port 1.
            for (int n = p < 0 ? 1 : p + 1; n <= 8; ++n)
                if (t.ports[n - 1].present) return std::to_string(n);
            return "0";
        }
        if (p >= 0 && p < 8) {
            auto it = t.ports[p].columns.find(c);
            if (it != t.ports[p].columns.end()) return it->second;
        }
        return "0";
    }
    if (sscanf(cmd.c_str(), "set snmp pon information %d %d %d %d", &p, &a, &c, &v) == 4) {
        // Column 22 can be looked up but not set; such a command ends with status 1.
        if (p >= 0 && p < 8 && t.ports[p].columns.count(c) && c != 22) {
            t.ports[p].columns[c] = std::to_string(v);
            return "";
        }
    }
    *status = 1;
    return "";
}

bool Server::start(int port) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0 ||
        listen(listen_fd_, 8) < 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &l) < 0 || pipe(wake_) < 0) {
        close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    // With port 0 the kernel chose the number, so it is taken from getsockname().
    port_ = ntohs(a.sin_port);
    thread_ = new std::thread([this] { run(); });
    return true;
}

// The thread must be joined before its object is deleted, as destroying a joinable std::thread
// ends the process. Everything is reset afterwards, so a repeated call, such as the destructor's,
// does nothing.
void Server::stop() {
    if (wake_[1] >= 0) {
        char b = 0;
        while (write(wake_[1], &b, 1) < 0 && errno == EINTR) {
        }
    }
    if (thread_) {
        auto *t = static_cast<std::thread *>(thread_);
        t->join();
        delete t;
        thread_ = nullptr;
    }
    for (int *fd : {&listen_fd_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void Server::run() {
    struct Conn {
        int fd;
        std::string in;
    };
    std::vector<Conn> conns;
    for (;;) {
        std::vector<pollfd> p{{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (auto &c : conns) p.push_back({c.fd, POLLIN, 0});
        if (poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[0].revents) break;
        if (p[1].revents & POLLIN) {
            int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                conns.push_back({fd, {}});
                ++connections_;
            }
        }
        // p[i] belongs to conns[i - 2]. A new connection is added at the end and a closed one is
        // only marked with -1 until the loop is over, so the positions keep matching.
        for (size_t i = 2; i < p.size(); ++i) {
            if (!p[i].revents) continue;
            Conn &c = conns[i - 2];
            char buf[512];
            ssize_t n = read(c.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
            c.in.append(buf, static_cast<size_t>(n));
            size_t z;
            while ((z = c.in.find('\0')) != std::string::npos) {
                int status;
                std::string reply = answer(table_, mu_, c.in.substr(0, z), &status);
                c.in.erase(0, z + 1);
                reply.append(3, '\0');
                reply.push_back(static_cast<char>(status));
                send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            // Complete commands are already removed here, so only unfinished text counts towards
            // the limit.
            if (c.in.size() > 4096) { // no command is that long
                close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(conns, [](const Conn &c) { return c.fd < 0; });
    }
    for (auto &c : conns) close(c.fd);
}

} // namespace pon2700
