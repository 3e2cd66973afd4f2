// PLACEHOLDER until the VoIP, CATV receiver, port classification and customer variant 1 builders
// land: nothing is sent and the caller hears 1. Weak, so the real definitions replace these.
#include "oam/oamVarPlaceholder.h"

// Supplies fallback bodies for the builders declared in oamVarPlaceholder.h; they read no
// argument, start no exchange and return 1, the value of OAM_VAR_REFUSED in oam_var.h. The macro
// marks each one weak, so a strong definition elsewhere wins at link time without a duplicate
// symbol error.
#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

// C linkage leaves parameter types out of the symbol, so a replacement with a different parameter
// list would still link. Including the shared header in its source lets the compiler catch the
// mismatch.
PON_PLACEHOLDER int32_t qel_epon_onu_voip_pots_h248_user_tid_set(uint32_t, uint32_t, uint32_t,
                                                                 uint32_t, const char *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_pots_sip_user_para(uint32_t, uint32_t, uint32_t, uint32_t,
                                                             const struct voip_sip_user_cfg *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_pots_admin(uint32_t, uint32_t, uint32_t, uint32_t,
                                                     uint8_t) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_h248_rip_tid_config(uint32_t, uint32_t, uint32_t,
                                                              const struct voip_rtp_tid_cfg *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_h248_para_config(uint32_t, uint32_t, uint32_t,
                                                           const struct voip_h248_cfg *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_sip_para_config(uint32_t, uint32_t, uint32_t,
                                                          const struct voip_sip_cfg *) {
    return 1;
}
// The record arrives without a length, so a real definition must know its extent from the record's
// own layout.
PON_PLACEHOLDER int32_t qel_epon_onu_voip_sip_digit_map(uint32_t, uint32_t, uint32_t,
                                                        const uint8_t *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_global_para(uint32_t, uint32_t, uint32_t,
                                                      const struct voip_global_cfg *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_voip_fax_modem(uint32_t, uint32_t, uint32_t,
                                                    const struct voip_fax_modem_cfg *) {
    return 1;
}
PON_PLACEHOLDER int32_t qel_epon_onu_nscrtv_catv_admin(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 1;
}
// Both actions end the same way: a clear (2) answers 1 just like an add (1), and entry is not
// touched, so null is harmless here.
PON_PLACEHOLDER int32_t qel_epon_onu_port_classif_set(uint32_t, uint32_t, uint32_t, uint32_t,
                                                      uint8_t, const struct classif_entry *) {
    return 1;
}
PON_PLACEHOLDER int32_t ctc_epon_onu_port_kadrel_speed_duplex_set(uint32_t, uint32_t, uint32_t,
                                                                  uint32_t, uint8_t, uint8_t) {
    return 1;
}

} // extern "C"
