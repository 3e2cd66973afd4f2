// A command tree with the PON port commands and debug switches, eight PON interfaces and a
// recording stand-in of the driver behind the real adapter: its cases keep each port's settings
// (compare and store, 8 when unchanged, as the driver does) and log every call they receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/epon_drv_db.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "pon_cli_fixture.h"

struct AdapterCall {
    uint32_t table; // HW_OLT_GET or HW_OLT_SET
    uint32_t cmd;
    uint32_t port;
    const void *buf;
    std::vector<uint8_t> bytes; // what a set's buffer held (its known size)
};

struct FakeDriver {
    pon_port_cfg_info port[8];
    uint32_t result_override = 0; // non-zero: every case answers this instead
    std::vector<AdapterCall> calls;

    void defaults();
    // Registers the recording case of every OLT command the PON port facade uses but the
    // adapter's own (slot operation, driver debug filter).
    void install();
    std::vector<AdapterCall> take();
};
FakeDriver &fake_driver();

class PonIf : public PonCliTest {
  protected:
    void SetUp() override;
    std::string node_ifname() const;
};
