#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <stddef.h>
#include <unistd.h>

#include <string>

#include "platform/board/board.h"
#include "tests/temp_dir.h"

namespace {

// One private runtime root for the whole binary (lyr_root is read once).
struct Root {
    Root() {
        dir = make_test_dir("board_test");
        setenv("PON_ROOT", dir.c_str(), 1);
    }
    std::string dir;
};
Root root;

// A datagram to the host path from a socket that is not the board's.
bool send_as_stranger() {
    int stranger = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof(sa.sun_path), "%s%s", root.dir.c_str(), BOARD_EMUL_HOST_PATH);
    uint8_t spoof[40] = {};
    bool sent = sendto(stranger, spoof, sizeof(spoof), 0, (sockaddr *)&sa, sizeof(sa)) == 40;
    close(stranger);
    return sent;
}

TEST(BoardMgmt, EmulatedLinkCarriesAddressAndFrameBothWays) {
    int host = board_mgmt_socket();
    ASSERT_GE(host, 0);
    ASSERT_TRUE(board_mgmt_is_emulated(host)) << "family 54 exists on this kernel";
    int board = board_emul_board_socket();
    ASSERT_GE(board, 0);

    board_mgmt_addr a{{2, 0x13, 0x25, 0, 0, 0}, {2, 1, 2, 3, 4, 5}, 5002, 0};
    uint8_t inner[20];
    for (int i = 0; i < 20; i++) inner[i] = uint8_t(i);
    ASSERT_EQ(board_mgmt_sendto(host, inner, sizeof(inner), &a), ssize_t(16 + sizeof(inner)));
    board_mgmt_addr got{};
    uint8_t buf[1600];
    ASSERT_EQ(board_emul_recv(board, &got, buf, sizeof(buf)), ssize_t(sizeof(inner)));
    EXPECT_EQ(0, memcmp(&got, &a, 16));
    EXPECT_EQ(0, memcmp(buf, inner, sizeof(inner)));
    // Taken without waiting: nothing there, then the next datagram.
    errno = 0;
    EXPECT_EQ(board_emul_try_recv(board, &got, buf, sizeof(buf)), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(board_mgmt_sendto(host, inner, 12, &a), ssize_t(16 + 12));
    EXPECT_EQ(board_emul_try_recv(board, &got, buf, sizeof(buf)), 12);

    got.port = 5001;
    ASSERT_GT(board_emul_send(board, &got, inner, 10), 0);
    board_mgmt_addr back{};
    ASSERT_EQ(board_mgmt_recvfrom(host, buf, 1550, &back), 10);
    EXPECT_EQ(back.port, 5001);

    // A datagram shorter than its address, and one from a stranger, are refused.
    ASSERT_EQ(board_emul_send_raw(board, inner, 7), 7);
    errno = 0;
    EXPECT_EQ(board_mgmt_recvfrom(host, buf, 1550, &back), -1);
    EXPECT_EQ(errno, EBADMSG);

    ASSERT_TRUE(send_as_stranger());
    EXPECT_EQ(board_mgmt_recvfrom(host, buf, 1550, &back), -1);
    EXPECT_EQ(errno, EBADMSG);
    close(board);
    close(host);
}

// The link learns its kind where the socket is made; once closed it is no link at all, even
// when its descriptor number is handed to another socket.
TEST(BoardMgmt, ALinkKnowsItIsEmulatedUntilClosed) {
    board_mgmt_link l{};
    ASSERT_EQ(board_mgmt_link_open(&l), 0);
    ASSERT_GE(l.fd, 0);
    ASSERT_EQ(l.emulated, 1) << "family 54 exists on this kernel";
    int board = board_emul_board_socket();
    ASSERT_GE(board, 0);

    board_mgmt_addr a{{2, 0x13, 0x25, 0, 0, 0}, {2, 1, 2, 3, 4, 5}, 5002, 0};
    uint8_t inner[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a), ssize_t(16 + sizeof(inner)));
    board_mgmt_addr got{};
    uint8_t buf[1600];
    ASSERT_EQ(board_emul_recv(board, &got, buf, sizeof(buf)), ssize_t(sizeof(inner)));
    EXPECT_EQ(0, memcmp(buf, inner, sizeof(inner)));

    // Taken without waiting: nothing there, then the board's datagram; a stranger's is refused.
    errno = 0;
    EXPECT_EQ(board_mgmt_link_recv(&l, buf, 1550, &got, 0), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_GT(board_emul_send(board, &a, inner, 9), 0);
    EXPECT_EQ(board_mgmt_link_recv(&l, buf, 1550, &got, 0), 9);
    ASSERT_TRUE(send_as_stranger());
    errno = 0;
    EXPECT_EQ(board_mgmt_link_recv(&l, buf, 1550, &got, 0), -1);
    EXPECT_EQ(errno, EBADMSG);

    int was = l.fd;
    board_mgmt_link_close(&l);
    EXPECT_EQ(l.fd, -1);
    EXPECT_EQ(l.emulated, 0);
    // The number comes back for an ordinary socket, which is not taken for the link.
    int other = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(dup2(other, was), was);
    close(other);
    other = was;
    EXPECT_FALSE(board_mgmt_is_emulated(other));
    errno = 0;
    EXPECT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(board_mgmt_link_recv(&l, buf, 1550, &got, 0), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(board_emul_try_recv(board, &got, buf, sizeof(buf)), -1) << "a closed link sent";
    EXPECT_EQ(errno, EAGAIN);
    close(other);
    close(board);
}

// The path a datagram waiting on fd was sent from, taken off the socket with it.
std::string sender_of(int fd) {
    sockaddr_un sa{};
    socklen_t sl = sizeof(sa);
    uint8_t buf[1600];
    if (recvfrom(fd, buf, sizeof(buf), 0, (sockaddr *)&sa, &sl) < 0) return "(nothing)";
    return sl > offsetof(sockaddr_un, sun_path) ? std::string(sa.sun_path) : "(unnamed)";
}

// Each end sends from its own socket, connected to the other end's path; an end that starts
// anew and binds its path again is reached through that socket once more, and while no end is
// there a send fails as it did by name.
TEST(BoardMgmt, EachEndSendsFromItsOwnSocketAndReachesTheOtherAfterItsRestart) {
    const std::string host_tx = root.dir + BOARD_EMUL_HOST_TX_PATH,
                      board_tx = root.dir + BOARD_EMUL_BOARD_TX_PATH;
    board_mgmt_addr a{{2, 0x13, 0x25, 0, 0, 0}, {2, 1, 2, 3, 4, 5}, 5002, 0};
    uint8_t inner[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, buf[1600];
    board_mgmt_addr got{};

    board_mgmt_link l{};
    ASSERT_EQ(board_mgmt_link_open(&l), 0);
    ASSERT_GE(l.tx_fd, 0);
    // No board yet: refused, as a send by name is.
    EXPECT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a), -1);

    for (int board_round = 0; board_round < 2; ++board_round) {
        SCOPED_TRACE(board_round);
        int board = board_emul_board_socket(), btx = board_emul_board_tx_socket();
        ASSERT_GE(board, 0);
        ASSERT_GE(btx, 0);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a),
                      ssize_t(16 + sizeof(inner)));
            EXPECT_EQ(sender_of(board), host_tx);
        }
        ASSERT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a), ssize_t(16 + sizeof(inner)));
        ASSERT_EQ(board_emul_recv(board, &got, buf, sizeof(buf)), ssize_t(sizeof(inner)));
        EXPECT_EQ(0, memcmp(buf, inner, sizeof(inner)));

        // The host starts anew under the same path: the board's answers reach the new one.
        for (int host_round = 0; host_round < 2; ++host_round) {
            SCOPED_TRACE(host_round);
            ASSERT_GT(board_emul_send_via(btx, board, &a, inner, 9), 0);
            EXPECT_EQ(sender_of(l.fd), board_tx);
            ASSERT_GT(board_emul_send_via(btx, board, &a, inner, 9), 0);
            EXPECT_EQ(board_mgmt_link_recv(&l, buf, 1550, &got, 1), 9);
            EXPECT_EQ(got.port, 5002);
            board_mgmt_link_close(&l);
            errno = 0;
            EXPECT_EQ(board_emul_send_via(btx, board, &a, inner, 9), -1) << "nobody listens";
            ASSERT_EQ(board_mgmt_link_open(&l), 0);
        }
        close(board);
        close(btx);
        errno = 0;
        EXPECT_EQ(board_mgmt_link_send(&l, inner, sizeof(inner), &a), -1) << "the board is gone";
    }
    board_mgmt_link_close(&l);
}

TEST(BoardMgmt, HslDebugPathIsUnderTheRoot) {
    char p[256];
    ASSERT_NE(board_hsl_debug_path(p, sizeof(p)), nullptr);
    EXPECT_EQ(std::string(p), root.dir + "/dev/hsl_debug");
}

} // namespace
