// The command grammar and matcher against the real command forms: every word kind, both group
// layouts, abbreviations, precedence between forms, and the refusals.
#include "platform/lyr/cli_grammar.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace lyr_cli;

namespace {

// Checks how command lines are read against sets of grammar forms, without running a handler. A
// FormSet parses the grammars, split_words cuts a line up, and match_words picks a form and builds
// its argument list, which check compares with a table of expected results. Later tests put
// help_words and FormIndex over the same forms and require that narrowing the candidates does not
// change the reading. The handlers made here serve only as distinct addresses: two forms that
// share one count as the same command when a line fits both.
template <int N> int h(cli_context *, int, char **) {
    return N;
}

// One form to install. With slots false a group hands over its members in the order typed,
// keywords included; with slots true each member has a fixed place and an omitted one leaves empty
// entries.
struct Def {
    const char *grammar;
    cli_handler func;
    bool slots;
};

// Owns the parsed forms of one test and numbers them in the order given, which is the number the
// tables expect. The forms and ptrs_ point into the object's own deques, so a copy would still
// refer to the original.
class FormSet {
  public:
    explicit FormSet(std::initializer_list<Def> defs) {
        int order = 0;
        for (const Def &d : defs) {
            // The deques matter: appending to a deque leaves references to existing elements
            // valid, while a vector would move them and break f.cmd and ptrs_.
            cmds_.push_back(cli_command{d.grammar, d.func, nullptr, d.slots, 0, 0});
            forms_.emplace_back();
            Form &f = forms_.back();
            // EXPECT and not ASSERT, since the fatal gtest assertions return from the function and
            // cannot be used in a constructor. A form that fails to parse is reported and still
            // added, which keeps the numbers of the later forms right.
            EXPECT_TRUE(f.g.parse(d.grammar)) << d.grammar << ": " << f.g.error;
            f.cmd = &cmds_.back();
            f.order = order++;
            f.slots = d.slots;
            ptrs_.push_back(&f);
        }
    }
    // Compares addresses, so it finds only forms of this very set. A null or foreign form gives
    // -1, which equals no expected form number.
    int index(const Form *f) const {
        for (size_t i = 0; i < ptrs_.size(); ++i)
            if (ptrs_[i] == f) return static_cast<int>(i);
        return -1;
    }
    const std::vector<const Form *> &forms() const { return ptrs_; }

  private:
    std::deque<cli_command> cmds_;
    std::deque<Form> forms_;
    std::vector<const Form *> ptrs_;
};

struct Case {
    const char *line;
    int form;         // expected form, or -1 for a refusal
    const char *argv; // entries joined by '|'; for refusals the error name and word: "range@3"
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// Err grows.
const char *err_name(Err e) {
    switch (e) {
    case Err::None: return "none";
    case Err::NoMatch: return "nomatch";
    case Err::Incomplete: return "incomplete";
    case Err::Ambiguous: return "ambiguous";
    case Err::Range: return "range";
    case Err::Address: return "address";
    case Err::Repeated: return "repeated";
    }
    return "?";
}

// Runs each line through the matcher and compares the outcome as text. The word number of a
// refusal counts from 0, and for a line that ends too early it is the number of words typed: "port
// encrypt mode" gives "incomplete@3".
void check(const FormSet &set, std::initializer_list<Case> cases) {
    for (const Case &c : cases) {
        Match m = match_words(set.forms(), split_words(c.line));
        if (c.form < 0) {
            std::string got = std::string(err_name(m.err)) + "@" + std::to_string(m.word);
            EXPECT_EQ(c.argv, got) << c.line;
            EXPECT_EQ(nullptr, m.form) << c.line;
            continue;
        }
        // A fatal failure returns from check only, so the remaining lines of this table are
        // skipped while the calling test goes on.
        ASSERT_EQ(Err::None, m.err) << c.line << " -> " << err_name(m.err) << "@" << m.word;
        EXPECT_EQ(c.form, set.index(m.form)) << c.line;
        std::string got;
        // The separator goes before every entry but the first, so empty slots stay visible: "1||"
        // is three entries, the last two empty. No entries and a single empty entry both print as
        // "", which is why the message below adds argc.
        for (size_t i = 0; i < m.argv.size(); ++i) got += (i ? "|" : "") + m.argv[i];
        EXPECT_EQ(c.argv, got) << c.line << " (argc " << m.argv.size() << ")";
    }
}

// Builds a group of 17 members: profile-name, and 8 counters times 2 directions, each of these
// with two thresholds. The upper bound 4294967294 is one below the largest 32-bit number, so
// 4294967295 can serve as an out-of-range value.
std::string alarm_modify_grammar() {
    static const char *kw[] = {"dropevents", "crcerrors", "undersizes", "oversizes",
                               "fragments",  "jabbers",   "discards",   "errors"};
    std::string g = "alarm-profile epon modify profile-id <0-50> {profile-name WORD";
    for (const char *k : kw)
        for (const char *dir : {"rx", "tx"})
            g += std::string(" | ") + dir + "-" + k + "-alarm <0-4294967294> <0-4294967294>";
    return g + "}";
}

} // namespace

// Covers both group layouts and the choice between forms that fit the same line. With both profile
// ids given, forms 5 and 15 fit; 15 wins although it stands later, because form 5 would need its
// optional choice left empty. Add new forms at the end, since the tables refer to them by
// position.
TEST(CliMatch, PonInterfaceNodeForms) {
    FormSet set{
        {"shutdown", h<0>, false},
        {"no shutdown", h<1>, false},
        {"ont-isolate (disable|enable)", h<2>, false},
        {"port encrypt {mode (triple-churning | aes-128 | disable) | key-exchange-time <1-780>}",
         h<3>, false},
        {"ont add <1-64> mac-auth MAC", h<4>, false},
        {"ont add <1-64> loid-auth LOID password-auth PASSWORD ont-lineprofile-id <0-512> "
         "ont-srvprofile-id <0-512> (always | once-no-aging | once-aging <1-10080>|)",
         h<5>, false},
        {"ont add <1-64> loid-auth LOID password-auth PASSWORD", h<6>, false},
        {"ont modify <1-64> {(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) | "
         "(ont-srvprofile-id <0-512> | ont-srvprofile-name PROFILE-NAME)}",
         h<7>, true},
        {"ont dhcp-server <1-64> { server (enable | disable) | lease-time <1-65535> | "
         "dhcp-start-ip A.B.C.D | dhcp-end-ip A.B.C.D | dns1 A.B.C.D | dns2 A.B.C.D | dns3 "
         "A.B.C.D}",
         h<8>, true},
        {"ont port attribute <1-64> eth <1-24> speed (10|100|1000) duplex (full|half)", h<9>,
         false},
        {"ont port vlan <1-64> eth PORT-LIST translation <1-4094> user-vlan <1-4094>", h<10>,
         false},
        {"ont port vlan <1-64> eth PORT-LIST transparent", h<11>, false},
        {"ont statistics <1-64> (eth <1-24> | pon) enable period <1-864000>", h<12>, false},
        {"ont catv alarm <1-64> {rx-power-alarm HIGH-THRESHOLD LOW-THRESHOLD | tx-voltage-alarm "
         "HIGH-THRESHOLD LOW-THRESHOLD | voltage-alarm HIGH-THRESHOLD LOW-THRESHOLD | "
         "temperature-alarm HIGH-THRESHOLD LOW-THRESHOLD }",
         h<13>, true},
        {"ont voip sip-config <1-64> <1024-65535> A.B.C.D <1024-65535> <1-4294967295>", h<14>,
         false},
        {"ont add <1-64> loid-auth LOID password-auth PASSWORD ont-lineprofile-id <0-512> "
         "ont-srvprofile-id <0-512>",
         h<15>, false},
    };
    check(
        set,
        {
            // keywords, abbreviations, choices
            {"shutdown", 0, ""},
            {"shut", 0, ""},
            {"no   shut  ", 1, ""},
            {"ont-isolate d", 2, "disable"},
            {"ont-i enable", 2, "enable"},
            {"o", -1, "ambiguous@0"},
            {"foo", -1, "nomatch@0"},
            {"shutdown now", -1, "nomatch@1"},
            {"ont", -1, "incomplete@1"},
            // typed group layout
            {"port encrypt", 3, ""},
            {"port encrypt key 200", 3, "key-exchange-time|200"},
            {"port encrypt key-exchange-time 200 mode aes-128", 3,
             "key-exchange-time|200|mode|aes-128"},
            {"port encrypt mode aes k 5", 3, "mode|aes-128|key-exchange-time|5"},
            {"port encrypt key 781", -1, "range@3"},
            {"port encrypt key 0", -1, "range@3"},
            {"port encrypt key 5 key 6", -1, "repeated@4"},
            {"port encrypt mode", -1, "incomplete@3"},
            // free words, ranges, optional choice and fewest optional elements
            {"ont add 3 mac-auth 00:11:22:33:44:55", 4, "3|00:11:22:33:44:55"},
            {"ont add 65 mac-auth x", -1, "range@2"},
            {"ont add 1 loid-auth L1 password-auth P1", 6, "1|L1|P1"},
            {"ont add 1 loid-auth -L1 password-auth 9P ont-lineprofile-id 1 "
             "ont-srvprofile-id 2",
             15, "1|-L1|9P|1|2"},
            {"ont add 1 loid-auth L1 password-auth P1 ont-lineprofile-id 1 "
             "ont-srvprofile-id 2 once-aging 30",
             5, "1|L1|P1|1|2|once-aging|30"},
            {"ont add 1 loid-auth L1 password-auth P1 ont-l 1 ont-s 2 al", 5, "1|L1|P1|1|2|always"},
            {"ont add 1 loid", -1, "incomplete@4"},
            {"ont add 1 mac-auth", -1, "incomplete@4"},
            // slot group layout with members holding choices
            {"ont m 1 ont-srvprofile-name S", 7, "1||ont-srvprofile-name|S"},
            {"ont modify 1 ont-lineprofile-id 3", 7, "1|ont-lineprofile-id|3|"},
            {"ont modify 1", 7, "1||"},
            {"ont modify 1 ont-s 3", -1, "ambiguous@3"},
            {"ont dhcp-server 2 dns2 10.0.0.1 server enable", 8, "2|enable|||||10.0.0.1|"},
            {"ont dhcp-server 2 dns1 10.0.0.256", -1, "address@4"},
            {"ont dhcp-server 2 lease-time 70000", -1, "range@4"},
            {"ont catv alarm 1 voltage-alarm -5 -10", 13, "1|||||-5|-10||"},
            // numeric keywords
            {"ont port attribute 1 eth 2 speed 100 duplex half", 9, "1|2|100|half"},
            {"ont port attribute 1 eth 2 speed 10 duplex f", 9, "1|2|10|full"},
            {"ont port attribute 1 eth 2 speed 1 duplex half", -1, "ambiguous@7"},
            {"ont port attribute 1 eth 2 speed 1001 duplex half", -1, "nomatch@7"},
            {"ont port vlan 1 eth 1,3 transp", 11, "1|1,3"},
            {"ont port vlan 1 eth 1 trans 5 user-vlan 6", -1, "ambiguous@6"},
            {"ont statistics 4 pon enable period 60", 12, "4|pon|60"},
            {"ont statistics 4 eth 2 enable period 60", 12, "4|eth|2|60"},
            // 64-bit range arithmetic
            {"ont voip sip-config 1 5060 10.0.0.1 5060 4294967295", 14,
             "1|5060|10.0.0.1|5060|4294967295"},
            {"ont voip sip-config 1 5060 10.0.0.1 5060 4294967296", -1, "range@7"},
            {"ont voip sip-config 1 5060 10.0.0.1 5060 99999999999999999999999", -1, "range@7"},
            {"ont voip sip-config 1 5060 1.2.3 5060 1", -1, "address@5"},
        });
}

// Sets keywords against placeholders at the same position. The keyword wins where the word fits
// it: "by-loid 5" selects form 2, though IFNAME and <1-64> would take the two words as well.
TEST(CliMatch, ExecNodeFormsAndSpecificity) {
    FormSet set{
        {"show ont info IFNAME <1-64>", h<0>, false},
        {"show ont info IFNAME all", h<1>, false},
        {"show ont info by-loid LOID", h<2>, false},
        {"show ont info by-mac MAC", h<3>, false},
        {"drv debug {sys | dev (<0-9> | all) | pon <0-9> (<0-3> | all) | llid <0-9> <0-3> (<0-63> "
         "| all) | onu <0-39> (<0-63> | all)}",
         h<4>, true},
        {"no drv debug {sys | dev | pon | llid | onu | all}", h<5>, true},
        {"oam debug llid <0-9> <0-3> <0-63>", h<6>, false},
        {"oam debug llid <0-9> <0-3> <0-63> console", h<7>, false},
        {"oam debug llid <0-9> <0-3> all", h<8>, false},
    };
    // "by" begins both by-loid and by-mac and is refused as ambiguous, even though IFNAME could
    // take it. The slots of form 4 number nine: one each for sys and dev, two for pon, three for
    // llid and two for onu. So "drv debug dev all" fills only the second, and a member without a
    // value, such as sys, puts its own keyword in its slot.
    check(set, {
                   {"show ont info by-loid 5", 2, "5"},
                   {"show ont info pon1 5", 0, "pon1|5"},
                   {"show ont info pon1 all", 1, "pon1"},
                   {"show ont info pon1 a", 1, "pon1"},
                   {"show ont info by 5", -1, "ambiguous@3"},
                   {"show ont info by-m 00:11", 3, "00:11"},
                   {"show ont info pon1 65", -1, "range@4"},
                   {"sh o i pon1 1", 0, "pon1|1"},
                   {"drv debug", 4, "||||||||"},
                   {"drv debug dev all", 4, "|all|||||||"},
                   {"drv debug sys pon 1 2 onu 3 all", 4, "sys||1|2||||3|all"},
                   {"drv debug llid 1 2 3", 4, "||||1|2|3||"},
                   {"drv debug dev 1 dev 2", -1, "repeated@4"},
                   {"no drv debug all", 5, "|||||all"},
                   {"no drv debug sys llid", 5, "sys|||llid||"},
                   {"oam debug llid 1 2 3 console", 7, "1|2|3"},
                   {"oam debug llid 1 2 3", 6, "1|2|3"},
                   {"oam debug llid 1 2 all", 8, "1|2"},
                   {"oam debug llid 1 2 64", -1, "range@5"},
                   {"oam debug llid 1 2 3 c x", -1, "nomatch@7"},
               });
}

// Shows how the kind of a placeholder ranks forms that are otherwise alike, and what happens when
// two forms cannot be ranked.
TEST(CliMatch, ConfigureNodeForms) {
    // Has to outlive the set, as the Def takes only a pointer to its characters.
    std::string alarm = alarm_modify_grammar();
    FormSet set{
        {"dba-profile (profile-id <0-128>|profile-name PROFILE-NAME|profile-id <0-128> "
         "profile-name PROFILE-NAME)",
         h<0>, false},
        {"epon port <1-8> onu <1-64> eth PORT-LIST vlan tag <1-4094>", h<1>, false},
        {"epon port <1-8> onu <1-64> eth <1-24> vlan tag <1-4094>", h<2>, false},
        {"epon port (<1-8>|PORT-LIST) encrypt {mode (triple-churning|aes-128) | key-exchange-time "
         "<1-780>}",
         h<3>, false},
        {"epon port <1-8> onu <1-64> sla upstream {fix <1-1000000> | assure <1-1000000> | max "
         "<512-1000000>}",
         h<4>, true},
        {"epon port <1-8> onu <1-64> ipconfig ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D "
         "manage-vlan <1-4094>",
         h<5>, false},
        {"epon port <1-8> onu-black-list add  AA:BB:CC:DD:EE:FF", h<6>, false},
        {"service <1-8> fix 0 <0-999936> guarante <0-999936> best-effort <0-999936> wrr-weight "
         "<0-100>",
         h<7>, false},
        {"service <1-8> fix <64-2000> <0-999936> guarante <0-999936> best-effort <0-999936> "
         "wrr-weight <0-100>",
         h<8>, false},
        {"traffic-profile modify profile-id <1-256> {profile-name WORD | cir <64-10240000> | pir "
         "<64-10240000> | cbs <2000-10240000> | pbs <2000-10240000>}",
         h<9>, false},
        {alarm.c_str(), h<10>, false},
        {"same WORD", h<11>, false},
        {"same NAME", h<12>, false},
        {"twice WORD", h<13>, false},
        {"twice NAME", h<13>, false},
    };
    // "eth 3" fits <1-24> and PORT-LIST, and the range wins (form 2); "eth 25" is outside the
    // range and falls to the list (form 1). After "service 1 fix" the 0 is a keyword of form 7,
    // while 64 falls in the range of form 8; 10 fits neither and is refused at word 3. "same x" is
    // ambiguous because its two forms have different handlers, whereas the "twice" forms share
    // h<13>, so the line is accepted and the first of them, number 13, is reported.
    check(
        set,
        {
            {"dba-profile profile-id 5", 0, "profile-id|5"},
            {"dba-profile profile-n X", 0, "profile-name|X"},
            {"dba-profile profile-id 5 profile-name X", 0, "profile-id|5|profile-name|X"},
            {"dba-profile profile-id 129", -1, "range@2"},
            {"dba-profile", -1, "incomplete@1"},
            {"epon port 2 onu 5 eth 3 vlan tag 100", 2, "2|5|3|100"},
            {"epon port 2 onu 5 eth 1,3 vlan tag 100", 1, "2|5|1,3|100"},
            {"epon port 2 onu 5 eth 25 vlan tag 100", 1, "2|5|25|100"},
            {"epon port 1-3,8 encrypt key 200", 3, "1-3,8|key-exchange-time|200"},
            {"epon port 3 encrypt mode triple key 20", 3,
             "3|mode|triple-churning|key-exchange-time|20"},
            {"epon port 1 onu 2 sla upstream max 1000 fix 10", 4, "1|2|10||1000"},
            {"epon port 1 onu 2 sla upstream", 4, "1|2|||"},
            {"epon port 1 onu 2 sla upstream max 100", -1, "range@8"},
            {"epon port 1 onu 2 ipconfig ip-address 10.1.1.1 mask 255.255.255.0 gateway "
             "10.1.1.254 manage-vlan 7",
             5, "1|2|10.1.1.1|255.255.255.0|10.1.1.254|7"},
            {"epon port 1 onu 2 ipconfig ip-address 10.1.1 mask 255.255.255.0 gateway "
             "10.1.1.254 manage-vlan 7",
             -1, "address@7"},
            {"epon port 1 onu-black-list add 00:11:22:aa:BB:55", 6, "1|00:11:22:aa:BB:55"},
            {"epon port 1 onu-black-list add 00:11:22:33:44", -1, "address@5"},
            {"epon port 1 onu-black-list add 00:11:22:33:44:5g", -1, "address@5"},
            {"service 1 fix 0 100 guarante 200 best-effort 300 wrr-weight 50", 7,
             "1|100|200|300|50"},
            {"service 1 fix 64 100 guarante 200 best-effort 300 wrr-weight 50", 8,
             "1|64|100|200|300|50"},
            {"service 1 fix 10 100 guarante 200 best-effort 300 wrr-weight 50", -1, "range@3"},
            {"traffic-profile modify profile-id 3 cir 100 profile-name N", 9,
             "3|cir|100|profile-name|N"},
            {"traffic-profile modify profile-id 3 c 100", -1, "ambiguous@4"},
            {"alarm-profile epon modify profile-id 2 tx-errors-alarm 5 6 profile-name N "
             "rx-dropevents-alarm 1 4294967294",
             10, "2|tx-errors-alarm|5|6|profile-name|N|rx-dropevents-alarm|1|4294967294"},
            {"alarm-profile epon modify profile-id 2 tx-errors-alarm 5 4294967295", -1, "range@7"},
            {"same x", -1, "ambiguous@1"},
            {"twice x", 13, "x"},
        });
}

// Types each member of the alarm group once, in an order opposite to the grammar's, and expects
// the arguments in the order typed.
TEST(CliMatch, AllSeventeenMembersInAnyOrder) {
    std::string alarm = alarm_modify_grammar();
    FormSet set{{alarm.c_str(), h<0>, false}};
    std::string line = "alarm-profile epon modify profile-id 1";
    std::string want = "1";
    static const char *kw[] = {"errors",    "discards",   "jabbers",   "fragments",
                               "oversizes", "undersizes", "crcerrors", "dropevents"};
    int v = 0;
    for (const char *k : kw)
        for (const char *dir : {"tx", "rx"}) {
            // The thresholds run on from member to member, 0 and 1, then 2 and 3, up to 30 and 31,
            // so an argument that lands in the wrong place shows up in the comparison.
            std::string m = std::string(dir) + "-" + k + "-alarm";
            line += " " + m + " " + std::to_string(v) + " " + std::to_string(v + 1);
            want += "|" + m + "|" + std::to_string(v) + "|" + std::to_string(v + 1);
            v += 2;
        }
    line += " profile-name last";
    want += "|profile-name|last";
    Match m = match_words(set.forms(), split_words(line));
    ASSERT_EQ(Err::None, m.err);
    std::string got;
    for (size_t i = 0; i < m.argv.size(); ++i) got += (i ? "|" : "") + m.argv[i];
    EXPECT_EQ(want, got);
    // One profile number, 16 alarm members of three entries each and two entries for the profile
    // name: 1 + 48 + 2 = 51.
    EXPECT_EQ(51u, m.argv.size());
}

// Malformed grammars must fail to parse and leave an error text: empty input, unbalanced or mixed
// brackets, empty groups, an empty branch in the middle, a reversed or non-numeric range, and a
// bound far above 32 bits.
TEST(CliMatch, GrammarStringsRefused) {
    for (const char *bad : {"", "   ", "show (a|b", "show {a|b)", "x <5-1>", "x <1-99999999999>",
                            "x <a-b>", "x {}", "x {a||b}", "x ()", "x )"}) {
        // A new object for each string, so the error text checked below cannot be left over from
        // the one before.
        Grammar g;
        EXPECT_FALSE(g.parse(bad)) << bad;
        EXPECT_FALSE(g.error.empty()) << bad;
    }
    Grammar g;
    // An empty last branch makes a choice optional and is allowed, unlike the empty one in
    // "{a||b}". The count of 4 stands for show, ont, a and b; the empty branch and the extra
    // spaces add nothing.
    ASSERT_TRUE(g.parse("  show   ont  (a |b|)  "));
    EXPECT_EQ(4, g.words);
}

// Checks the help list in both of its uses: completing the word being typed, and naming what may
// come next.
TEST(CliMatch, HelpListsWhatMayFollow) {
    FormSet set{
        {"show ont info IFNAME <1-64>", h<0>, false},
        {"show ont info by-loid LOID", h<2>, false},
        {"show ont sla IFNAME <1-64> upstream", h<3>, false},
        {"show ont snmp-config IFNAME <1-64>", h<4>, false},
        {"shutdown", h<5>, false},
    };
    // With partial true the last word is unfinished and the items are its completions; with false
    // it is finished and the items are what may follow it.
    auto texts = [&](const char *line, bool partial) {
        std::vector<HelpItem> out;
        help_words(set.forms(), split_words(line), partial, out);
        std::string s;
        for (auto &i : out) s += (s.empty() ? "" : " ") + i.text;
        return s;
    };
    // Four forms start with "show", yet it is listed once, and the items come in the order the
    // forms were given.
    EXPECT_EQ("show shutdown", texts("sh", true));
    EXPECT_EQ("sla snmp-config", texts("show ont s", true));
    EXPECT_EQ("info sla snmp-config", texts("show ont", false));
    EXPECT_EQ("IFNAME by-loid", texts("show ont info", false));
    EXPECT_EQ("<1-64>", texts("show ont info pon1", false));
    // "<cr>" says the line can be run as it stands. One word too many, as in the next check,
    // leaves the list empty.
    EXPECT_EQ("<cr>", texts("show ont info pon1 3", false));
    EXPECT_EQ("", texts("show ont info pon1 3 x", false));
}

// Guards the rule that a word equal to some form's keyword is not read as an abbreviation of a
// longer one, even if the form with the whole keyword then fails further on.
TEST(CliMatch, ACompleteKeywordWinsOverTheKeywordsItAbbreviates) {
    FormSet set{
        {"show ont info IFNAME <1-64>", h<0>, false},
        {"show ont autofind time", h<1>, false},
        {"show ont-slaprofile current", h<2>, false},
        {"show ont-lineprofile profile-id <0-512>", h<3>, false},
        {"show ont-srvprofile all", h<4>, false},
        {"ont autofind (disable|enable)", h<5>, false},
        {"ont-lineprofile profile-id <0-512>", h<6>, false},
    };
    // In "show ont current" the word "ont" is whole in forms 0 and 1, so form 2 may not take it as
    // short for ont-slaprofile. Forms 0 and 1 do not accept "current", and the line is refused at
    // word 2. "on" is whole nowhere, so it stays ambiguous.
    check(set, {
                   {"show ont info pon0/1 3", 0, "pon0/1|3"},
                   {"show ont a time", 1, ""},
                   {"show ont-sl current", 2, ""},
                   {"show ont-l profile-id 4", 3, "4"},
                   // "ont" is complete: it no longer reads as ont-slaprofile or the others
                   {"show ont current", -1, "nomatch@2"},
                   {"show ont all", -1, "nomatch@2"},
                   {"show ont profile-id 4", -1, "nomatch@2"},
                   {"ont autofind enable", 5, "enable"},
                   {"ont profile-id 4", -1, "nomatch@1"},
                   // an abbreviation of several keywords stays ambiguous
                   {"show on current", -1, "ambiguous@1"},
                   {"on autofind enable", -1, "ambiguous@0"},
               });
    auto texts = [&](const char *line, bool partial) {
        std::vector<HelpItem> out;
        help_words(set.forms(), split_words(line), partial, out);
        std::string s;
        for (auto &i : out) s += (s.empty() ? "" : " ") + i.text;
        return s;
    };
    // With the word finished, only the forms holding "ont" itself contribute; the ont-slaprofile,
    // ont-lineprofile and ont-srvprofile forms add nothing.
    EXPECT_EQ("info autofind", texts("show ont", false));
    EXPECT_EQ("autofind", texts("ont", false));
    // the word being typed still completes to every keyword it begins
    EXPECT_EQ("ont ont-slaprofile ont-lineprofile ont-srvprofile", texts("show ont", true));
    EXPECT_EQ("current", texts("show ont-slaprofile", false));

    // Forms of another node the line may fall back to decide as well.
    FormSet own{{"show ont-slaprofile current", h<7>, false}};
    auto words = split_words("show ont current");
    // Works out from the larger set which words of the line are whole keywords there, so the
    // result can be applied to a set that lacks those forms.
    auto full = full_words(set.forms(), words, words.size());
    // Taken alone, the single form would read "ont" as short for ont-slaprofile, as the next check
    // confirms. Passing the result computed from the other set turns that into a refusal.
    EXPECT_EQ(Err::NoMatch, match_words(own.forms(), words, &full).err);
    EXPECT_EQ(Err::None, match_words(own.forms(), words).err);
}

// The index may hand out forms the matcher will refuse, but must not leave out one the line would
// select. In the wide lists here the first word alone decides; the narrow ones look at the later
// keywords too.
TEST(CliMatch, TheIndexHandsOutTheFormsALineCanSelectInInstallOrder) {
    FormSet set{
        {"ont port attribute <1-64> eth <1-24> flow-control (on|off)", h<0>, false},
        {"ont add <1-64> mac MAC", h<1>, false},
        {"ont (enable|disable)", h<2>, false},
        {"ont port native-vlan <1-64> eth <1-24> vlan <1-4094>", h<3>, false},
        {"ont-lineprofile profile-id <0-512>", h<4>, false},
        {"<1-9> ont", h<5>, false},
        {"ont port attribute <1-64> eth <1-24> speed (10|100) duplex (full|half)", h<6>, false},
        {"ont add <1-64> loid-auth LOID", h<7>, false},
        {"ont port vlan <1-64> eth PORT-LIST transparent", h<8>, false},
        {"ontx port", h<9>, false},
    };
    FormIndex index;
    // Added in the set's order, because the expected lists rise by number and so check that
    // candidates come back in install order.
    for (const Form *f : set.forms()) index.add(f);
    struct {
        const char *line;
        const char *wide, *narrow; // the forms handed out, by number
    } cases[] = {
        {"ont port attribute 3 eth 1 flow-control on", "0 1 2 3 4 5 6 7 8 9", "0 2 5 9"},
        {"ont port native-vlan 3 eth 1 vlan 9", "0 1 2 3 4 5 6 7 8 9", "2 3 5 9"},
        {"ont p a 3 eth 1 speed 10 duplex full", "0 1 2 3 4 5 6 7 8 9", "2 4 5 6 9"},
        {"ont add 1 mac 0011.2233.4455", "0 1 2 3 4 5 6 7 8 9", "1 2 5"},
        // A placeholder takes any word, the keyword after it narrows again.
        {"ont port attribute x eth 1 sp", "0 1 2 3 4 5 6 7 8 9", "2 5 6 9"},
        {"ont port attribute 3 eth", "0 1 2 3 4 5 6 7 8 9", "0 2 5 6 9"},
        {"ont port", "0 1 2 3 4 5 6 7 8 9", "0 2 3 5 6 8 9"},
        {"ont", "0 1 2 3 4 5 6 7 8 9", "0 1 2 3 4 5 6 7 8 9"},
        {"ontx port", "5 9", "5 9"},
        {"ont-l profile-id 3", "4 5", "4 5"},
        {"on port", "0 1 2 3 4 5 6 7 8 9", "0 2 3 5 6 8 9"},
        {"7 ont", "5", "5"},
        {"", "0 1 2 3 4 5 6 7 8 9", "0 1 2 3 4 5 6 7 8 9"},
    };
    // Traced for "ont p a 3 eth 1 speed 10 duplex full", narrow: form 0 goes at "speed", since it
    // has flow-control there, and form 3 goes because "a" does not begin native-vlan. Form 4
    // stays, as "p" begins profile-id and its next word is a placeholder, although the line is far
    // too long for it. Form 2 stays because its second word is a group.
    for (const auto &c : cases) {
        auto words = split_words(c.line);
        for (bool narrow : {false, true}) {
            std::vector<const Form *> got;
            index.candidates(words, got, narrow);
            std::string s;
            for (const Form *f : got) s += (s.empty() ? "" : " ") + std::to_string(set.index(f));
            EXPECT_EQ(narrow ? c.narrow : c.wide, s) << c.line << (narrow ? " (narrow)" : "");
            // The forms left out select nothing: the line reads as it does among all forms.
            Match all = match_words(set.forms(), words), some = match_words(got, words);
            // Compared only where the full set selects a form without abbreviations. How an
            // abbreviation reads can depend on keywords in forms outside the candidates, as the
            // whole-keyword test above shows.
            if (all.form && !all.abbreviated) {
                EXPECT_EQ(all.form, some.form) << c.line;
                EXPECT_EQ(all.argv, some.argv) << c.line;
            }
        }
    }
}

// Checks exact_candidates, which drops forms that a whole keyword merely abbreviates, and the
// condition under which a reading among the remaining forms can be used without looking at the
// larger narrowed set.
TEST(CliMatch, WholeKeywordsNarrowFurtherWhereTheReadingBeatsEveryFormLeftOut) {
    FormSet set{
        {"set NAME", h<0>, false},
        {"set ab <1-5>", h<1>, false},
        {"set abc", h<2>, false},
        {"ont port attribute <1-64> eth <1-24> flow-control (on|off)", h<3>, false},
        {"ont-isolate (enable|disable)", h<4>, false},
        {"ont add <1-64> mac MAC", h<5>, false},
        {"ont (enable|disable)", h<6>, false},
        {"set zz", h<7>, false},
        {"set zy", h<8>, false},
    };
    FormIndex index;
    for (const Form *f : set.forms()) index.add(f);
    // Stands in the place where an earlier test passes the whole words of a larger set. With no
    // word marked as whole, "ab" may still be read as short for "abc", which the final checks
    // depend on.
    static const std::vector<bool> none;
    struct {
        const char *line;
        const char *forms; // those handed out, by number
        int pruned;        // the last word where forms it abbreviates were left out
        bool stands;       // the reading among them is taken
    } cases[] = {
        // "ab" is a whole keyword: "abc" is left out, but the free word's reading does not beat
        // it (the narrowed set reads "abc"), so the line is looked at again.
        {"set ab", "0 1", 1, false},
        {"set ab 3", "0 1", 1, true},
        {"ont add 3 mac 00:11:22:33:44:55", "5 6", 0, true},
        {"ont enable", "6", 0, true},
        {"ont port attribute 3 eth 1 flow-control on", "3 6", 0, true},
        {"ont-i enable", "4", -1, true},
        {"ont port attribute 99 eth 1 flow-control on", "3 6", 0, false},
    };
    for (const auto &c : cases) {
        auto words = split_words(c.line);
        std::vector<const Form *> exact, narrowed;
        // Gives the position of the last word at which abbreviated forms were dropped, or -1 if
        // none were. "ont enable" gives 0, because "ont" leaves out ont-isolate; "ont-i enable"
        // holds no whole first keyword and gives -1.
        int pruned = index.exact_candidates(words, exact);
        index.candidates(words, narrowed, true);
        std::string s;
        for (const Form *f : exact) s += (s.empty() ? "" : " ") + std::to_string(set.index(f));
        EXPECT_EQ(c.forms, s) << c.line;
        EXPECT_EQ(c.pruned, pruned) << c.line;
        Match a = match_words(exact, words, &none), b = match_words(narrowed, words, &none);
        // The reading is taken if nothing was dropped, or if its exact lead reaches past the last
        // word where something was. "set ab 3" has pruned 1 and passes, so its lead is at least 2;
        // "set ab" reads "ab" as a free word and does not. With 99 as the ONU number no form
        // matches, so that line fails the test too. Checking for a negative value first keeps -1
        // from being cast to a huge unsigned number.
        bool stands =
            pruned < 0 || (a.form && !a.abbreviated && a.exact_lead > static_cast<size_t>(pruned));
        EXPECT_EQ(c.stands, stands) << c.line;
        // Where the reading is taken, it must agree with the narrowed set in form, arguments and
        // error; otherwise the shortcut would change what a line does.
        if (stands) {
            EXPECT_EQ(b.form, a.form) << c.line;
            EXPECT_EQ(b.argv, a.argv) << c.line;
            EXPECT_EQ(b.err, a.err) << c.line;
        }
    }
    // The case the rule guards: among the whole keywords the free word reads; in the narrowed
    // set the abbreviation of "abc" beats it and is refused as ambiguous.
    auto words = split_words("set ab");
    std::vector<const Form *> exact, narrowed;
    index.exact_candidates(words, exact);
    index.candidates(words, narrowed, true);
    // The same line and flags give form 0 here and a refusal below, so this reading must not be
    // taken without the second look.
    EXPECT_EQ(0, set.index(match_words(exact, words, &none).form));
    Match m = match_words(narrowed, words, &none);
    EXPECT_EQ(nullptr, m.form);
    EXPECT_EQ("ambiguous@1", std::string(err_name(m.err)) + "@" + std::to_string(m.word));
}

// Compares two ways of matching, the one for linear grammars and the general walk, on two forms
// that differ only in branches the lines never use.
TEST(CliMatch, AFormOfWordsAndOneWordChoicesReadsAsTheWalkReadsIt) {
    // The second form holds branches of two words no line here takes: read by the walk.
    FormSet read_in_line{{"port <1-64> speed (10|100|auto) duplex (full|half) NAME", h<0>, false}};
    FormSet walked{
        {"port <1-64> speed (10|100|auto|zz zz) duplex (full|half|zz zz) NAME", h<0>, false}};
    // Makes sure the two forms really take different paths. If both were linear, or neither, the
    // comparisons below would hold without proving anything.
    ASSERT_TRUE(read_in_line.forms()[0]->g.linear);
    ASSERT_FALSE(walked.forms()[0]->g.linear);
    // Covers accepted lines, abbreviations, an ambiguous "1" (10 or 100), an ONU number out of
    // range and one that is not numeric, an unknown speed, and lines that are too short or too
    // long.
    for (const char *line : {
             "port 3 speed 10 duplex full n1",
             "port 3 sp au du h X",
             "port 3 speed 1 duplex full n1",
             "port 99 speed 10 duplex full n1",
             "port x speed 10 duplex full n1",
             "port 3 speed 1000 duplex full n1",
             "port 3 speed 10",
             "port 3 speed 10 duplex full n1 extra",
             "port 3 speed 10 duplex fu",
             "p 3 speed 10 duplex full n1",
         }) {
        auto words = split_words(line);
        Match a = match_words(read_in_line.forms(), words);
        Match b = match_words(walked.forms(), words);
        // The matched forms belong to different sets, so their addresses can never be equal; only
        // whether there was a match can be compared.
        EXPECT_EQ(b.form != nullptr, a.form != nullptr) << line;
        // Compared by name so that a failure prints a readable word.
        EXPECT_EQ(err_name(b.err), err_name(a.err)) << line;
        EXPECT_EQ(b.word, a.word) << line;
        EXPECT_EQ(b.expect, a.expect) << line;
        EXPECT_EQ(b.progress, a.progress) << line;
        EXPECT_EQ(b.abbreviated, a.abbreviated) << line;
        EXPECT_EQ(b.argv, a.argv) << line;
    }
}
