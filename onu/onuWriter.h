// The running-configuration lines of one ONU from a copy of its configuration image, apart from
// the reads that fetch the copy (vty_epon_onu_cfg_write, onuVty.h).
#pragma once

#include <cstdint>
#include <functional>

#include "onu/classif.h"
#include "onu/onucfg.h"
#include "platform/lyr/cli.h"

namespace onuwriter {

// How the writer reads an Ethernet UNI's classification binding and the bound entry; results
// are the classification table's codes (29: the port does not exist).
struct ClassifRead {
    std::function<uint32_t(uint32_t uni, uint16_t *id, uint8_t *mask)> bind;
    std::function<uint32_t(uint16_t id, classif_entry *out)> entry;
};

// Writes the lines of ONU id onu_id (0-63) with its configured UNI counts.
void write_onu(cli_context *cli, uint8_t onu_id, const onu_port_cap &cap, const onu_cfg_record &c,
               const ClassifRead &classif);

} // namespace onuwriter
