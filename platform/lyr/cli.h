/* liblyr command tree, CLI contexts and the vty. C-style API; implemented in C++.
 *
 * Grammar of a command string: a plain word is a keyword ("show", "0", "802.11b"); <a-b> is a
 * decimal number within its bounds; an all-upper-case word (WORD, IFNAME, PORT-LIST, F/S ...) takes
 * any one word; A.B.C.D is an IPv4 address and AA:BB:CC:DD:EE:FF a MAC address; (a|b|c) is a choice
 * of one branch (a branch may be a sequence; an empty branch makes the choice optional); {a|b|c}
 * is a group whose members may each be given once, in any order, or left out.
 *
 * Arguments handed to a handler, in grammar order: the text of every number, free word and
 * address; every word of a chosen branch (keywords in full); for a group, by the command's layout:
 *   CLI_GROUP_TYPED (0): every word of each member given, in the order typed;
 *   CLI_GROUP_SLOTS: per member in grammar order one entry per number, free word, address or
 *     choice it holds ("" when the member is absent; a choice gives the words of its branch); a
 *     member of keywords only gives one entry, its first keyword or "".
 * Absent entries are empty strings, never NULL.
 *
 * Everything here runs on the event loop's thread. */
#ifndef PON_PLATFORM_LYR_CLI_H
#define PON_PLATFORM_LYR_CLI_H

#include <stddef.h>
#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Node numbers */
enum {
    EXEC_MODE = 4,
    CONFIG_MODE = 5,
    INTERFACE_MODE = 16,
    EPON_MODE = 119,
    INTERFACE_EPON_MODE = 120,
    DBA_PROFILE_MODE = 121,
    LINE_PROFILE_MODE = 123,
    SLA_PROFILE_MODE = 124,
    SRV_PROFILE_MODE = 125,
    CLASSIF_MODE = 126,
    ACL_MODE = 128,
    TRAFFIC_PROFILE_MODE = 129,
    ALARM_PROFILE_MODE = 130,
    OPTICAL_ALARM_PROFILE_MODE = 131,
    CLI_NODE_MAX = 256
};

/* Origins of a context */
enum { CLI_ORIGIN_VTY = 1, CLI_ORIGIN_CONFIG = 2, CLI_ORIGIN_WEB = 4 };

#define CLI_PRIVILEGE_NORMAL 1
#define CLI_PRIVILEGE_MAX    15

struct cli_tree;
struct cli_context;

typedef int (*cli_out_func)(void *out_val, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
typedef int (*cli_handler)(struct cli_context *cli, int argc, char **argv);
typedef int (*cli_config_writer)(struct cli_context *cli);

enum { CLI_GROUP_TYPED = 0, CLI_GROUP_SLOTS = 1 };

struct cli_command {
    const char *str;   /* grammar */
    cli_handler func;  /* several commands may share one */
    const char **help; /* one text per word of the grammar, NULL-ended */
    int group_layout;  /* CLI_GROUP_TYPED or CLI_GROUP_SLOTS */
    int privilege;     /* 0: normal; cli_install_gen may raise it */
    int reserved;
};

struct cli_context {
    cli_out_func out_func; /* writes exactly the formatted text */
    void *out_val;         /* first argument of every out_func call */
    int origin;            /* CLI_ORIGIN_* */
    /* Node 16 and 120: the struct interface chosen by "interface IFNAME"; profile nodes: the
     * profile number, as (void *)(uintptr_t) number. */
    void *index;
    unsigned char scratch[1024] __attribute__((aligned(16)));
    int node;
    struct lyr_vr *vr;
    int privilege; /* commands installed above it are refused */
    struct lyr_ctx *lc;
    void *priv; /* the library's */
};

/* Prints through the context's output function. */
#define cli_out(cli, ...) ((cli)->out_func((cli)->out_val, __VA_ARGS__))
int cli_out_line(struct cli_context *cli, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

/* The value of a number argument as handlers take it: the decimal digits the word starts with
 * (0 when none), kept to 32 bits. */
uint32_t cli_arg_num(const char *word);

/* Makes the command tree (lc->ctree) with the default commands of nodes 4 and 5, and the vty
 * server state (lc->vty_master). 0 on success. */
int host_vty_init(struct lyr_ctx *lc);
/* Reads the saved configuration (config_file NULL or "": none) line by line, then opens the vty
 * listener on vty_port (0: any free port) on lc->master. 0 on success, -1 when the listener
 * cannot be opened (the reason is logged). */
int host_config_start(struct lyr_ctx *lc, const char *config_file, uint16_t vty_port);
/* The TCP port the vty listens on (after host_config_start), or 0. */
uint16_t host_vty_port(struct lyr_ctx *lc);
/* Closes every session and the listener and frees the tree (before lib_stop). */
void host_vty_free(struct lyr_ctx *lc);
/* Idle time-out of vty sessions in seconds (default 600; 0 never). */
void host_vty_set_timeout(struct lyr_ctx *lc, unsigned seconds);

/* Installers. 0 on success; -1 (logged) for a grammar the parser refuses, a bad node, or a help
 * array (when given) whose number of texts differs from the grammar's words: one text per word
 * in grammar order, every branch of a choice and every member of a group included. */
int cli_install(struct cli_tree *ctree, int node, struct cli_command *cmd);
int cli_install_gen(struct cli_tree *ctree, int node, int privilege, int flags,
                    struct cli_command *cmd);
/* How many commands the tree refused for their help array's length. */
int cli_help_mismatches(const struct cli_tree *ctree);
/* exit, end, quit, list, show running-config and write in the node. */
int cli_install_default(struct cli_tree *ctree, int node);
/* The node's running-configuration writer (NULL: none). */
int cli_install_config(struct cli_tree *ctree, int node, cli_config_writer writer);
/* While the saved configuration is read, a line counts as refused when its handler returns
 * non-zero or answers "% ..." or "Error..." in any case; is_refusal(answer) non-zero adds the
 * application's own refusal texts. */
void cli_set_refusal_check(struct cli_tree *ctree, int (*is_refusal)(const char *text));
/* While the calling thread reads the saved configuration, a command may leave work for the
 * read's end: fn(arg) then runs on that thread after the last line, in the order left. 0 when
 * left; -1 when the thread reads no saved configuration (the caller does the work itself). */
int cli_config_read_defer(void (*fn)(void *arg), void *arg);

/* Contexts that collect their output in a buffer (the web data service's; origin as given).
 * The context starts in node 5 with the privileged virtual router and privilege 1. */
struct cli_context *cli_context_buf_new(struct lyr_ctx *lc, int origin);
void cli_context_free(struct cli_context *cli);
/* The collected output (NUL-terminated) and its length. */
const char *cli_context_buf(struct cli_context *cli, size_t *len);
void cli_context_buf_reset(struct cli_context *cli);

/* Results of cli_execute other than the handler's own result. */
enum {
    CLI_ERR_NO_MATCH = -1,
    CLI_ERR_INCOMPLETE = -2,
    CLI_ERR_AMBIGUOUS = -3,
    CLI_ERR_RANGE = -4,
    CLI_ERR_ADDRESS = -5,
    CLI_ERR_REPEATED = -6,
    CLI_ERR_PRIVILEGE = -7,
    CLI_ERR_INVALID = -8 /* control characters, too long */
};
/* Matches one line in the context's node (then its parent nodes) and runs the handler. A refused
 * line prints its reason through the context and gives a CLI_ERR_* value; otherwise the
 * handler's result. Blank lines and lines starting with "!" do nothing and give 0. */
int cli_execute(struct cli_context *cli, const char *line);

/* Writes the running configuration through the context's output (every writer, in order). */
int cli_running_config(struct cli_context *cli);

#ifdef __cplusplus
}

#include <initializer_list>
#include <span>

/* One command as its file declares it: the node it goes in, its grammar and handler, the group
 * layout, who may use it, and one help text per word of the grammar (in grammar order, as for
 * cli_install). The installer makes the command record from it, so all of a command is written
 * once, side by side. The help texts are not copied: they live in a table at namespace scope. */
struct cli_decl {
    int node;
    const char *grammar;
    cli_handler handler;
    int group_layout = CLI_GROUP_TYPED;
    int privilege = 0; /* 0: normal */
    std::initializer_list<const char *> help;
};

/* The help text of a grammar word, for commands whose help is made from their words. */
struct cli_word_text {
    const char *word;
    const char *text;
};

/* Installs a file's declarations in their order; the tree keeps the records it makes and a copy
 * of each grammar. A declaration without help texts takes, when `words` is given, one text per
 * word of its grammar from `words` (then `fallback`); a word found in neither, a value, takes
 * "Value of <the last word found>" ("Value" when there is none). A declaration is refused as
 * cli_install_gen refuses a command, its help texts included. 0 when every one was installed,
 * else -1. */
int cli_install_decls(struct cli_tree *ctree, std::span<const cli_decl> decls,
                      const cli_word_text *words = nullptr,
                      const cli_word_text *fallback = nullptr);
#endif

#endif
