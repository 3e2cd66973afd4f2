// What the PON command tests share: a private runtime root, the library context as the daemon
// makes it (event-loop master, command tree, the eight PON interfaces pon1..pon8 at 5003-5010)
// and a buffer context in the configure node at full privilege.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

class PonCliTest : public ::testing::Test {
  protected:
    // The context with its interfaces; the caller installs its command groups next.
    void start_library(const char *tag);
    // The buffer context the commands run in; after the installs.
    void open_context();
    void TearDown() override;

    // Runs one line in the context's node; the output it printed. rc_ holds the result.
    std::string run(const std::string &line);
    std::string running();
    void read_config(const std::string &text);

    lyr_ctx *lc_ = nullptr;
    cli_context *cli_ = nullptr;
    std::string dir_;
    int rc_ = 0;
};
