/* Internal links between the files of liblyr; not for other folders. */
#ifndef PON_PLATFORM_LYR_LYR_PRIV_H
#define PON_PLATFORM_LYR_LYR_PRIV_H

#include "platform/lyr/lyr.h"

/* vr.cpp: the context's virtual routers and interface group. */
int lyr_vr_state_init(struct lyr_ctx *lc);
void lyr_vr_state_free(struct lyr_ctx *lc);

/* signal.cpp */
/* lib_start hands its context to a signal layer that was started without one. */
void lyr_signal_adopt_context(struct lyr_ctx *lc);
/* Forgets a context that lib_stop frees. */
void lyr_signal_drop_context(struct lyr_ctx *lc);
/* thread_fetch calls this each pass: moves signal dispatch onto the loop of the context. */
void lyr_signal_loop_pass(struct thread_master *m);
/* thread_master_free calls this before the master goes. */
void lyr_signal_master_gone(struct thread_master *m);
/* In the child after fork: the dispatch thread did not survive, start it again. */
void lyr_signal_after_fork(void);

/* loop.cpp: the registrations whose argument is `arg` are a front end's (a vty session, a web
 * connection, the SNMP sub-agent): their handlers run on the loop's handler threads holding the
 * front-end turn (frontend_turn.h), one at a time per argument and in the order the loop fetched
 * them; while one waits on a chip or an ONU, the loop goes on. on 0 forgets the argument. */
void lyr_loop_frontend(struct thread_master *m, void *arg, int on);

/* vty.cpp: sessions standing in the node of an interface that is being deleted go back to the
 * configuration node and are told so, before the interface is freed. */
void lyr_vty_interface_gone(struct lyr_ctx *lc, const void *ifp, const char *name);

/* process.cpp: the program name from compile_info_init ("" before). */
const char *lyr_progname(void);

#endif
