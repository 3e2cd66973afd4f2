// What the benchmarks that run the whole box share: its programs started in a runtime root, a
// free loopback port, whole files.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

} // namespace benchbox
