// A client of pon's web data socket that speaks its framing (platform/lyr/web_service.h): what
// the box's web server sends, and the broken requests a faulty one could send.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct WebReply {
    bool ok = false; // a complete reply arrived
    int status = 0;
    bool text_flag = false;
    std::string text;
    bool closed = false; // the daemon closed the connection after it (or without one)
};

class WebClient {
  public:
    explicit WebClient(std::string path = "") : path_(std::move(path)) {}
    void set_path(std::string path) { path_ = std::move(path); }
    ~WebClient();
    bool connect();
    void close();
    // One request with its arguments (at most 12).
    WebReply request(uint16_t code, const std::vector<std::string> &args, int timeout_ms = 20000);
    // The same, asked once more on a new connection when no complete reply came (the daemon
    // closes the connection after some requests).
    WebReply ask(uint16_t code, const std::vector<std::string> &args = {});
    // Raw bytes; shut_write ends the sending side afterwards.
    bool send_raw(const std::string &bytes, bool shut_write = false);
    WebReply read_reply(int timeout_ms = 20000);
    // True when the daemon closed the connection without sending anything within timeout_ms.
    bool closed_silently(int timeout_ms = 20000);

    // The request's bytes on the wire.
    static std::string encode(uint16_t code, const std::vector<std::string> &args);

  private:
    std::string path_;
    int fd_ = -1;
};

} // namespace e2e
