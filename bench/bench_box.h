// What the benchmarks that run the whole box share: its programs started in a runtime root, a
// free loopback port, whole files, the vty over plain TCP and boardsim's control socket.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/lyr/lyr_sys.h"

namespace benchbox {

inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program with PON_ROOT=root and the settings env, its output appended to
// root/NAME.out; its pid is also put in pids.
inline pid_t spawn(const std::string &root, std::vector<pid_t> &pids, const std::string &name,
                   std::vector<std::string> argv,
                   const std::vector<std::pair<std::string, std::string>> &env) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("PON_ROOT", root.c_str(), 1);
        for (auto &e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        int o = open((root + "/" + name + ".out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(o, 1);
        dup2(o, 2);
        std::vector<char *> args;
        for (auto &a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    pids.push_back(pid);
    return pid;
}

inline uint16_t free_tcp_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

// The vty over plain TCP: telnet negotiation is skipped, a command's answer ends at the prompt.
// open_ms bounds the wait for the first prompt, cmd_ms that for a command's answer.
class Vty {
  public:
    explicit Vty(int open_ms = 5000, int cmd_ms = 30000) : open_ms_(open_ms), cmd_ms_(cmd_ms) {}
    Vty(const Vty &) = delete;
    Vty &operator=(const Vty &) = delete;
    ~Vty() {
        if (fd_ >= 0) close(fd_);
    }
    bool open_to(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(port);
        if (connect(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) return false;
        timeval tv{0, 200000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return !until_prompt(open_ms_).empty();
    }
    void send_line(const std::string &line) {
        std::string l = line + "\r\n";
        lyr_write_all(fd_, l.data(), l.size());
    }
    std::string cmd(const std::string &line) { return cmd(line, cmd_ms_); }
    std::string cmd(const std::string &line, int ms) {
        send_line(line);
        return until_prompt(ms);
    }
    // What came up to the next prompt; "" when none came within ms.
    std::string until_prompt(int ms) {
        std::string got;
        uint64_t end = lyr_now_ms() + uint64_t(ms);
        char b[4096];
        while (lyr_now_ms() < end) {
            ssize_t n = read(fd_, b, sizeof b);
            if (n == 0) break;
            for (ssize_t i = 0; i < n; i++) {
                unsigned char c = (unsigned char)b[i];
                if (iac_ > 0) { // IAC, then a verb, then (for options) one more byte
                    iac_ = (iac_ == 1 && c >= 251 && c <= 254) ? 2 : 0;
                    continue;
                }
                if (c == 255) {
                    iac_ = 1;
                    continue;
                }
                if (c != '\r') got += char(c);
            }
            size_t nl = got.rfind('\n');
            std::string last = nl == std::string::npos ? got : got.substr(nl + 1);
            if (last.size() >= 2 && last.back() == ' ' &&
                (last[last.size() - 2] == '#' || last[last.size() - 2] == '>'))
                return got;
        }
        return "";
    }

  private:
    int open_ms_, cmd_ms_;
    int fd_ = -1;
    int iac_ = 0;
};

// boardsim's control socket: one line asked, one line answered.
class Ctl {
  public:
    Ctl() = default;
    Ctl(const Ctl &) = delete;
    Ctl &operator=(const Ctl &) = delete;
    ~Ctl() {
        if (fd_ >= 0) close(fd_);
    }
    bool open_to(const std::string &path) {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) return true;
        close(fd_);
        fd_ = -1;
        return false;
    }
    std::string operator()(const std::string &line) {
        std::string l = line + "\n", out;
        lyr_write_all(fd_, l.data(), l.size());
        char b[65536];
        for (;;) {
            ssize_t n = lyr_read(fd_, b, sizeof b);
            if (n <= 0) break;
            out.append(b, size_t(n));
            if (out.back() == '\n') break;
        }
        if (!out.empty()) out.pop_back();
        return out;
    }

    // Lines written in one go, then their answers read: the board takes them back to back.
    std::vector<std::string> batch(const std::vector<std::string> &lines) {
        std::string all;
        for (const std::string &l : lines) all += l + "\n";
        lyr_write_all(fd_, all.data(), all.size());
        std::vector<std::string> out;
        std::string cur;
        char b[65536];
        while (out.size() < lines.size()) {
            ssize_t n = lyr_read(fd_, b, sizeof b);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; i++) {
                if (b[i] != '\n') {
                    cur += b[i];
                    continue;
                }
                out.push_back(cur);
                cur.clear();
            }
        }
        return out;
    }

    // How many requests of the opcode chip took so far; -1 when the board did not say.
    long requests(int chip, int opcode) {
        std::string r = (*this)("requests " + std::to_string(chip) + " " + std::to_string(opcode));
        return r.rfind("ok ", 0) == 0 ? atol(r.c_str() + 3) : -1;
    }

  private:
    int fd_ = -1;
};

} // namespace benchbox
