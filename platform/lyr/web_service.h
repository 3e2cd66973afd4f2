/* liblyr web data service: the box's web server sends numbered requests over a local stream
 * socket and shows the text that comes back. The server runs on the event loop; requests are
 * served on its handler threads holding the front-end turn (frontend_turn.h), so a request that
 * waits on a chip or an ONU holds up no other connection. Each connection has its own reply
 * text.
 *
 * Request on the wire (host byte order), one after another on a connection:
 *   u16 code, u16 length[12], then the 12 arguments, argument k being length[k] bytes of text
 *   followed by one NUL. A request longer than WEB_REQUEST_MAX, an argument holding a NUL or one
 *   not followed by its NUL is malformed: it is answered with WEB_STATUS_MALFORMED and the
 *   connection is closed. A request not complete within WEB_REQUEST_TIMEOUT_MS (or cut off by the
 *   client's end of sending) is answered the same way.
 * Reply: struct web_reply_head, then `length` bytes of text: the answer when text_flag is 1,
 * else what the operation printed (its reasons for a refusal), which the page need not read.
 * Peers: only root and the web server's user (PON_WEB_USER: a user name or a numeric uid,
 * default "www-data") may connect; any other peer is closed. */
#ifndef PON_PLATFORM_LYR_WEB_SERVICE_H
#define PON_PLATFORM_LYR_WEB_SERVICE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WEB_REQUEST_ARGS       12
#define WEB_REQUEST_HEAD       26
#define WEB_REQUEST_MAX        4096
#define WEB_REQUEST_TIMEOUT_MS 2000
/* Bound on the reply text; a longer reply is cut there. */
#define WEB_REPLY_MAX (1024 * 1024)
/* The answer to a request that breaks the framing (or to one no handler finished). */
#define WEB_STATUS_MALFORMED  (-22)
#define WEB_STATUS_UNFINISHED (-1)

struct web_request {
    uint16_t code;
    uint16_t length[WEB_REQUEST_ARGS];
    char args[]; /* argument k at WEB_REQUEST_HEAD-relative offset given by web_request_arg */
};

struct web_reply_head {
    int32_t status;
    uint32_t text_flag;
    uint32_t length;
};

/* Called for every request: (context, request, the service's CLI context, the connection's
 * cookie that web_service_finish takes back). */
typedef int (*web_service_func)(struct lyr_ctx *lc, struct web_request *req, void *arg3,
                                void *arg4);

/* Listens on root + path (mode 0660) on lc's event loop and hands every request to handler.
 * 0, or -1 (logged). */
int web_service_server_init(struct lyr_ctx *lc, const char *path, web_service_func handler,
                            int flag);
/* Closes the listener and every connection. */
void web_service_server_stop(struct lyr_ctx *lc);
/* The service's CLI context: its output is the reply text. NULL before init. */
struct cli_context *web_service_cli(struct lyr_ctx *lc);
/* Empties the reply text. */
void web_service_buf_reset(struct lyr_ctx *lc);
/* Ends the request: status, text_flag 1 when the reply text is the answer, and the cookie the
 * handler was given. */
void web_service_finish(struct lyr_ctx *lc, int status, int text_flag, void *arg4);

/* Argument k (0-11) of a request the service accepted: its NUL-terminated text, or "" for k out
 * of range. */
const char *web_request_arg(const struct web_request *req, int k);

#ifdef __cplusplus
}
#endif

#endif
