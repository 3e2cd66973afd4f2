// The library's log services beside the log file: a bounded in-memory buffer of the latest
// records, and one remote syslog server that every record is also sent to over UDP.
#pragma once

#include <stddef.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LOG_BUF_RECORDS 256 /* the buffer keeps the latest this many records */

/* Called by the log for every record (text without its newline, priority). */
void log_services_record(int priority, const char *text, size_t len);

/* argv: server address (IPv4 or IPv6 literal), "portnum", port 1-65535. CLI_ERR_ADDRESS for a
 * text that is not an address, CLI_ERR_RANGE for a bad port, else 0 (the server replaces the
 * one set before). */
int config_log_syslog_server(struct cli_context *cli, int argc, char **argv);
/* The same arguments; removes the server when it is the one set, else CLI_ERR_NO_MATCH. */
int no_config_log_syslog_server(struct cli_context *cli, int argc, char **argv);
/* Empties the buffer. */
int clear_log_buf(struct cli_context *cli, int argc, char **argv);
/* Prints the buffered records, oldest first, one a line; zl is the log they came from. */
int show_logging_web_sample(struct cli_context *cli, struct zlog *zl);

#ifdef __cplusplus
}
#endif
