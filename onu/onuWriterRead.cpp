// What the running-configuration writer of one ONU reads: its configured UNI counts, proof that
// it is authorised, a copy of its configuration image and its ports' classification bindings.
#include <memory>
#include <new>

#include "onu/classif.h"
#include "onu/onuVty.h"
#include "onu/onuWriter.h"
#include "onu/onucfg.h"
#include "onu/vlanpool.h"
#include "pon/onura.h"

extern "C" int vty_epon_onu_cfg_write(cli_context *cli, uint32_t slot, uint8_t port_id,
                                      uint8_t onu_id) {
    onu_port_cap cap{};
    if (qel_epon_onucfg_onu_config_cap_get(slot, port_id, onu_id, &cap) != 0) return 0;
    auto copy = std::unique_ptr<onu_cfg_record>(new (std::nothrow) onu_cfg_record{});
    if (!copy) return 0;
    onu_auth_info info{};
    info.onu_id = onu_id;
    if (qel_epon_onura_onu_auth_info_get(slot, port_id, &info) != 0 ||
        qel_epon_onura_get_onu_cfg_info(slot, port_id, onu_id, copy.get()) != 0)
        return 0;
    onuwriter::ClassifRead classif{
        [&](uint32_t uni, uint16_t *id, uint8_t *mask) {
            return qel_epon_classif_bind_get(slot, port_id, onu_id, uni, id, mask);
        },
        [](uint16_t id, classif_entry *out) { return qel_epon_classif_entry_get(id, out); }};
    onuwriter::write_onu(cli, onu_id, cap, *copy, classif);
    return 0;
}

// The pools come before the interface blocks whose UNIs name them, each line a command of the
// configure node.
extern "C" int qel_epon_vlanpool_cfg_write(cli_context *cli, uint32_t, uint32_t, uint32_t) {
    for (uint32_t pool = 0; pool < 128; pool++) {
        vlan_pool_entry e{};
        e.pool = static_cast<uint8_t>(pool);
        if (qel_epon_poncfg_vlanpool_get(&e) != 0) continue;
        cli_out(cli, "vlan-pool add %d start-vid %d end-vid %d\n", e.pool + 1, e.start_vid + 1,
                e.end_vid + 1);
    }
    return 0;
}
