// The sub-agent frame against a real master: pon_snmp_init connects the PON query client, roots
// the MIB at the enterprise number of the setting and registers the groups through their
// initialisers (one stands in here, a one-row group with the one-part index functions).
#include "mgmt/pon_snmp_frame.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <sys/stat.h>

namespace {

uint32_t word;
oid test_group_oid[11];

uint8_t *find_olt(snmp_variable_entry *vp, oid *name, size_t *length, int exact, size_t *var_len,
                  WriteMethod *) {
    uint32_t index;
    if (pon_snmp_index_get(vp, name, length, &index, exact) != 0) return nullptr;
    if (exact ? index != 1 : index >= 1) return nullptr;
    pon_snmp_index_set(vp, name, length, 1);
    word = vp->magic * 10;
    *var_len = 4;
    return reinterpret_cast<uint8_t *>(&word);
}

snmp_variable_entry test_variables[] = {
    {1, ASN_INTEGER, RONLY, find_olt, 3, {1, 1, 1}},
    {2, ASN_INTEGER, RONLY, find_olt, 3, {1, 1, 2}},
};

} // namespace

// Replaces the group's placeholder initialiser.
extern "C" void init_oltObjects(struct lib_globals *zg) {
    pon_snmp_group_oid(test_group_oid, 1, 2);
    agentx_register_mib(zg, "oltObjects", test_variables, sizeof(snmp_variable_entry), 2,
                        test_group_oid, 11, 0, 0, 0, 0, 0);
}

namespace {

TEST(SnmpFrame, InitConnectsTheClientAndRegistersUnderTheEnterpriseRoot) {
    char tmpl[] = "/tmp/snmpframeXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string sock = dir + "/agentx";
    setenv("PON_AGENTX_SOCKET", sock.c_str(), 1);
    setenv("PON_SNMP_ENTERPRISE", "55555", 1);
    pon2700::Server peer;
    ASSERT_TRUE(peer.start());
    setenv("PON_SNMP_PEER_PORT", std::to_string(peer.port()).c_str(), 1);
    snmptest::Master master;
    ASSERT_TRUE(master.start(dir, sock));

    struct thread_master *tm = nullptr;
    std::promise<void> ready;
    std::thread loop([&] {
        memory_init(30);
        lib_globals *zg = lib_start();
        zg->master = tm = thread_master_create();
        pon_snmp_init(zg);
        ready.set_value();
        struct thread t;
        while (thread_fetch(tm, &t)) thread_call(&t);
    });
    ready.get_future().get();
    EXPECT_GE(sock_to_snmp, 0);
    EXPECT_EQ(peer.connections(), 1);

    const std::string g = ".1.3.6.1.4.1.55555.2.3.1.2";
    EXPECT_TRUE(master.wait_for(g + ".1.1.1.1", "INTEGER: 10")) << master.get(g + ".1.1.1.1");
    EXPECT_EQ(master.walk(".1.3.6.1.4.1.55555.2.3"),
              g + ".1.1.1.1 = INTEGER: 10\n" + g + ".1.1.2.1 = INTEGER: 20\n");
    EXPECT_NE(master.get(g + ".1.1.1.2").find("No Such Instance"), std::string::npos);

    thread_master_stop(tm);
    loop.join();
    master.stop();
    std::filesystem::remove_all(dir);
}

} // namespace
