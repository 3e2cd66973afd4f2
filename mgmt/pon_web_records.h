// The driver records the web formatters read, copied into plain forms: the driver's record
// headers cannot be included beside the admission facade's.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct pon_web_version {
    uint8_t vendor_id[4];
    uint8_t model[4];
    char hw_version[9];
    char sw_version[17];
    uint8_t ctc_ver;
    char fw_version[32];
    uint8_t chip_vendor[2];
    uint8_t chip_model[2];
    uint8_t chip_revision;
    uint8_t chip_date[3];
};

constexpr size_t kPonWebVlanWords = 43; // the remote VLAN read's record
constexpr size_t kPonWebExtModelLen = 32;

// The ONU's version view; 0 and 18 (the stored answer) count as read.
bool pon_web_onu_version(uint8_t port, uint8_t onu, pon_web_version *v);
// The service profile the ONU is bound to.
bool pon_web_srv_binding(uint8_t port, uint8_t onu, uint16_t *srv_id);
// The ONU's extended model, NUL-terminated in kPonWebExtModelLen + 1 bytes.
bool pon_web_ext_model(uint8_t port, uint8_t onu, char *text);
// The UNI port's VLAN setting as the ONU reports it (kPonWebVlanWords words).
bool pon_web_port_vlan(uint8_t port, uint8_t onu, uint8_t uni, uint32_t *words);
