// Command tree internals shared by the tree and the vty (internal to liblyr).
#ifndef PON_PLATFORM_LYR_CLI_TREE_H
#define PON_PLATFORM_LYR_CLI_TREE_H

#include <string>
#include <vector>

#include "platform/lyr/cli.h"
#include "platform/lyr/cli_grammar.h"

namespace lyr_cli {

// Library part of a context (cli_context.priv).
struct CtxPriv {
    std::string buf;       // collected output of buffer contexts
    bool close = false;    // "exit" in the exec node of a vty session
    bool buffered = false; // the context and this record were made by cli_context_buf_new
    void *session = nullptr;
};

// The node a line falls back to when it does not match (0 for none).
int parent_node(int node);
// Forms of a node that a context of `privilege` may use.
std::vector<const Form *> node_forms(cli_tree *t, int node, int privilege);
// Help items for a partial line in the context's node and its parents.
void context_help(cli_context *cli, const std::string &line, bool partial,
                  std::vector<HelpItem> &out);
std::string node_prompt(int node);
// Makes the tree of a library context (lc->ctree) with the defaults of nodes 4 and 5.
cli_tree *tree_new(lyr_ctx *lc);
void tree_free(lyr_ctx *lc);
// Keeps the configuration file for "write" and reads it (NULL or "": none).
void config_read(lyr_ctx *lc, const char *path);
// Initialises a context for the tree's library context.
void context_init(cli_context *cli, lyr_ctx *lc, int origin, int privilege);

} // namespace lyr_cli

#endif
