// Emulated ONUs: identity, the OAM responder (Information negotiation, CTC/NSCRTV/private
// extended OAM over a variable store, authentication, software download, DBA, bulk alarms,
// event notifications) and the per-ONU fault knobs.
#ifndef PON_SIM_BOARDSIM_ONU_H
#define PON_SIM_BOARDSIM_ONU_H

#include <stdint.h>

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace boardsim {

using Mac = std::array<uint8_t, 6>;
using Bytes = std::vector<uint8_t>;

constexpr size_t kOnusPerPon = 64;
constexpr size_t kOnusTotal = 512;
constexpr size_t kOamMax = 1518;

// Store namespaces: each OUI keeps its own variables.
enum OuiClass : uint8_t { kOuiCtc = 0, kOuiNscrtv, kOuiMaker, kOuiMaker2, kOuiMacTable, kOuiNone };
OuiClass oui_class(const uint8_t *oui);
const uint8_t *oui_bytes(OuiClass c);

struct OnuIdentity {
    Mac mac{};
    uint16_t rtt = 500;
    std::string loid;     // at most 24 characters
    std::string password; // at most 12; never logged
    std::vector<uint8_t> versions{0x30, 0x21, 0x20};
    std::string vendor = "BSIM", model = "ONU1", hw = "HW-1.0", sw = "SW-1.0.0";
    std::string fw = "FW-1.0.0";
    std::array<uint8_t, 8> chipset{{'B', 'S', 0x00, 0x01, 0x01, 0x26, 0x12, 0x19}};
    uint8_t onu_type = 1, llids = 1, ge = 1, fe = 0, pots = 2, catv = 0, wlan = 0;
    uint8_t us_queues = 8, us_per_port = 8, ds_queues = 8, ds_per_port = 8;
    uint8_t ipv6 = 1, power_ctrl = 1, sla = 1;
    Bytes cap1, cap2, cap3; // raw values override the fields above
    std::vector<uint32_t> fastleave{0x00000000, 0x00000001};
    std::array<uint16_t, 5> optical{{0x1900, 0x8000, 0x0BB8, 0x3A98, 0x2710}};
    bool no_ctc = false;       // answers Information without the extended TLV
    uint32_t keepalive_ms = 0; // Information OAMPDUs without the extended TLV every t ms
};

// A number in C notation (decimal, 0x hex, 0 octal); ok becomes false unless all of s is one
// that a long holds.
long num(const std::string &s, bool &ok);

// Reads "key=value" words into an identity; false names the first bad word in `bad`.
bool parse_identity(const std::vector<std::string> &words, size_t from, OnuIdentity &id,
                    std::string &bad);

// A fault knob, matched against the request's kind, first variable and the ONU's request count.
// kind: 0x100 Information, 0x101 any, otherwise the extended opcode (0x01 get ...).
struct OnuKnob {
    int kind = 0x101, branch = -1, leaf = -1;
    int next = -1; // applies to the next N requests; -1 for ever
    bool silence = false;
    int drop = 0;          // drop the first k transmissions of each request
    uint32_t delay_ms = 0; // every answer this much later
    uint32_t late_ms = 0;  // the first transmission answered this much later, repeats ignored
    int dup = 0;           // answer 1 + n times
    int truncate = -1;     // cut the answer at byte b
    int width = -1;        // lie about the first container's width
    int count = -1;        // lie about the count
    int refuse = 0;        // 0x86 / 0x87 instead of the value or the verdict
    bool lose = false;     // the LLID is lost instead of an answer
    bool echo = false;     // answer with the request's opcode
    bool other_oui = false;
    bool wrong_block = false;
    int busy = -1;         // "still writing" n times before the end of download succeeds
    int code = -1;         // response code of end, activate and commit answers
    int error = -1;        // software download answered with error 5 and this code
    bool restart = false;  // activation: restart into the new image without an answer
    int split = 0;         // containers of at most n value bytes
    bool evt_zero = false; // event TLV of length 0 after the good ones
};
bool parse_knob(const std::vector<std::string> &words, size_t from, OnuKnob &k, std::string &bad);

struct VarKey {
    uint8_t ns = 0, branch = 0;
    uint16_t leaf = 0;
    Bytes instance; // instance container value, then the selector of keyed variables
    bool operator<(const VarKey &o) const;
};
std::string describe(const VarKey &k);

struct SetRecord {
    uint64_t t_ms;
    VarKey key;
    std::vector<Bytes> value;
};

struct OnuFrame {
    uint64_t t_ms;
    bool to_onu;
    int tx; // transmission number of this request (1 for the first), 0 upstream
    std::string summary;
};

// What the responder asks of the board besides its answers.
enum class OnuAction { None, Lose, Reset, Reboot, Laser };

struct OamOut {
    uint32_t delay_ms;
    Bytes frame;
};

struct LearnedMac {
    Mac mac;
    uint16_t vlan;
    uint8_t ports;
};

struct Onu {
    uint16_t pon = 0;
    uint16_t llid = 0;
    Mac mac{};
    std::deque<Bytes> received; // packet data delivered to this ONU (the newest 256)

    OnuIdentity id;
    bool registered = true; // MPCP registered and OAM link up
    uint64_t rereg_at = 0;  // registers again at this time (0: not pending)
    uint64_t reboot_at = 0; // restarts into its activated image at this time (0: not pending)
    uint8_t version = 0;    // negotiated CTC version
    Bytes olt_info;         // the OLT's Local Information TLV last seen
    std::map<VarKey, std::vector<Bytes>> store;
    std::vector<SetRecord> sets;
    std::deque<OnuFrame> log;
    std::vector<OnuKnob> knobs;
    // Repeats of a request until it is answered: transmissions and the knob that applies.
    struct Seen {
        int tx = 0, knob = -1;
        bool answered = false;
        uint64_t last = 0;
    };
    std::map<Bytes, Seen> seen;
    uint16_t evt_seq = 0;
    uint64_t next_keepalive = 0;
    int auth_result = -1, auth_cause = 0; // 3 success, 4 failure
    // software download
    std::string file;
    std::set<uint16_t> blocks;
    Bytes image;
    uint32_t image_size = 0;
    int busy_left = 0;
    bool activated = false, committed = false;
    Bytes dba;
    struct BulkEntry {
        uint32_t state = 0, raise = 0, clear = 0;
    };
    std::map<std::array<uint8_t, 8>, BulkEntry> bulk; // (object, instance, alarm id)
    std::vector<LearnedMac> macs;

    // Seeds the store from the identity (called on attach and on identity changes).
    void seed();
    // One frame from the OLT: the answers to send and what else to do.
    // Identical bytes within repeat_ms of the last ones, not yet answered, are a retransmission.
    std::vector<OamOut> respond(const uint8_t *f, size_t n, uint64_t now, uint32_t repeat_ms,
                                OnuAction &act);
    Bytes keepalive() const;
    // Event notification with one CTC alarm TLV (info of 4 or 8 bytes).
    Bytes event(uint16_t object, uint32_t instance, uint16_t alarm, uint8_t state,
                const Bytes &info, bool zero_tlv);
    Bytes auth_answer() const;
    void note(uint64_t now, bool to_onu, int tx, const std::string &s);

  private:
    Bytes header(uint8_t code) const;
    Bytes header_org(const uint8_t *oui, uint8_t opcode) const;
    void info_answer(const uint8_t *f, size_t n, std::vector<Bytes> &out);
    void get_answer(const uint8_t *f, size_t n, OuiClass ns, const OnuKnob *k,
                    std::vector<Bytes> &out);
    void set_answer(const uint8_t *f, size_t n, OuiClass ns, const OnuKnob *k, uint64_t now,
                    std::vector<Bytes> &out, OnuAction &act);
    void swdl_answer(const uint8_t *f, size_t n, const OnuKnob *k, std::vector<Bytes> &out,
                     OnuAction &act);
    void bulk_answer(const uint8_t *f, size_t n, std::vector<Bytes> &out);
    void mac_page(const uint8_t *v, size_t vn, Bytes &a) const;
};

// The ONU's Local Information TLV (also what the chip reports as the remote OAM information).
Bytes onu_local_info();
// A one-line decoded summary of an OAMPDU (no secret in it).
std::string oam_summary(const uint8_t *f, size_t n);
// True for Slow Protocols OAM (EtherType 0x8809, subtype 3).
bool is_oampdu(const uint8_t *f, size_t n);
// Zeroes the password of an authentication answer in a copy meant for a capture.
void mask_secrets(uint8_t *f, size_t n);

} // namespace boardsim

#endif
