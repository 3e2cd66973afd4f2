// The command tree: installation, line execution with fall-back to parent nodes, the default
// commands, the running configuration, saving it and reading it back.
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr_sys.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <span>
#include <unistd.h>
#include <vector>

using namespace lyr_cli;

namespace {

constexpr size_t kMaxLine = 4096;

struct Node {
    bool used = false;
    bool defaults = false;
    cli_config_writer writer = nullptr;
    std::vector<Form *> forms;
    FormIndex index; // the same, as the matcher takes them
};

// What one line's execution works in, kept by the thread from line to line.
struct ExecBuffers {
    std::vector<std::string_view> words;
    std::vector<const Form *> forms;
    std::vector<char *> argv;
};

} // namespace

struct cli_tree {
    lyr_ctx *lc = nullptr;
    std::array<Node, CLI_NODE_MAX> nodes;
    std::deque<Form> storage;
    int order = 0;
    std::string config_file;
    int (*refusal_text)(const char *) = nullptr;
    int help_mismatches = 0;
    // The records cli_install_decls makes, their grammars, their NULL-ended help arrays and
    // the help texts made for values.
    std::deque<cli_command> decl_commands;
    std::deque<std::string> decl_grammars;
    std::deque<std::vector<const char *>> decl_help;
    std::deque<std::string> decl_texts;
};

namespace lyr_cli {

int parent_node(int node) {
    if (node == EXEC_MODE) return 0;
    if (node == CONFIG_MODE) return EXEC_MODE;
    return CONFIG_MODE;
}

std::vector<const Form *> node_forms(cli_tree *t, int node, int privilege) {
    std::vector<const Form *> out;
    if (!t || node <= 0 || node >= CLI_NODE_MAX) return out;
    for (const Form *f : t->nodes[node].forms)
        if (f->privilege <= privilege) out.push_back(f);
    return out;
}

std::string node_prompt(int node) {
    switch (node) {
    case EXEC_MODE: return "#";
    case CONFIG_MODE: return "(config)#";
    case INTERFACE_MODE: return "(config-if)#";
    case EPON_MODE: return "(config-epon)#";
    case INTERFACE_EPON_MODE: return "(config-if-epon)#";
    case DBA_PROFILE_MODE: return "(config-dba-profile)#";
    case LINE_PROFILE_MODE: return "(config-ont-lineprofile)#";
    case SLA_PROFILE_MODE: return "(config-ont-slaprofile)#";
    case SRV_PROFILE_MODE: return "(config-ont-srvprofile)#";
    case CLASSIF_MODE: return "(config-ont-classification)#";
    case ACL_MODE: return "(config-acl)#";
    default: return "(config-" + std::to_string(node) + ")#";
    }
}

} // namespace lyr_cli

namespace {

CtxPriv *priv_of(cli_context *cli) {
    return static_cast<CtxPriv *>(cli->priv);
}

__attribute__((format(printf, 2, 3))) int buf_out(void *val, const char *fmt, ...) {
    auto *cli = static_cast<cli_context *>(val);
    va_list ap;
    va_start(ap, fmt);
    char small[512];
    va_list ap2;
    va_copy(ap2, ap);
    int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n > 0) {
        std::string &b = priv_of(cli)->buf;
        if (static_cast<size_t>(n) < sizeof small) {
            b.append(small, static_cast<size_t>(n));
        } else {
            size_t at = b.size();
            b.resize(at + static_cast<size_t>(n) + 1);
            vsnprintf(b.data() + at, static_cast<size_t>(n) + 1, fmt, ap2);
            b.resize(at + static_cast<size_t>(n));
        }
    }
    va_end(ap2);
    return n;
}

void print_error(cli_context *cli, const Match &m, const std::vector<std::string_view> &words) {
    // Lines read from the saved configuration go to the log: name the word by position only, so
    // that no value (a password) reaches the log.
    bool quote = cli->origin != CLI_ORIGIN_CONFIG;
    std::string w;
    if (m.word >= 0 && static_cast<size_t>(m.word) < words.size()) {
        w = "word " + std::to_string(m.word + 1);
        if (quote) w += " \"" + std::string(words[static_cast<size_t>(m.word)]) + "\"";
    }
    switch (m.err) {
    case Err::Incomplete: cli_out(cli, "%% Incomplete command.\n"); break;
    case Err::Ambiguous:
        if (w.empty())
            cli_out(cli, "%% Ambiguous command.\n");
        else
            cli_out(cli, "%% Ambiguous command at %s.\n", w.c_str());
        break;
    case Err::Range:
        cli_out(cli, "%% Number out of range at %s, expected %s.\n", w.c_str(), m.expect.c_str());
        break;
    case Err::Address:
        cli_out(cli, "%% Malformed address at %s, expected %s.\n", w.c_str(), m.expect.c_str());
        break;
    case Err::Repeated: cli_out(cli, "%% Option given twice at %s.\n", w.c_str()); break;
    default: cli_out(cli, "%% Unknown command at %s.\n", w.c_str()); break;
    }
}

int err_code(Err e) {
    switch (e) {
    case Err::Incomplete: return CLI_ERR_INCOMPLETE;
    case Err::Ambiguous: return CLI_ERR_AMBIGUOUS;
    case Err::Range: return CLI_ERR_RANGE;
    case Err::Address: return CLI_ERR_ADDRESS;
    case Err::Repeated: return CLI_ERR_REPEATED;
    default: return CLI_ERR_NO_MATCH;
    }
}

// The order in which node writers run: profiles that others name come first (traffic and DBA
// before line and service), every profile before the PON interfaces, which come last.
std::vector<int> writer_order(cli_tree *t) {
    static const int fixed[] = {EXEC_MODE,         CONFIG_MODE,          INTERFACE_MODE,
                                EPON_MODE,         TRAFFIC_PROFILE_MODE, DBA_PROFILE_MODE,
                                SLA_PROFILE_MODE,  ALARM_PROFILE_MODE,   OPTICAL_ALARM_PROFILE_MODE,
                                LINE_PROFILE_MODE, SRV_PROFILE_MODE,     CLASSIF_MODE,
                                ACL_MODE};
    std::vector<int> order(std::begin(fixed), std::end(fixed));
    for (int n = 1; n < CLI_NODE_MAX; ++n)
        if (n != INTERFACE_EPON_MODE && std::find(order.begin(), order.end(), n) == order.end())
            order.push_back(n);
    order.push_back(INTERFACE_EPON_MODE);
    std::erase_if(order, [&](int n) { return !t->nodes[n].writer; });
    return order;
}

// A save writes ".NAME.save-XXXXXX" beside the file and renames it over the file; a name no
// operator gives a copy of his own.
constexpr char kTempInfix[] = ".save-";

std::string temp_prefix(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos
               ? "." + path + kTempInfix
               : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + kTempInfix;
}

// Temporary files of saves that died before their rename: regular files of that name with six
// letters or digits at the end.
void remove_stale_temporaries(const std::string &path) {
    std::string prefix = temp_prefix(path);
    size_t slash = prefix.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : prefix.substr(0, slash ? slash : 1);
    std::string lead = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent *e = readdir(d)) {
        std::string_view name(e->d_name);
        if (name.size() != lead.size() + 6 || name.substr(0, lead.size()) != lead) continue;
        std::string_view tail = name.substr(lead.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return isalnum(c & 0xff); }))
            continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

int save_file(const std::string &path, const std::string &text, std::string &why) {
    remove_stale_temporaries(path);
    std::string tmpl = temp_prefix(path) + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return -1;
    }
    // A file-size limit fails the write with EFBIG (the daemon ignores SIGXFSZ).
    bool ok = fchmod(fd, 0600) == 0 &&
              lyr_write_all(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              fsync(fd) == 0;
    int e = errno;
    if (lyr_close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(name.data(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(name.data());
        why = strerror(e);
        return -1;
    }
    return 0;
}

int cmd_configure(cli_context *cli, int, char **) {
    cli->node = CONFIG_MODE;
    cli->index = nullptr;
    return 0;
}

int cmd_exit(cli_context *cli, int, char **) {
    if (cli->node == EXEC_MODE) {
        if (cli->origin == CLI_ORIGIN_VTY) priv_of(cli)->close = true;
    } else if (cli->node == CONFIG_MODE) {
        // The saved configuration is read in the configure node and stays there.
        if (cli->origin != CLI_ORIGIN_CONFIG) cli->node = EXEC_MODE;
    } else {
        cli->node = parent_node(cli->node);
        cli->index = nullptr;
    }
    return 0;
}

int cmd_end(cli_context *cli, int, char **) {
    if (cli->node != EXEC_MODE) {
        cli->node = cli->origin == CLI_ORIGIN_CONFIG ? CONFIG_MODE : EXEC_MODE;
        cli->index = nullptr;
    }
    return 0;
}

int cmd_list(cli_context *cli, int, char **) {
    for (const Form *f : node_forms(cli->lc ? cli->lc->ctree : nullptr, cli->node, cli->privilege))
        cli_out(cli, "  %s\n", f->cmd->str);
    return 0;
}

int cmd_show_run(cli_context *cli, int, char **) {
    cli_out(cli, "Current configuration:\n!\n");
    return cli_running_config(cli);
}

int cmd_write(cli_context *cli, int, char **) {
    cli_tree *t = cli->lc ? cli->lc->ctree : nullptr;
    if (!t || t->config_file.empty()) {
        cli_out(cli, "%% No configuration file to write to.\n");
        return 1;
    }
    cli_context *b = cli_context_buf_new(cli->lc, cli->origin);
    if (!b) {
        cli_out(cli, "%% Out of memory.\n");
        return 1;
    }
    b->vr = cli->vr;
    b->privilege = cli->privilege;
    cli_running_config(b);
    std::string why;
    int rc = save_file(t->config_file, priv_of(b)->buf, why);
    cli_context_free(b);
    if (rc != 0) {
        cli_out(cli, "%% Can't save the configuration to %s: %s\n", t->config_file.c_str(),
                why.c_str());
        zlog_err(cli->lc, "vty: saving the configuration to %s failed: %s", t->config_file.c_str(),
                 why.c_str());
        return 1;
    }
    cli_out(cli, "[OK]\n");
    return 0;
}

const cli_decl kConfigureDecls[] = {
    {.node = EXEC_MODE,
     .grammar = "configure terminal",
     .handler = cmd_configure,
     .help = {"Enter the configuration mode", "Configure from the terminal"}},
};
// Every node's, installed in the node given.
const cli_decl kDefaultDecls[] = {
    {.node = 0, .grammar = "exit", .handler = cmd_exit, .help = {"Leave the current mode"}},
    {.node = 0, .grammar = "quit", .handler = cmd_exit, .help = {"Leave the current mode"}},
    {.node = 0, .grammar = "end", .handler = cmd_end, .help = {"Return to the exec mode"}},
    {.node = 0, .grammar = "list", .handler = cmd_list, .help = {"List the commands of this mode"}},
    {.node = 0,
     .grammar = "show running-config",
     .handler = cmd_show_run,
     .help = {"Show running system information", "The running configuration"}},
    {.node = 0,
     .grammar = "write",
     .handler = cmd_write,
     .help = {"Save the running configuration to the configuration file"}},
};

bool has_control(std::string_view s) {
    // Without an early return the loop runs many bytes a step: every line is clean.
    unsigned bad = 0;
    for (unsigned char c : s)
        bad |= (unsigned(c < 0x20) & unsigned(c != '\t')) | unsigned(c == 0x7f);
    return bad != 0;
}

// Refused lines logged in full; beyond them only their number is told, at the end.
constexpr unsigned kRefusalsLogged = 20;
constexpr size_t kLoggedTextMax = 200;

const char *file_kind(mode_t m) {
    if (S_ISDIR(m)) return "a directory";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}

// A handler refuses with a result other than 0, a library message ("% ..."), an error text
// ("Error: ...", "ERROR: ...", "  Error, check ...") or a text the application calls a refusal.
bool refused(lyr_ctx *lc, int rc, const std::string &out) {
    if (rc != 0) return true;
    size_t at = out.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    if (out[at] == '%' || strncasecmp(out.c_str() + at, "error", 5) == 0) return true;
    cli_tree *t = lc->ctree;
    return t && t->refusal_text && t->refusal_text(out.c_str() + at);
}

// A handler's answer as the log shows it: cut to a bounded length, bytes outside printable
// ASCII escaped.
std::string shown_text(std::string_view line) {
    std::string s;
    for (unsigned char c : line.substr(0, kLoggedTextMax)) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            s += char(c);
        } else {
            char b[5];
            snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        }
    }
    if (line.size() > kLoggedTextMax) s += "...";
    return s;
}

// Work the commands of a saved configuration leave for the read's end, on the reading thread.
struct Deferred {
    void (*fn)(void *);
    void *arg;
};
thread_local std::vector<Deferred> *t_deferred = nullptr;

// Collects the read's deferred work while it lives; run() does it, in the order left.
struct ReadDeferrals {
    std::vector<Deferred> work;
    std::vector<Deferred> *outer;
    ReadDeferrals() : outer(t_deferred) { t_deferred = &work; }
    ~ReadDeferrals() {
        run();
        t_deferred = outer;
    }
    ReadDeferrals(const ReadDeferrals &) = delete;
    ReadDeferrals &operator=(const ReadDeferrals &) = delete;
    void run() {
        // What the work itself defers runs at once: the read is over.
        t_deferred = outer;
        std::vector<Deferred> now;
        now.swap(work);
        for (const Deferred &d : now) d.fn(d.arg);
    }
};

void read_config(lyr_ctx *lc, const std::string &path) {
    // O_NOFOLLOW where others may plant a link (a world-writable directory).
    std::string dir =
        path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    struct stat st;
    // Non-blocking: a FIFO without a writer must not hold start-up.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (stat(dir.empty() ? "." : dir.c_str(), &st) == 0 && (st.st_mode & S_IWOTH))
        flags |= O_NOFOLLOW;
    int fd;
    do fd = open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        zlog_warn(lc, "vty: can't open the configuration file %s: %s", path.c_str(),
                  strerror(errno));
        return;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        zlog_err(lc, "vty: the configuration file %s is %s: not read, starting with the defaults",
                 path.c_str(), file_kind(st.st_mode));
        lyr_close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "r");
    if (!f) {
        lyr_close(fd);
        return;
    }
    cli_context *cli = cli_context_buf_new(lc, CLI_ORIGIN_CONFIG);
    if (!cli) {
        fclose(f);
        return;
    }
    cli->privilege = CLI_PRIVILEGE_MAX;
    char *buf = nullptr;
    size_t cap = 0;
    unsigned lineno = 0, failed = 0;
    bool section_refused = false; // the last unindented line was refused
    // The line itself is not logged: it may hold a password.
    auto refuse = [&](const char *why) {
        if (++failed > kRefusalsLogged) return;
        zlog_warn(lc, "config %s line %u: %s", path.c_str(), lineno, shown_text(why).c_str());
        if (failed == kRefusalsLogged)
            zlog_warn(lc, "config %s: further refused lines are counted, not logged", path.c_str());
    };
    ReadDeferrals deferred;
    ssize_t n;
    for (;;) {
        errno = 0;
        n = getline(&buf, &cap, f);
        if (n < 0) {
            if (errno == EINTR) {
                clearerr(f);
                continue;
            }
            break;
        }
        ++lineno;
        std::string_view line(buf, static_cast<size_t>(n));
        bool indented = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                                 line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() &&
               (line.front() == ' ' || line.front() == '\t' || line.front() == '\r'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '!') continue;
        if (!indented) section_refused = false;
        if (indented && section_refused) {
            // The section's own line failed: its lines would run in the wrong node.
            refuse("% skipped, its section could not be entered");
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            // Read as text the line would end at the NUL and run cut short.
            refuse("% Invalid command line (control character or too long).");
            continue;
        }
        // Ended in place (getline's buffer holds a byte past every line): no copy a line.
        char *text = buf + (line.data() - buf);
        text[line.size()] = 0;
        std::string &out = priv_of(cli)->buf;
        out.clear();
        int rc = cli_execute(cli, text);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        for (char &c : out)
            if (c == '\r' || c == '\n') c = ' ';
        if (refused(lc, rc, out)) {
            if (!indented) section_refused = true;
            refuse(out.empty() ? "% refused" : out.c_str());
        } else if (!out.empty()) {
            zlog_info(lc, "config %s line %u: %s", path.c_str(), lineno, shown_text(out).c_str());
        }
    }
    free(buf);
    fclose(f);
    cli_context_free(cli);
    deferred.run();
    if (failed > kRefusalsLogged)
        zlog_warn(lc, "config %s: %u more refused lines not logged", path.c_str(),
                  failed - kRefusalsLogged);
    zlog_info(lc, "vty: read %u lines of %s, %u refused", lineno, path.c_str(), failed);
}

} // namespace

namespace lyr_cli {

void context_init(cli_context *cli, lyr_ctx *lc, int origin, int privilege) {
    cli->origin = origin;
    cli->lc = lc;
    cli->node = origin == CLI_ORIGIN_VTY ? EXEC_MODE : CONFIG_MODE;
    cli->vr = lc ? lc->vr_privileged : nullptr;
    cli->privilege = privilege;
}

void context_help(cli_context *cli, const std::string &line, bool partial,
                  std::vector<HelpItem> &out) {
    cli_tree *t = cli->lc ? cli->lc->ctree : nullptr;
    auto words = split_words(line);
    if (partial && words.empty()) return;
    // A complete keyword wins over abbreviations in every node the line may fall back to.
    std::vector<const Form *> all;
    for (int n = cli->node; n > 0; n = parent_node(n)) {
        auto f = node_forms(t, n, cli->privilege);
        all.insert(all.end(), f.begin(), f.end());
    }
    auto full = full_words(all, words, partial ? words.size() - 1 : words.size());
    for (int n = cli->node; n > 0; n = parent_node(n))
        help_words(node_forms(t, n, cli->privilege), words, partial, out, &full);
}

cli_tree *tree_new(lyr_ctx *lc) {
    auto *t = new (std::nothrow) cli_tree;
    if (!t) return nullptr;
    t->lc = lc;
    if (cli_install_default(t, EXEC_MODE) != 0 || cli_install_default(t, CONFIG_MODE) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

void tree_free(lyr_ctx *lc) {
    if (!lc) return;
    delete lc->ctree;
    lc->ctree = nullptr;
}

void config_read(lyr_ctx *lc, const char *path) {
    if (!lc || !lc->ctree) return;
    lc->ctree->config_file = path ? path : "";
    if (path && *path) read_config(lc, path);
}

} // namespace lyr_cli

extern "C" {

void cli_set_refusal_check(struct cli_tree *ctree, int (*is_refusal)(const char *text)) {
    if (ctree) ctree->refusal_text = is_refusal;
}

int cli_config_read_defer(void (*fn)(void *arg), void *arg) {
    if (!fn || !t_deferred) return -1;
    try {
        t_deferred->push_back({fn, arg});
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}

int cli_out_line(struct cli_context *cli, const char *fmt, ...) {
    if (!cli || !cli->out_func) return -1;
    va_list ap;
    va_start(ap, fmt);
    char *s = nullptr;
    int n = vasprintf(&s, fmt, ap);
    va_end(ap);
    if (n < 0) return -1;
    cli->out_func(cli->out_val, "%s", s);
    free(s);
    return n;
}

uint32_t cli_arg_num(const char *word) {
    // Plain digits (what the matcher hands over for a number) without the library's locale and
    // sign handling; anything else as strtoul reads it.
    uint64_t v = 0;
    size_t n = 0;
    for (; word[n] >= '0' && word[n] <= '9' && n < 20; ++n) v = v * 10 + uint64_t(word[n] - '0');
    if (n > 0 && n < 20 && word[n] == 0) return static_cast<uint32_t>(v);
    return static_cast<uint32_t>(strtoul(word, nullptr, 10));
}

int cli_install_gen(struct cli_tree *ctree, int node, int privilege, int flags,
                    struct cli_command *cmd) {
    if (!ctree || !cmd || !cmd->func || node <= 0 || node >= CLI_NODE_MAX) {
        zlog_err(ctree ? ctree->lc : nullptr, "cli: refused to install a command in node %d", node);
        return -1;
    }
    Form f;
    if (!f.g.parse(cmd->str)) {
        zlog_err(ctree->lc, "cli: bad command \"%s\": %s", cmd->str ? cmd->str : "",
                 f.g.error.c_str());
        return -1;
    }
    // A help array shifted or cut short shows the operator the wrong text at `?`; a command
    // without any help array shows none and is left to the tree's own checks.
    if (cmd->help) {
        int given = 0;
        while (cmd->help[given]) ++given;
        if (given != f.g.words) {
            ++ctree->help_mismatches;
            zlog_err(ctree->lc, "cli: refused \"%s\" in node %d: %d help texts for %d words",
                     cmd->str, node, given, f.g.words);
            return -1;
        }
    }
    f.cmd = cmd;
    f.privilege = std::max({privilege, cmd->privilege, CLI_PRIVILEGE_NORMAL});
    f.order = ctree->order++;
    f.slots = cmd->group_layout == CLI_GROUP_SLOTS;
    ctree->storage.push_back(std::move(f));
    ctree->nodes[node].used = true;
    ctree->nodes[node].forms.push_back(&ctree->storage.back());
    ctree->nodes[node].index.add(&ctree->storage.back());
    return 0;
}

int cli_help_mismatches(const struct cli_tree *ctree) {
    return ctree ? ctree->help_mismatches : 0;
}

int cli_install(struct cli_tree *ctree, int node, struct cli_command *cmd) {
    return cli_install_gen(ctree, node, CLI_PRIVILEGE_NORMAL, 0, cmd);
}

int cli_install_default(struct cli_tree *ctree, int node) {
    if (!ctree || node <= 0 || node >= CLI_NODE_MAX) return -1;
    Node &n = ctree->nodes[node];
    if (n.defaults) return 0;
    n.defaults = true;
    int rc = 0;
    if (node == EXEC_MODE) rc |= cli_install_decls(ctree, kConfigureDecls);
    for (cli_decl d : kDefaultDecls) {
        d.node = node;
        rc |= cli_install_decls(ctree, {&d, 1});
    }
    return rc ? -1 : 0;
}

int cli_install_config(struct cli_tree *ctree, int node, cli_config_writer writer) {
    if (!ctree || node <= 0 || node >= CLI_NODE_MAX) return -1;
    ctree->nodes[node].used = true;
    ctree->nodes[node].writer = writer;
    return 0;
}

struct cli_context *cli_context_buf_new(struct lyr_ctx *lc, int origin) {
    auto *cli = static_cast<cli_context *>(calloc(1, sizeof(cli_context)));
    if (!cli) return nullptr;
    auto *p = new (std::nothrow) CtxPriv;
    if (!p) {
        free(cli);
        return nullptr;
    }
    p->buffered = true;
    cli->priv = p;
    cli->out_func = buf_out;
    cli->out_val = cli;
    context_init(cli, lc, origin, CLI_PRIVILEGE_NORMAL);
    cli->node = CONFIG_MODE;
    return cli;
}

void cli_context_free(struct cli_context *cli) {
    if (!cli) return;
    delete priv_of(cli);
    free(cli);
}

const char *cli_context_buf(struct cli_context *cli, size_t *len) {
    CtxPriv *p = cli ? priv_of(cli) : nullptr;
    if (!p) {
        if (len) *len = 0;
        return "";
    }
    if (len) *len = p->buf.size();
    return p->buf.c_str();
}

void cli_context_buf_reset(struct cli_context *cli) {
    if (cli && cli->priv) priv_of(cli)->buf.clear();
}

int cli_execute(struct cli_context *cli, const char *line) {
    if (!cli || !line) return CLI_ERR_INVALID;
    std::string_view l(line);
    if (l.size() > kMaxLine || has_control(l)) {
        cli_out(cli, "%% Invalid command line (control character or too long).\n");
        return CLI_ERR_INVALID;
    }
    Lease<ExecBuffers> bufs;
    std::vector<std::string_view> &words = bufs->words;
    split_words(l, words);
    if (words.empty() || words[0].front() == '!') return 0;
    cli_tree *t = cli->lc ? cli->lc->ctree : nullptr;
    if (!t) {
        cli_out(cli, "%% No command tree.\n");
        return CLI_ERR_NO_MATCH;
    }
    int start = (cli->node > 0 && cli->node < CLI_NODE_MAX) ? cli->node : EXEC_MODE;
    Match best_err;
    int where = 0;
    Match m;
    std::vector<const Form *> &forms = bufs->forms;
    // Where the forms come from: all a node has, those the line's keywords can select, or of
    // those only the ones its whole keywords select.
    enum class Look { All, Narrowed, Whole };
    // From the node up; false when a look at whole keywords could not settle the reading: it
    // left forms out and its reading does not beat every one of them (see exact_candidates).
    auto find = [&](const std::vector<bool> &full, Look look = Look::All) {
        bool have_err = false;
        where = 0;
        for (int n = start; n > 0; n = parent_node(n)) {
            const FormIndex &index = t->nodes[n].index;
            int pruned = -1;
            if (look == Look::Whole)
                pruned = index.exact_candidates(words, forms);
            else
                index.candidates(words, forms, look == Look::Narrowed);
            m = match_words(forms, words, &full);
            if (pruned >= 0 &&
                !(m.form && !m.abbreviated && m.exact_lead > static_cast<size_t>(pruned)))
                return false;
            if (m.form) {
                where = n;
                return true;
            }
            if (!have_err || m.progress > best_err.progress) {
                best_err = m;
                have_err = true;
            }
        }
        return true;
    };
    // A line of full keywords (as the saved configuration has) is read among the forms it can
    // select, first among those its whole keywords select; the other forms matter only to an
    // abbreviation or a refusal, looked at in full.
    static const std::vector<bool> none;
    if (!find(none, Look::Whole)) find(none, Look::Narrowed);
    if (!where || m.abbreviated) find(none);
    if (!where || m.abbreviated) {
        // A complete keyword wins over abbreviations in every node the line may fall back to
        // (a line of full keywords, as the saved configuration has, needs no second look).
        std::vector<const Form *> all;
        for (int n = start; n > 0; n = parent_node(n)) {
            t->nodes[n].index.candidates(words, forms);
            all.insert(all.end(), forms.begin(), forms.end());
        }
        auto full = full_words(all, words, words.size());
        if (!full.empty()) find(full);
    }
    if (!where) {
        print_error(cli, best_err, words);
        return err_code(best_err.err);
    }
    if (m.form->privilege > cli->privilege) {
        cli_out(cli, "%% Permission denied.\n");
        return CLI_ERR_PRIVILEGE;
    }
    std::vector<char *> &argv = bufs->argv;
    argv.clear();
    for (std::string &a : m.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(m.argv.size());

    if (where == start) return m.form->cmd->func(cli, argc, argv.data());
    if (where == EXEC_MODE && start != EXEC_MODE) {
        // An exec command given in a configuration node runs there without leaving it.
        int node = cli->node;
        void *index = cli->index;
        cli->node = EXEC_MODE;
        int rc = m.form->cmd->func(cli, argc, argv.data());
        if (cli->node == EXEC_MODE) {
            cli->node = node;
            cli->index = index;
        }
        return rc;
    }
    // A configure-node command given in a sub-node moves the context to the configure node.
    cli->node = where;
    cli->index = nullptr;
    return m.form->cmd->func(cli, argc, argv.data());
}

int cli_running_config(struct cli_context *cli) {
    cli_tree *t = cli && cli->lc ? cli->lc->ctree : nullptr;
    if (!t) return -1;
    for (int n : writer_order(t)) t->nodes[n].writer(cli);
    return 0;
}

} // extern "C"

namespace {

// The last entry of the word in `table`, or with `first` the first one.
const char *word_text(const cli_word_text *table, const std::string &word, bool first) {
    const char *t = nullptr;
    for (const cli_word_text *e = table; e && e->word && !(first && t); ++e)
        if (word == e->word) t = e->text;
    return t;
}

// One text per word of the grammar, a word being what lies between the grammar's separators.
void words_help(cli_tree *t, const char *grammar, const cli_word_text *words,
                const cli_word_text *fallback, std::vector<const char *> &out) {
    std::string prev, word;
    auto flush = [&] {
        if (word.empty()) return;
        const char *text = word_text(words, word, false);
        if (!text) text = word_text(fallback, word, true);
        if (!text) {
            text = t->decl_texts.emplace_back(prev.empty() ? "Value" : "Value of " + prev).c_str();
        } else {
            prev = word;
        }
        out.push_back(text);
        word.clear();
    };
    for (const char *p = grammar; *p; ++p) {
        if (strchr(" (){}|", *p)) {
            flush();
            continue;
        }
        word += *p;
    }
    flush();
}

} // namespace

int cli_install_decls(struct cli_tree *ctree, std::span<const cli_decl> decls,
                      const cli_word_text *words, const cli_word_text *fallback) {
    if (!ctree) return -1;
    int rc = 0;
    for (const cli_decl &d : decls) {
        const char *grammar =
            d.grammar ? ctree->decl_grammars.emplace_back(d.grammar).c_str() : nullptr;
        std::vector<const char *> &help = ctree->decl_help.emplace_back(d.help);
        if (help.empty() && words && grammar) words_help(ctree, grammar, words, fallback, help);
        help.push_back(nullptr);
        cli_command &cmd = ctree->decl_commands.emplace_back(
            cli_command{grammar, d.handler, help.data(), d.group_layout, 0, 0});
        if (cli_install_gen(ctree, d.node, d.privilege, 0, &cmd) != 0) rc = -1;
    }
    return rc;
}
