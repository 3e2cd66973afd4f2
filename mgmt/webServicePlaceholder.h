/* PLACEHOLDER: the web data service's request handler, which start-up hands to the library. The
 * declaration moves to the web data service's own header when it lands. */
#ifndef PON_MGMT_BOOTPLACEHOLDER_H
#define PON_MGMT_BOOTPLACEHOLDER_H

#include "platform/lyr/lyr.h"
#include "platform/lyr/web_server_placeholder.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The web data service's request handler: -1 without a request, else 0. */
int pon_web_service_process(struct lyr_ctx *lc, struct web_request *req, void *arg3, void *arg4);

#ifdef __cplusplus
}
#endif

#endif
