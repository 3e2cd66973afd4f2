/* SPDX-License-Identifier: GPL-2.0 */
#ifndef XCVRMON_H
#define XCVRMON_H

#include <linux/types.h>

/* Room for the decimal text of an unlisted code. */
#define OPT_NAME_LEN 16

u8 opt_port2cpld(u8 port);
u8 opt_cpld2port(u8 cpld);
const char *opt_transid_to_name(u8 id, char *buf);
const char *opt_conntype_to_name(u8 id, char *buf);
void opt_i2c_read_port(u8 port);
void opt_dump_by_port(u8 port);

#endif
