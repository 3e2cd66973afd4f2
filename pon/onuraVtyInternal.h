// Shared between the admission command files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lyr/cli.h"

// Copies an operator's LOID ("loid") or password ("pwd") into its zero-padded field; false after
// printing the refusal of a text that is empty, too long, holds a blank or control character, or
// begins or ends with a character the key may not have there.
bool onura_copy_key(cli_context *cli, const char *text, uint8_t *field, size_t size,
                    const char *what);
// A profile group's keyword ("...-id" or "...-name") and value into *id, the name resolved
// through the line or service profile store; false after a printed refusal.
bool onura_profile_group(cli_context *cli, const char *kw, const char *val, bool line,
                         uint16_t *id);
// The authorisation commands in the installation order's stages 0-3, and the modify commands.
void onura_auth_cmd_install(cli_tree *t, int stage);
void onura_modify_cmd_install(cli_tree *t);
// The ONU auto-aging commands of the configure and exec nodes.
void onura_auto_aging_cmd_install(cli_tree *t);
// The predetermined-profile commands of the PON interface node.
void onura_predetermine_cmd_install(cli_tree *t);
