// SPDX-License-Identifier: GPL-2.0
/*
 * Optical transceiver information of the front ports.
 *
 * Every transceiver answers at the same I2C addresses; a CPLD on the bus connects one port's
 * transceiver at a time, selected by one byte written to it.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/ctype.h>
#include <linux/i2c.h>
#include <linux/jiffies.h>
#include <linux/mutex.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/slab.h>
#include <linux/timer.h>
#include <linux/uaccess.h>

#include "kmod_proc.h"
#include <linux/workqueue.h>

#include "xcvrmon.h"

#define OPT_PORTS 28
#define OPT_TEXT  16

struct optical_data {
	u8 transceiver_id;
	u8 connect_type;
	u8 transeiver_code[9];
	char vendor_name[OPT_TEXT + 1];
	char vendor_pn[OPT_TEXT + 1];
	char vendor_sn[OPT_TEXT + 1];
	u16 wavelength;
	unsigned long last_updated;
	u8 updated;
};

struct i2c_opt_dev {
	int i2c_bus;
	struct i2c_board_info i2c_dev_opta0_info;
	struct i2c_client *opta0_pclient;
	struct i2c_board_info i2c_dev_opta2_info;
	struct i2c_client *opta2_pclient;
	struct i2c_board_info i2c_dev_cpld_info;
	struct i2c_client *cpld_pclient;
	struct proc_dir_entry *ent_info;
	struct timer_list timer;
	int timer_dru;
	int stop_update;
	struct work_struct opt_work;
	struct mutex lock;
	struct optical_data opt_data[OPT_PORTS + 1];
	int update_cnt;
};

struct id_to_name {
	u16 id;
	char name[16];
};

static int _expire = 30000;
module_param(_expire, int, 0444);
MODULE_PARM_DESC(_expire, "period of the transceiver update in milliseconds");

static struct i2c_opt_dev opt_dev = {
	.i2c_bus = 0,
	.i2c_dev_opta0_info = { I2C_BOARD_INFO("opticala0", 0x50) },
	.i2c_dev_opta2_info = { I2C_BOARD_INFO("opticala2", 0x51) },
	.i2c_dev_cpld_info = { I2C_BOARD_INFO("cpld", 0x72) },
	.stop_update = 1,
};

static int i2c_access_cnt;

static const u8 cpld_map_port[OPT_PORTS + 1] = {
	255, 28, 8,  7,	 6,  5,	 4,  3,	 2,  1,	 16, 15, 14, 13, 12,
	11,  10, 9,  20, 19, 18, 17, 22, 21, 24, 23, 25, 26, 27,
};

static const u8 port_map_cpld[OPT_PORTS + 1] = {
	255, 9,	 8,  7,	 6,  5,	 4,  3,	 2,  17, 16, 15, 14, 13, 12,
	11,  10, 21, 20, 19, 18, 23, 22, 25, 24, 26, 27, 28, 1,
};

static const struct id_to_name connector_name[] = {
	{ 0, "Unknow" },      { 1, "SC" },	     { 2, "FCS1CC" },	 { 3, "FCS2CC" },
	{ 4, "BNC/TNC" },     { 5, "FCCH" },	     { 6, "FJ" },	 { 7, "LC" },
	{ 8, "MT-RJ" },	      { 9, "MU" },	     { 10, "SG" },	 { 11, "OP" },
	{ 12, "MPO 1*12" },   { 13, "MPO 2*16" },    { 0x20, "HSSDC II" }, { 0x21, "CP" },
	{ 0x22, "RJ45" },     { 0x23, "NSC" },	     { 0x24, "MXC*16" }, { 0xffff, "" },
};

static const struct id_to_name transceiver_id_name[] = {
	{ 0, "Unknow" }, { 1, "GBIC" }, { 2, "SFF" }, { 3, "SFP/SFP+" }, { 0xffff, "" },
};

u8 opt_port2cpld(u8 port)
{
	return port >= 1 && port <= OPT_PORTS ? port_map_cpld[port] : 255;
}

u8 opt_cpld2port(u8 cpld)
{
	return cpld >= 1 && cpld <= OPT_PORTS ? cpld_map_port[cpld] : 255;
}

/*
 * An unlisted code is written as decimal text into the caller's buffer: one shared static
 * buffer would show the same text for both columns of a row and race between readers.
 */
static const char *opt_code_to_name(const struct id_to_name *t, u8 id, char *buf)
{
	for (; t->id != 0xffff; t++)
		if (t->id == id)
			return t->name;
	snprintf(buf, OPT_NAME_LEN, "%d", id);
	return buf;
}

const char *opt_transid_to_name(u8 id, char *buf)
{
	return opt_code_to_name(transceiver_id_name, id, buf);
}

const char *opt_conntype_to_name(u8 id, char *buf)
{
	return opt_code_to_name(connector_name, id, buf);
}

/* Connects the transceiver behind CPLD code @code; without the CPLD client a no-op. */
static void opt_select(struct i2c_opt_dev *dev, u8 code)
{
	if (!dev->cpld_pclient)
		return;
	i2c_access_cnt++;
	i2c_smbus_write_byte(dev->cpld_pclient, code);
}

/* One identity byte, negative on a failed read; 0 without the A0 client. */
static int opt_read_byte(struct i2c_opt_dev *dev, u8 off)
{
	if (!dev->opta0_pclient)
		return 0;
	i2c_access_cnt++;
	return i2c_smbus_read_byte_data(dev->opta0_pclient, off);
}

static u8 opt_read_id(struct i2c_opt_dev *dev, u8 off)
{
	int v = opt_read_byte(dev, off);

	return v < 0 ? 0 : v;
}

/*
 * Reads at most @len bytes from @off into @text (@len + 1 bytes, zeroed first). With @stop
 * non-zero, reading ends after the @stop-th blank. A failed read ends the text at that byte.
 * Control characters from the module are shown as '_' so that they cannot break the lines of
 * the table or the log.
 */
static void opt_read_text(struct i2c_opt_dev *dev, u8 off, char *text, int len, int stop)
{
	int i, v, blanks = 0;

	memset(text, 0, len + 1);
	for (i = 0; i < len; i++) {
		v = opt_read_byte(dev, off + i);
		if (v < 0)
			break;
		text[i] = (v > 0 && v < 0x20) || v == 0x7f ? '_' : v;
		if (stop && v == ' ' && ++blanks == stop)
			break;
	}
}

/* The wavelength word at 60; the SMBus word carries the big-endian value low byte first. */
static u16 opt_read_wavelength(struct i2c_opt_dev *dev)
{
	int v;

	if (!dev->opta0_pclient)
		return 0;
	i2c_access_cnt++;
	v = i2c_smbus_read_word_data(dev->opta0_pclient, 60);
	return v < 0 ? 0 : swab16(v);
}

/* Reads the entry of the selected transceiver; @mark sets its updated flag. */
static void opt_read_entry(struct i2c_opt_dev *dev, struct optical_data *d, bool mark)
{
	d->transceiver_id = opt_read_id(dev, 0);
	d->connect_type = opt_read_id(dev, 2);
	if (d->transceiver_id || d->connect_type) {
		opt_read_text(dev, 20, d->vendor_name, OPT_TEXT, 2);
		opt_read_text(dev, 40, d->vendor_pn, OPT_TEXT, 1);
		d->wavelength = opt_read_wavelength(dev);
		d->last_updated = jiffies;
		if (mark)
			d->updated = 1;
	} else {
		if (mark)
			d->updated = 0;
		memset(d->transeiver_code, 0, sizeof(d->transeiver_code));
		memset(d->vendor_name, 0, sizeof(d->vendor_name));
		memset(d->vendor_pn, 0, sizeof(d->vendor_pn));
		d->wavelength = 0;
	}
}

/* One pass over the CPLD codes; @port 0 updates every port, else only that one. */
static void opt_pass(struct i2c_opt_dev *dev, u8 port)
{
	unsigned long start, end;
	int i;

	mutex_lock(&dev->lock);
	start = jiffies;
	for (i = 1; i <= OPT_PORTS; i++) {
		u8 p = cpld_map_port[i];

		opt_select(dev, i);
		if (port && p != port)
			continue;
		if (!port)
			dev->update_cnt++;
		opt_read_entry(dev, &dev->opt_data[p], !port);
	}
	end = jiffies;
	pr_err("sec_counts_start:%d-sec_counts_end:%d=%d, %d(msecs) i2c_access_cnt:%d\r\n",
	       (int)start, (int)end, (int)(end - start), jiffies_to_msecs(end - start),
	       i2c_access_cnt);
	i2c_access_cnt = 0;
	mutex_unlock(&dev->lock);
}

static void opt_update(struct work_struct *work)
{
	struct i2c_opt_dev *dev = container_of(work, struct i2c_opt_dev, opt_work);

	if (READ_ONCE(dev->stop_update))
		return;
	opt_pass(dev, 0);
}

void opt_dump_by_port(u8 port)
{
	if (port < 1 || port > OPT_PORTS)
		return;
	opt_pass(&opt_dev, port);
}

void opt_i2c_read_port(u8 port)
{
	struct i2c_opt_dev *dev = &opt_dev;
	char code[OPT_TEXT + 1], name[OPT_TEXT + 1], pn[OPT_TEXT + 1], sn[OPT_TEXT + 1];
	char tbuf[OPT_NAME_LEN], cbuf[OPT_NAME_LEN];
	unsigned long start, end;
	u8 type, conn;
	int i;

	/* Held for the whole pass so that two writers do not interleave their selections. */
	mutex_lock(&dev->lock);
	start = jiffies;
	pr_err(" Cpld Port %-8s %-16s %-16s %-16s %-16s\n", "TransID", "CONN-TYPE", "VENDOR-NAME",
	       "VENDOR_PN", "VENDOR_SN");
	for (i = 1; i <= OPT_PORTS; i++) {
		opt_select(dev, i);
		if (cpld_map_port[i] != port)
			continue;
		type = opt_read_id(dev, 0);
		conn = opt_read_id(dev, 2);
		opt_read_text(dev, 3, code, 8, 0);
		opt_read_text(dev, 20, name, OPT_TEXT, 0);
		opt_read_text(dev, 40, pn, OPT_TEXT, 0);
		opt_read_text(dev, 68, sn, OPT_TEXT, 0);
		pr_err(" %-4d %-4d %-8s %-16s %-16s %-16s %-16s\n", i, port,
		       opt_transid_to_name(type, tbuf), opt_conntype_to_name(conn, cbuf), name, pn,
		       sn);
	}
	end = jiffies;
	pr_err("DEBUG INFO:\r\nsec_counts_start:%d-sec_counts_end:%d=%d, %d(msecs) read_counts:%d\r\n",
	       (int)start, (int)end, (int)(end - start), jiffies_to_msecs(end - start),
	       i2c_access_cnt);
	mutex_unlock(&dev->lock);
}

/* Entries are read without the lock: every text keeps its terminating NUL. */
static int opt_proc_show(struct seq_file *m, void *v)
{
	struct i2c_opt_dev *dev = &opt_dev;
	char tbuf[OPT_NAME_LEN], cbuf[OPT_NAME_LEN];
	int p, row = 0;

	seq_printf(m, "update_cnt:%d\n", READ_ONCE(dev->update_cnt));
	seq_printf(m, "%-4s %-8s %-8s %-16s %-16s %-16s %-16s\n", " ", "Port", "TransID",
		   "CONN-TYPE", "VENDOR-NAME", "VENDOR_PN", "Wavelength(nm)");
	for (p = 1; p <= OPT_PORTS; p++) {
		struct optical_data *d = &dev->opt_data[p];

		if (!READ_ONCE(d->updated))
			continue;
		seq_printf(m, "%-4d %-8d %-8s %-16s %-16s %-16s %-16d\n", ++row, p,
			   opt_transid_to_name(d->transceiver_id, tbuf),
			   opt_conntype_to_name(d->connect_type, cbuf), d->vendor_name, d->vendor_pn,
			   d->wavelength);
	}
	return 0;
}

static int opt_proc_open(struct inode *inode, struct file *file)
{
	return single_open(file, opt_proc_show, NULL);
}

static ssize_t opt_proc_write(struct file *file, const char __user *ubuf, size_t count,
			      loff_t *ppos)
{
	int ret, val = 0;

	ret = kmod_proc_read_decimal(ubuf, count, &val);
	if (ret)
		return ret;
	opt_i2c_read_port(val & 0xff);
	return count;
}

static const struct proc_ops opt_proc_ops = {
	.proc_open = opt_proc_open,
	.proc_read = seq_read,
	.proc_lseek = seq_lseek,
	.proc_release = single_release,
	.proc_write = opt_proc_write,
};

static void opt_timer_fn(struct timer_list *t)
{
	struct i2c_opt_dev *dev = from_timer(dev, t, timer);

	if (READ_ONCE(dev->stop_update))
		return;
	schedule_work(&dev->opt_work);
	mod_timer(&dev->timer, jiffies + msecs_to_jiffies(dev->timer_dru));
}

/*
 * Creates one client on adapter i2c_bus. The adapter reference is kept with the client so that
 * the adapter cannot go away under it.
 */
static int opt_new_client(struct i2c_opt_dev *dev, struct i2c_board_info *info,
			  struct i2c_client **client, const char *no_adapter, const char *no_client)
{
	struct i2c_adapter *adap = i2c_get_adapter(dev->i2c_bus);
	struct i2c_client *c;

	if (!adap) {
		pr_err("%s %d\r\n", no_adapter, -ENODEV);
		return -ENODEV;
	}
	c = i2c_new_client_device(adap, info);
	if (IS_ERR(c)) {
		i2c_put_adapter(adap);
		pr_err("%s %d\r\n", no_client, -EINVAL);
		return -EINVAL;
	}
	*client = c;
	return 0;
}

static void opt_del_client(struct i2c_client **client)
{
	struct i2c_adapter *adap;

	if (!*client)
		return;
	adap = (*client)->adapter;
	i2c_unregister_device(*client);
	i2c_put_adapter(adap);
	*client = NULL;
}

static void opt_del_clients(struct i2c_opt_dev *dev)
{
	opt_del_client(&dev->cpld_pclient);
	opt_del_client(&dev->opta2_pclient);
	opt_del_client(&dev->opta0_pclient);
}

static int __init opt_dev_init(void)
{
	struct i2c_opt_dev *dev = &opt_dev;
	int ret, p;

	ret = opt_new_client(dev, &dev->i2c_dev_opta0_info, &dev->opta0_pclient,
			     "Optical A0 I2C Init Failed1.", "Optical A0 I2C Init Failed2.");
	if (!ret)
		ret = opt_new_client(dev, &dev->i2c_dev_opta2_info, &dev->opta2_pclient,
				     "Optical A2 I2C Init Failed3.", "Optical A2 I2C Init Failed4.");
	if (!ret)
		ret = opt_new_client(dev, &dev->i2c_dev_cpld_info, &dev->cpld_pclient,
				     "Optical slck Init Failed5.", "Optical slck Init Failed6.");
	if (ret) {
		opt_del_clients(dev);
		return ret;
	}

	/* Everything the /proc handlers use is ready before the file appears. */
	dev->timer_dru = _expire;
	mutex_init(&dev->lock);
	for (p = 1; p <= OPT_PORTS; p++) {
		memset(&dev->opt_data[p], 0, sizeof(dev->opt_data[p]));
		dev->opt_data[p].last_updated = jiffies;
	}
	dev->update_cnt = 0;
	INIT_WORK(&dev->opt_work, opt_update);
	timer_setup(&dev->timer, opt_timer_fn, 0);

	/* The write moves the port selector: root only. */
	dev->ent_info = proc_create("optical-info", 0644, NULL, &opt_proc_ops);
	if (!dev->ent_info) {
		opt_del_clients(dev);
		return -ENOMEM;
	}

	WRITE_ONCE(dev->stop_update, 0);
	mod_timer(&dev->timer, jiffies + msecs_to_jiffies(dev->timer_dru));
	return 0;
}

static void __exit opt_dev_exit(void)
{
	struct i2c_opt_dev *dev = &opt_dev;

	WRITE_ONCE(dev->stop_update, 1);
	del_timer_sync(&dev->timer);
	cancel_work_sync(&dev->opt_work);
	mutex_lock(&dev->lock);
	opt_del_clients(dev);
	mutex_unlock(&dev->lock);
	proc_remove(dev->ent_info);
	pr_err("enter dev_opt_exit !\n");
}

module_init(opt_dev_init);
module_exit(opt_dev_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Optical transceiver information");
