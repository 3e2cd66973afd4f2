// ONU software load: the selection of ONUs (by list, a port's or the system's, by model), the
// start with automatic or manual commit, the commits, the stop, and the shows of the job. The
// system has one load job, kept by the driver: a command reads a copy, changes it and hands it
// back whole.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "driver/epon_drv_onu_db.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_sys.h"

using namespace onuvty;

namespace {

// Both bounds must match the layout of onu_load_job: the selection is split into kPorts equal
// parts, and state and progress are indexed as port * kOnus + onu. Ports and ONUs count from zero
// inside this code and from one in what the operator types and reads.
constexpr uint32_t kPorts = 8;
constexpr uint32_t kOnus = 64;
// Values of the job's operation field. The same driver call takes an edited selection, a start and
// a stop, and this field alone tells them apart, so each path sets it just before the call.
constexpr uint8_t kSelect = 0, kStart = 1, kStop = 2;
constexpr const char kRunning[] = "onu load process already start";
constexpr const char kBadParams[] = "  Error: Invalid parameters!";
constexpr const char kDir[] = "/tmp/onu/";

// A copy of the driver's job; false after printing why there is none to edit.
bool read_job(cli_context *cli, onu_load_job &job, bool editing) {
    // Zeroed first, so that fields the driver leaves alone read as empty and not as stack
    // contents.
    memset(&job, 0, sizeof job);
    uint32_t rc = qel_epon_onucfg_ont_load_state_get(&job);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return false;
    }
    // A running job refuses edits, which would otherwise change the selection under the load. The
    // shows pass editing as false and can therefore read the job while it runs.
    if (editing && job.in_progress) {
        cli_out(cli, "%s", kRunning);
        return false;
    }
    return true;
}

// Hands the edited selection back; false after printing the failure.
bool hand_back(cli_context *cli, onu_load_job &job) {
    // The copy carries whatever operation the driver reported. Setting kSelect here keeps a plain
    // change of the selection from being taken as a start or a stop.
    job.operation = kSelect;
    uint32_t rc = qel_epon_onucfg_ont_load(&job);
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    return rc == 0;
}

// Tests one bit of the selection. Each port owns an equal run of the field, so port 2 begins at
// two eighths of it and the ONU number is the bit within that run. The offset comes from sizeof,
// which counts bytes, so it fits only a field of one-byte elements.
bool selected(const onu_load_job &job, uint32_t port, uint32_t onu) {
    return bitListTst(job.selection + port * (sizeof job.selection / kPorts), onu) != 0;
}

} // namespace

// "0x" and eight hexadecimal digits: the 32-bit model id.
int _str_to_model_id(const char *text, uint32_t *id) {
    // The length is checked first, so the fixed indexes below stay inside the text. Only a
    // lower-case x is taken, and *id is left untouched on failure.
    if (!text || strlen(text) != 10 || text[0] != '0' || text[1] != 'x') return -1;
    // strtoul alone would accept a sign, leading blanks or a number that stops early, so each of
    // the eight digits is tested beforehand. Eight digits cannot exceed 32 bits: "0x00001234"
    // gives 4660. The cast matters because isxdigit is undefined for negative char values.
    for (int i = 2; i < 10; i++)
        if (!isxdigit(static_cast<unsigned char>(text[i]))) return -1;
    *id = static_cast<uint32_t>(strtoul(text + 2, nullptr, 16));
    return 0;
}

namespace {

// Asks the driver for the version record of one ONU and compares its model. An ONU whose record
// cannot be read counts as no match, so gaps in the numbering are passed over without a message.
bool model_matches(uint32_t port, uint32_t onu, uint32_t model) {
    onu_ver_info v{};
    if (qel_epon_onucfg_onu_ver_info_get(kSlot, port, onu, &v) != 0) return false;
    // The four model bytes are joined with the most significant first: 00 00 12 34 becomes
    // 0x00001234, the form the operator types. The casts come before the shifts because a byte of
    // 0x80 or more, promoted to int, would run into the sign bit when shifted by 24.
    uint32_t m = static_cast<uint32_t>(v.onu_model[0]) << 24 |
                 static_cast<uint32_t>(v.onu_model[1]) << 16 |
                 static_cast<uint32_t>(v.onu_model[2]) << 8 | v.onu_model[3];
    return m == model;
}

// The ONUs of the ports [first, last] whose model is the one named: matching and selected.
bool select_model(cli_context *cli, const char *text, uint32_t first, uint32_t last,
                  uint32_t &matching, uint32_t &ok) {
    // The text is parsed before the job is read, so a bad id costs no driver call. On a false
    // return the message is already printed and the counts must not be used, since they may never
    // have been set.
    uint32_t model = 0;
    if (_str_to_model_id(text, &model) != 0) {
        cli_out(cli, "%s", "Error: Invalid model ID");
        return false;
    }
    onu_load_job job;
    if (!read_job(cli, job, true)) return false;
    matching = ok = 0;
    // Matches are added to the selection already in the copy; earlier choices stay. Both ends are
    // included, so one port is given as first equal to last, and the whole system, 0 to 7, means
    // 512 version queries.
    for (uint32_t port = first; port <= last; port++)
        for (uint32_t onu = 0; onu < kOnus; onu++) {
            if (!model_matches(port, onu, model)) continue;
            matching++;
            // A matching ONU that the driver refuses raises only the first count. Five matches
            // with one refusal give matching 5 and ok 4.
            if (qel_epon_onu_load_select(&job, kSlot, port, onu) == 0) ok++;
        }
    return hand_back(cli, job);
}

using SelectOp = uint32_t (*)(onu_load_job *, uint32_t, uint32_t, uint32_t);

// The listed ONUs of the port; one ONU that fails prints why, else the counts.
int list_op(cli_context *cli, const char *list, SelectOp op, const char *failed, const char *verb) {
    // The list is parsed before the job is read, and the job goes back once, after the whole list,
    // so the driver gets a single update however many ONUs were named.
    uint32_t ids[kOntListCap], count = 0;
    if (!ont_list(cli, list, ids, count)) return 0;
    onu_load_job job;
    if (!read_job(cli, job, true)) return 0;
    uint8_t port = port_of(cli);
    uint32_t ok = 0, rc = 0;
    for (uint32_t i = 0; i < count; i++) {
        // The typed numbers start at one and the driver's at zero. A failure does not end the
        // loop, and rc keeps only the last result, which is why the reason is printed just for a
        // list of one.
        rc = op(&job, kSlot, port, ids[i] - 1);
        if (rc == 0) ok++;
    }
    // The counts describe changes to the local copy, so they are printed only once the driver has
    // taken it. With three ONUs listed and one refused, the line reads 3 and success 2.
    if (!hand_back(cli, job)) return 0;
    if (count == 1 && rc != 0)
        cli_out(cli, "%s%s", failed, text_of(rc));
    else
        cli_out(cli, "Number of ONTs that can be %s: %d, success: %d", verb,
                static_cast<int>(count), static_cast<int>(ok));
    return 0;
}

// Every ONU id of the port; the number that the operation took.
int port_all_op(cli_context *cli, SelectOp op, const char *verb) {
    // Tries all 64 numbers without asking which ONUs exist; those the operation refuses are simply
    // not counted. As in list_op, the number is printed only after the hand-back succeeds.
    onu_load_job job;
    if (!read_job(cli, job, true)) return 0;
    uint8_t port = port_of(cli);
    uint32_t ok = 0;
    for (uint32_t onu = 0; onu < kOnus; onu++)
        if (op(&job, kSlot, port, onu) == 0) ok++;
    if (hand_back(cli, job)) cli_out(cli, "Number of ONTs was %s: %d", verb, static_cast<int>(ok));
    return 0;
}

// Sends a commit to each ONU number of the ports, both ends included, and counts the ones
// accepted. It neither reads nor changes the load job, so the running check of read_job does not
// apply to commits.
uint32_t commit_ports(uint32_t first, uint32_t last) {
    uint32_t ok = 0;
    for (uint32_t port = first; port <= last; port++)
        for (uint32_t onu = 0; onu < kOnus; onu++)
            if (qel_epon_onu_load_commit(kSlot, port, onu) == 0) ok++;
    return ok;
}

// Missing and Unfit stay apart because the start command answers them with different messages.
enum class Image { Ok, Missing, Unfit };

// The image is a bare name of a regular file directly in /tmp/onu/: no directory part, no
// symbolic link, nothing else.
Image image_check(const char *name) {
    size_t len = strlen(name);
    // An empty name, "." and ".." would name a directory and not an image.
    if (len == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return Image::Unfit;
    for (size_t i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Refusing the slash keeps the name inside the one directory. Control characters are
        // refused as well because the name is later printed on the operator's terminal. The test
        // needs the unsigned byte: as signed char, bytes from 0x80 up would compare below 0x20.
        if (c == '/' || c < 0x20 || c == 0x7f) return Image::Unfit;
    }
    std::string rel = std::string(kDir) + name;
    char path[4096];
    if (!lyr_path(path, sizeof path, rel.c_str())) return Image::Unfit;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link fails the regular-file test even when it
    // points to a regular file. Any failure of lstat is reported as Missing, whatever its cause.
    if (lstat(path, &st) != 0) return Image::Missing;
    return S_ISREG(st.st_mode) ? Image::Ok : Image::Unfit;
}

// Indexed by the state byte of the job, so the order must follow the driver's state values. The
// show checks the index against 6; a new state needs both a name here and a higher bound there.
const char *const kStateName[] = {"-", "waiting", "loading", "success", "failed", "wait-commit"};

} // namespace

extern "C" {

int vty_interface_epon_ont_load_select(cli_context *cli, int, char **argv) {
    return list_op(cli, argv[0], qel_epon_onu_load_select,
                   "Error: Add ONT to the loading list failed, ", "added");
}
int vty_interface_epon_ont_load_no_select(cli_context *cli, int, char **argv) {
    return list_op(cli, argv[0], qel_epon_onu_load_no_select,
                   "Error: Delete ONT from the loading list failed, ", "deleted");
}
int vty_interface_epon_ont_load_select_port_all(cli_context *cli, int, char **) {
    return port_all_op(cli, qel_epon_onu_load_select, "selected");
}
int vty_interface_epon_ont_load_no_select_port_all(cli_context *cli, int, char **) {
    return port_all_op(cli, qel_epon_onu_load_no_select, "deleted");
}
// The port of the current node is passed as both ends of the range, which limits the scan to its
// 64 ONUs.
int vty_interface_epon_ont_load_select_port_model(cli_context *cli, int, char **argv) {
    uint32_t matching = 0, ok = 0;
    uint8_t port = port_of(cli);
    if (select_model(cli, argv[0], port, port, matching, ok))
        cli_out(cli, "Number of ONTs was selected: %d", static_cast<int>(ok));
    return 0;
}
int vty_interface_epon_ont_load_commit(cli_context *cli, int, char **argv) {
    uint32_t ids[kOntListCap], count = 0;
    if (!ont_list(cli, argv[0], ids, count)) return 0;
    uint8_t port = port_of(cli);
    uint32_t ok = 0, rc = 0;
    for (uint32_t i = 0; i < count; i++) {
        // Each commit goes straight to the ONU, with no job to read or hand back. As in list_op,
        // rc is meaningful after the loop only for a list of one.
        rc = qel_epon_onu_load_commit(kSlot, port, ids[i] - 1);
        if (rc == 0) ok++;
    }
    if (count == 1 && rc != 0)
        cli_out(cli, "Error: Send commit message to ONT failed, %s", text_of(rc));
    else
        cli_out(cli, "Number of ONTs that can be commit: %d, success: %d", static_cast<int>(count),
                static_cast<int>(ok));
    return 0;
}
int vty_interface_epon_ont_load_commit_port_all(cli_context *cli, int, char **) {
    uint8_t port = port_of(cli);
    cli_out(cli, "Number of ONTs was commit success: %d",
            static_cast<int>(commit_ports(port, port)));
    return 0;
}

// The configuration node: the whole system.
int vty_interface_epon_ont_load_select_all(cli_context *cli, int, char **) {
    onu_load_job job;
    if (!read_job(cli, job, true)) return 0;
    uint32_t rc = qel_epon_onu_load_select_all(&job);
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    hand_back(cli, job);
    return 0;
}
int vty_interface_epon_ont_load_no_select_all(cli_context *cli, int, char **) {
    // No copy is read: a zeroed job already has an empty selection. It also carries no file name
    // and commit mode 0, which is automatic.
    onu_load_job job{};
    hand_back(cli, job);
    return 0;
}
int vty_interface_epon_ont_load_select_model(cli_context *cli, int, char **argv) {
    uint32_t matching = 0, ok = 0;
    if (select_model(cli, argv[0], 0, kPorts - 1, matching, ok))
        cli_out(cli, "Number of ONTs that can be selected: %d, success: %d",
                static_cast<int>(matching), static_cast<int>(ok));
    return 0;
}
int vty_interface_epon_ont_load_commit_all(cli_context *cli, int, char **) {
    cli_out(cli, "Number of ONTs was commit success: %d",
            static_cast<int>(commit_ports(0, kPorts - 1)));
    return 0;
}
// Starts the load of the ONUs already selected: the name is checked first, then the copy of the
// job gets the name, the commit mode and the start operation. Nothing reaches the driver until all
// checks have passed.
int vty_interface_epon_ont_load_start(cli_context *cli, int argc, char **argv) {
    onu_load_job job;
    if (!read_job(cli, job, true)) return 0;
    const char *name = argv[0];
    // The name and its terminator must fit the job's field.
    if (strlen(name) >= sizeof job.file) {
        cli_out(cli, "%s", kBadParams);
        return 0;
    }
    switch (image_check(name)) {
    case Image::Missing: cli_out(cli, "%s not exist!", name); return 0;
    case Image::Unfit: cli_out(cli, "%s", kBadParams); return 0;
    case Image::Ok: break;
    }
    // The copy may still hold the name of an earlier load. Clearing the field removes its tail and
    // also supplies the terminator, which memcpy does not copy.
    memset(job.file, 0, sizeof job.file);
    memcpy(job.file, name, strlen(name));
    // The short form has one argument and so commits automatically; with the long form the first
    // letter tells manual from auto.
    job.commit_mode = argc >= 2 && argv[1][0] == 'm' ? 1 : 0;
    job.operation = kStart;
    uint32_t rc = qel_epon_onucfg_ont_load(&job);
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    return 0;
}
int vty_interface_epon_ont_load_stop(cli_context *cli, int, char **) {
    // The job is not read with the editing check, which would refuse exactly when a load is
    // running. The stop needs only the operation.
    onu_load_job job{};
    job.operation = kStop;
    uint32_t rc = qel_epon_onucfg_ont_load(&job);
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    return 0;
}

int vty_interface_epon_ont_load_show_info(cli_context *cli, int, char **) {
    onu_load_job job;
    if (!read_job(cli, job, false)) return 0;
    // Forces a terminator into the copy, so that printing cannot run past the field if the driver
    // filled it completely.
    job.file[sizeof job.file - 1] = 0;
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  File name      : %s\r\n", job.file);
    cli_out(cli, "  Load state     : %s\r\n", job.in_progress ? "loading" : "stop");
    cli_out(cli, "  Commit mode    : %s\r\n", job.commit_mode == 1 ? "manual" : "auto");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}
int vty_interface_epon_ont_load_show_select(cli_context *cli, int, char **) {
    onu_load_job job;
    if (!read_job(cli, job, false)) return 0;
    bool any = false;
    for (uint32_t port = 0; port < kPorts; port++)
        for (uint32_t onu = 0; onu < kOnus; onu++) {
            if (!selected(job, port, onu)) continue;
            // The heading waits for the first selected ONU, so an empty selection prints only the
            // closing message, with no empty table.
            if (!any) {
                cli_out(cli, "%s", kShowFrame);
                cli_out(cli, "  F/S P  ONT     State        Progress\r\n");
                cli_out(cli, "%s", kShowFrame);
                any = true;
            }
            // One entry per ONU, port after port: the fifth ONU of the second port is 1 * 64 + 4 =
            // 68. A state beyond the table prints as a dash.
            uint8_t st = job.state[port * kOnus + onu];
            const char *name = st < 6 ? kStateName[st] : "-";
            // The progress is printed only while the ONU is loading; in other states the column
            // holds a dash.
            if (st == ONU_LOAD_LOADING)
                cli_out(cli, "  %d/%d %-2d %-3d     %-10s   %d%%\r\n", 0, 0,
                        static_cast<int>(port + 1), static_cast<int>(onu + 1), name,
                        job.progress[port * kOnus + onu]);
            else
                cli_out(cli, "  %d/%d %-2d %-3d     %-10s   -\r\n", 0, 0,
                        static_cast<int>(port + 1), static_cast<int>(onu + 1), name);
        }
    cli_out(cli, "%s", any ? kShowFrame : "  There is no ont in the loading list");
    return 0;
}

} // extern "C"

namespace {

constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

// The same words lead to different handlers by node: in the interface node they act on its port,
// in the configuration node on the system. Both start forms share one handler, which tells them
// apart by the argument count.
const cli_decl kForms[] = {
    {N, "ont load select model MODEL-ID", vty_interface_epon_ont_load_select_port_model, 0},
    {N, "ont load select ONT-LIST", vty_interface_epon_ont_load_select, 0},
    {N, "no ont load select ONT-LIST", vty_interface_epon_ont_load_no_select, 0},
    {N, "ont load select all", vty_interface_epon_ont_load_select_port_all, 0},
    {N, "no ont load select all", vty_interface_epon_ont_load_no_select_port_all, 0},
    {N, "ont load commit all", vty_interface_epon_ont_load_commit_port_all, 0},
    {N, "ont load commit ONT-LIST", vty_interface_epon_ont_load_commit, 0},
    {C, "ont load select model MODEL-ID", vty_interface_epon_ont_load_select_model, 0},
    {C, "no ont load select all", vty_interface_epon_ont_load_no_select_all, 0},
    {C, "ont load select all", vty_interface_epon_ont_load_select_all, 0},
    {C, "ont load commit all", vty_interface_epon_ont_load_commit_all, 0},
    {C, "ont load start FILENAME", vty_interface_epon_ont_load_start, 0},
    {C, "ont load start FILENAME commit-mode (auto|manual)", vty_interface_epon_ont_load_start, 0},
    {C, "ont load stop", vty_interface_epon_ont_load_stop, 0},
    {E, "show ont load info", vty_interface_epon_ont_load_show_info, 0},
    {E, "show ont load select", vty_interface_epon_ont_load_show_select, 0},
};

// The null pair marks the end of the list and must stay last.
const cli_word_text kHelp[] = {
    {"load", "ONT software load"},
    {"select", "ONTs to be loaded"},
    {"model", "ONTs of one model"},
    {"MODEL-ID", "Model ID such as 0x00001234"},
    {"all", "All ONTs"},
    {"commit", "Make the loaded software permanent"},
    {"start", "Start the load"},
    {"FILENAME", "Name of the software file in /tmp/onu/, up to 127 characters"},
    {"commit-mode", "How the loaded software is committed"},
    {"auto", "Committed when the ONT registers again"},
    {"manual", "Committed by ont load commit"},
    {"stop", "Stop the load"},
    {"info", "The load job"},
    {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kLoadFormSet = form_set(kForms, kHelp);
