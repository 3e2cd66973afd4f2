// SPDX-License-Identifier: GPL-2.0
/*
 * Test companion of the CMIC GPIO module inside the test guest: a parent interrupt that the
 * test fires, access to the register window (reserved memory standing in for the registers)
 * and users of the line interrupts that record what they saw.
 *
 * /proc/gpiotest takes one command per write:
 *   w OFF VAL     write register OFF (hex value)
 *   fire          run the parent interrupt once
 *   req IRQ       request a line interrupt      free IRQ   release it
 *   type IRQ T    set its trigger type
 *   set GPIO V    drive a line through gpiolib, whatever its direction
 *   toirq GPIO    the line's interrupt number
 * and reads back "rc", "order" (per line interrupt run: irq/mask register/clear register) and
 * the registers.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/gpio/consumer.h>
#include <linux/gpio.h>
#include <linux/interrupt.h>
#include <linux/io.h>
#include <linux/irq.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/uaccess.h>

static ulong base;
module_param(base, ulong, 0444);

static int parent_irq = -1;
module_param(parent_irq, int, 0444);

static void __iomem *regs;
static char order[256];
static int order_len;
static long last_rc;
static int cookie;

static void gpiotest_nop(struct irq_data *d) {}

static struct irq_chip gpiotest_chip = {
    .name = "gpiotest",
    .irq_mask = gpiotest_nop,
    .irq_unmask = gpiotest_nop,
};

static irqreturn_t gpiotest_line(int irq, void *dev) {
    order_len += scnprintf(order + order_len, sizeof(order) - order_len, "%d/%x/%x ", irq,
                           readl(regs + 24), readl(regs + 36));
    return IRQ_HANDLED;
}

static int gpiotest_show(struct seq_file *m, void *v) {
    int off;

    seq_printf(m, "rc %ld\norder %s\n", last_rc, order);
    for (off = 0; off <= 36; off += 4) seq_printf(m, "r%d %08x\n", off, readl(regs + off));
    return 0;
}

static int gpiotest_open(struct inode *inode, struct file *file) {
    return single_open(file, gpiotest_show, NULL);
}

static ssize_t gpiotest_write(struct file *file, const char __user *ubuf, size_t count,
                              loff_t *ppos) {
    char cmd[64];
    unsigned int a, b;

    if (count >= sizeof(cmd)) return -EINVAL;
    if (copy_from_user(cmd, ubuf, count)) return -EFAULT;
    cmd[count] = '\0';

    if (sscanf(cmd, "w %u %x", &a, &b) == 2 && a <= 76 && a % 4 == 0) {
        writel(b, regs + a);
        last_rc = 0;
    } else if (!strncmp(cmd, "fire", 4)) {
        order_len = 0;
        order[0] = '\0';
        last_rc = generic_handle_irq_safe(parent_irq);
    } else if (sscanf(cmd, "req %u", &a) == 1) {
        last_rc = request_irq(a, gpiotest_line, 0, "gpiotest", &cookie);
    } else if (sscanf(cmd, "free %u", &a) == 1) {
        free_irq(a, &cookie);
        last_rc = 0;
    } else if (sscanf(cmd, "type %u %u", &a, &b) == 2) {
        last_rc = irq_set_irq_type(a, b);
    } else if (sscanf(cmd, "set %u %u", &a, &b) == 2) {
        gpiod_set_raw_value(gpio_to_desc(a), b);
        last_rc = 0;
    } else if (sscanf(cmd, "toirq %u", &a) == 1) {
        last_rc = gpiod_to_irq(gpio_to_desc(a));
    } else {
        return -EINVAL;
    }
    return count;
}

static const struct proc_ops gpiotest_ops = {
    .proc_open = gpiotest_open,
    .proc_read = seq_read,
    .proc_lseek = seq_lseek,
    .proc_release = single_release,
    .proc_write = gpiotest_write,
};

static int __init gpiotest_init(void) {
    regs = ioremap(base, 0x50);
    if (!regs) return -ENOMEM;
    parent_irq = irq_alloc_desc(NUMA_NO_NODE);
    if (parent_irq < 0) {
        iounmap(regs);
        return parent_irq;
    }
    irq_set_chip_and_handler(parent_irq, &gpiotest_chip, handle_simple_irq);
    irq_clear_status_flags(parent_irq, IRQ_NOREQUEST | IRQ_NOAUTOEN);
    if (!proc_create("gpiotest", 0600, NULL, &gpiotest_ops)) {
        irq_free_desc(parent_irq);
        iounmap(regs);
        return -ENOMEM;
    }
    return 0;
}

static void __exit gpiotest_exit(void) {
    remove_proc_entry("gpiotest", NULL);
    irq_set_chip_and_handler(parent_irq, NULL, NULL);
    irq_free_desc(parent_irq);
    iounmap(regs);
}

module_init(gpiotest_init);
module_exit(gpiotest_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Test companion of the CMIC GPIO module");
