/* PLACEHOLDER: the web data service's server side, which start-up calls. The declaration moves to
 * the library's web service header when it lands. */
#ifndef PON_PLATFORM_LYR_WEB_PLACEHOLDER_H
#define PON_PLATFORM_LYR_WEB_PLACEHOLDER_H

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

struct web_request;
/* Called on the event loop for every request: (context, request, third, fourth argument). */
typedef int (*web_service_func)(struct lyr_ctx *lc, struct web_request *req, void *arg3,
                                void *arg4);
/* Listens on the local socket `path` (under the runtime root) on lc's event loop. 0, or -1. */
int web_service_server_init(struct lyr_ctx *lc, const char *path, web_service_func handler,
                            int flag);

#ifdef __cplusplus
}
#endif

#endif
