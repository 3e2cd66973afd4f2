/* Board facilities: the management-frame socket towards the OLT chips and the switch driver's
 * chip reset device.
 *
 * The socket is address family 54 where the kernel offers it. Elsewhere it is the emulated
 * link: a Unix datagram socket under the runtime root whose peer (boardsim) stands in for the
 * kernel module. Each emulated datagram is the 16-byte address followed by the frame bytes; the
 * host sends frame bytes 14 onwards and receives whole frames, as with family 54. */
#ifndef PON_PLATFORM_BOARD_BOARD_H
#define PON_PLATFORM_BOARD_BOARD_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BOARD_MGMT_AF       54
#define BOARD_MGMT_ADDR_LEN 16
/* The kernel module's two ports: chip index 0 on 5002, index 1 on 5001. */
#define BOARD_MGMT_PORT_CHIP0 5002
#define BOARD_MGMT_PORT_CHIP1 5001

/* The kernel module's socket address: port in host byte order, last two bytes zero. */
struct board_mgmt_addr {
    uint8_t dst[6];
    uint8_t src[6];
    uint16_t port;
    uint16_t zero;
};

/* Paths of the emulated link under the runtime root. */
#define BOARD_EMUL_DIR        "/var/run"
#define BOARD_EMUL_BOARD_PATH "/var/run/olt_mgmt.board"
#define BOARD_EMUL_HOST_PATH  "/var/run/olt_mgmt.host"
/* Each end also sends from a socket of its own, connected to the other end's path: a send
 * by name looks the path up every time. */
#define BOARD_EMUL_BOARD_TX_PATH "/var/run/olt_mgmt.board.tx"
#define BOARD_EMUL_HOST_TX_PATH  "/var/run/olt_mgmt.host.tx"
/* The switch driver's device; boardsim makes it a FIFO. */
#define BOARD_HSL_DEBUG_PATH "/dev/hsl_debug"

/* Host side: socket(54, SOCK_RAW, 0), or the emulated link when the kernel has no such family.
 * -1 with errno when neither can be opened. */
int board_mgmt_socket(void);
/* 1 when fd is the emulated link. */
int board_mgmt_is_emulated(int fd);

/* Sends len bytes (frame byte 14 onwards) to the address. Retries on EINTR. */
ssize_t board_mgmt_sendto(int fd, const void *buf, size_t len, const struct board_mgmt_addr *a);
/* Receives one datagram: at most len frame bytes into buf, the address into *a. The frame length,
 * or -1 (errno EBADMSG for an emulated datagram shorter than its address or from a stranger). */
ssize_t board_mgmt_recvfrom(int fd, void *buf, size_t len, struct board_mgmt_addr *a);

/* The host socket together with its kind, learnt once where the socket is made, so that a frame
 * costs no look at the socket. fd is -1 when closed. An emulated link also has its sending
 * socket tx_fd (-1 where it has none: frames then go out on fd by name). */
struct board_mgmt_link {
    int fd;
    int emulated;
    int tx_fd;
};
/* board_mgmt_socket into *l; 0, or -1 with errno (l->fd is then -1). */
int board_mgmt_link_open(struct board_mgmt_link *l);
/* Closes the socket; the link then sends and receives nothing (EBADF). */
void board_mgmt_link_close(struct board_mgmt_link *l);
/* board_mgmt_sendto on the link. */
ssize_t board_mgmt_link_send(const struct board_mgmt_link *l, const void *buf, size_t len,
                             const struct board_mgmt_addr *a);
/* board_mgmt_recvfrom on the link; with wait 0 it does not wait: -1 with errno EAGAIN when no
 * datagram is there. */
ssize_t board_mgmt_link_recv(const struct board_mgmt_link *l, void *buf, size_t len,
                             struct board_mgmt_addr *a, int wait);

/* Board side of the emulated link (boardsim): binds the board path. -1 with errno on failure. */
int board_emul_board_socket(void);
/* The board's sending socket (BOARD_EMUL_BOARD_TX_PATH); -1 with errno on failure. */
int board_emul_board_tx_socket(void);
/* Sends [address][frame] to the host path; -1 with errno when nobody listens there. */
ssize_t board_emul_send(int fd, const struct board_mgmt_addr *a, const void *frame, size_t len);
/* The same through the sending socket tx_fd, by name on fd where the host cannot be reached
 * through tx_fd. */
ssize_t board_emul_send_via(int tx_fd, int fd, const struct board_mgmt_addr *a, const void *frame,
                            size_t len);
/* Sends raw bytes as one datagram to the host path (malformed-frame injection). */
ssize_t board_emul_send_raw(int fd, const void *buf, size_t len);
/* Receives one host datagram into a and buf; the frame length, or -1 (EBADMSG as above). */
ssize_t board_emul_recv(int fd, struct board_mgmt_addr *a, void *buf, size_t len);
/* The same without waiting: -1 with errno EAGAIN when no datagram is there. */
ssize_t board_emul_try_recv(int fd, struct board_mgmt_addr *a, void *buf, size_t len);

/* root + /dev/hsl_debug into buf; NULL when it does not fit. */
char *board_hsl_debug_path(char *buf, size_t len);

#ifdef __cplusplus
}
#endif

#endif
