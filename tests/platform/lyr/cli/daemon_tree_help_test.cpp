// The daemon's own command tree, as start-up installs it with every optional group: every
// command's help array has one text per word, so the installer refused none, and every word of
// every form has a help text, so that `?` never lists a word without saying what it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ponStart.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr.h"

using namespace lyr_cli;

namespace {

// The words of a grammar by their help index; `named` marks the free words that are names an
// operator gives (a NAME-like placeholder, or the value after a keyword such as profile-name),
// not the interface names the box has.
void collect(const Seq &s, std::vector<std::string> &out, std::vector<bool> &named) {
    const Elem *prev = nullptr;
    for (const Elem &e : s) {
        if (e.kind == Elem::Word) {
            if (e.help >= 0 && static_cast<size_t>(e.help) < out.size()) {
                out[e.help] = e.text;
                named[e.help] =
                    e.word == WordKind::Free && e.text != "IFNAME" &&
                    (e.text.find("NAME") != std::string::npos ||
                     (prev && prev->word == WordKind::Keyword && prev->text.ends_with("name")));
            }
            prev = &e;
            continue;
        }
        prev = nullptr;
        for (const Seq &a : e.alts) collect(a, out, named);
    }
}

} // namespace

TEST(DaemonCommandTree, EveryWordHasItsHelpAndNamesTheirLengthLimit) {
    setenv("PON_ACL_COMMANDS", "1", 1);
    memory_init(1);
    lyr_ctx *lc = lib_start();
    ASSERT_NE(lc, nullptr);
    lc->master = thread_master_create();
    ASSERT_EQ(host_vty_init(lc), 0);
    qel_epon_cmd_init(lc);
    // Each refusal is logged (standard error) with the command and its two counts.
    EXPECT_EQ(0, cli_help_mismatches(lc->ctree)) << "commands refused for their help arrays";

    size_t forms = 0, words = 0;
    std::vector<std::string> empty, unlimited;
    for (int node = 1; node < CLI_NODE_MAX; ++node) {
        for (const Form *f : node_forms(lc->ctree, node, CLI_PRIVILEGE_MAX)) {
            ++forms;
            std::vector<std::string> text(static_cast<size_t>(f->g.words));
            std::vector<bool> named(text.size());
            collect(f->g.top, text, named);
            const char *const *help = f->cmd->help;
            bool ended = !help;
            for (int i = 0; i < f->g.words; ++i) {
                ++words;
                const char *h = ended ? nullptr : help[i];
                if (!h) ended = true;
                if (!h || !*h)
                    empty.push_back("node " + std::to_string(node) + ": \"" + f->cmd->str +
                                    "\" word " + std::to_string(i + 1) + " " + text[i]);
                else if (named[i] && !strstr(h, "characters"))
                    unlimited.push_back("node " + std::to_string(node) + ": \"" + f->cmd->str +
                                        "\" word " + std::to_string(i + 1) + " " + text[i] +
                                        ": \"" + h + "\"");
            }
        }
    }
    EXPECT_GT(forms, 300u);
    std::string list;
    for (const std::string &e : empty) list += e + "\n";
    EXPECT_TRUE(empty.empty()) << empty.size() << " of " << words << " words without help:\n"
                               << list;
    list.clear();
    for (const std::string &e : unlimited) list += e + "\n";
    EXPECT_TRUE(unlimited.empty())
        << unlimited.size() << " name arguments whose help gives no length limit:\n"
        << list;
    host_vty_free(lc);
}
