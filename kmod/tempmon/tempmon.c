// SPDX-License-Identifier: GPL-2.0
/*
 * LM75 board temperature sensor: the temperature and the two limit registers through
 * /proc/lm75-temp, the hysteresis limit set through /proc/lm75-hyst.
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
#include <linux/uaccess.h>

#include "kmod_proc.h"

#define LM75_REG_TEMP 0
#define LM75_REG_HYST 2
#define LM75_REG_TOS  3
#define LM75_HYST_MAX_TENTHS 1275 /* 127.5 degrees, the highest limit the register holds */

/* The sensor is read at most once in this period. */
#define LM75_UPDATE_MS 3000

struct i2c_lm75_dev {
	int i2c_bus;
	struct i2c_board_info tempmon_info;
	struct i2c_client *pclient;
	struct proc_dir_entry *ent_temp;
	struct proc_dir_entry *ent_hyst;
	struct mutex update_lock;
	unsigned long last_updated;
	u16 lm75_temp;
	u8 conf;
	u16 lm75_tos;
	u16 lm75_hyst;
	int temp_val;
	int hyst_val;
	int tos_val;
	/* Error of the last sensor reading: shown instead of values that were never read. */
	int read_err;
};

static unsigned short lm75_addr = 0x4E;
module_param(lm75_addr, ushort, 0444);
MODULE_PARM_DESC(lm75_addr, "sensor address (the board's address is used)");

static struct i2c_lm75_dev lm75_dev = {
	.i2c_bus = 0,
	.tempmon_info = { I2C_BOARD_INFO("lm75", 0x4E) },
};

/* One register as the sensor's big-endian value; 0 without a client, negative on failure. */
static int lm75_i2c_read_value(struct i2c_lm75_dev *dev, u8 reg)
{
	int v;

	if (!dev->pclient)
		return 0;
	v = i2c_smbus_read_word_data(dev->pclient, reg);
	return v < 0 ? v : swab16(v);
}

/* Raw register (bits 15-7 in half degrees) to tenths of a degree, truncated toward zero. */
static int lm75_to_tenths(u16 raw)
{
	return (s16)raw * 5 / 128;
}

static void lm75_update(struct i2c_lm75_dev *dev)
{
	int temp, tos, hyst;

	if (!time_after(jiffies, dev->last_updated + msecs_to_jiffies(LM75_UPDATE_MS)))
		return;
	temp = lm75_i2c_read_value(dev, LM75_REG_TEMP);
	tos = lm75_i2c_read_value(dev, LM75_REG_TOS);
	hyst = lm75_i2c_read_value(dev, LM75_REG_HYST);
	dev->last_updated = jiffies;
	if (temp < 0 || tos < 0 || hyst < 0) {
		dev->read_err = temp < 0 ? temp : tos < 0 ? tos : hyst;
		return;
	}
	dev->read_err = 0;
	dev->lm75_temp = temp;
	dev->temp_val = lm75_to_tenths(temp);
	dev->lm75_tos = tos;
	dev->tos_val = lm75_to_tenths(tos);
	dev->lm75_hyst = hyst;
	dev->hyst_val = lm75_to_tenths(hyst);
}

static void lm75_print(struct seq_file *m, const char *name, int tenths)
{
	seq_printf(m, "%s:%s%d.%dC\n", name, tenths < 0 ? "-" : "", abs(tenths) / 10,
		   abs(tenths) % 10);
}

static int lm75_dump(struct seq_file *m, void *v)
{
	struct i2c_lm75_dev *dev = &lm75_dev;
	int temp, tos, hyst, err;

	mutex_lock(&dev->update_lock);
	lm75_update(dev);
	err = dev->read_err;
	temp = dev->temp_val;
	tos = dev->tos_val;
	hyst = dev->hyst_val;
	mutex_unlock(&dev->update_lock);

	if (err)
		return err;
	lm75_print(m, "lm75_temp", temp);
	lm75_print(m, "lm75_max", tos);
	lm75_print(m, "lm75_hyst", hyst);
	return 0;
}

static int lm75_temp_open(struct inode *inode, struct file *file)
{
	return single_open(file, lm75_dump, NULL);
}

static ssize_t lm75_hyst_set(struct file *file, const char __user *ubuf, size_t count,
			     loff_t *ppos)
{
	struct i2c_lm75_dev *dev = &lm75_dev;
	int ret, val = 0;
	u16 v, a, reg;

	ret = kmod_proc_read_decimal(ubuf, count, &val);
	if (ret)
		return ret;

	/* The register holds at most 127.5 degrees; anything above would be encoded as a sub-zero or
	 * wrapped limit. */
	if (val < 0 || val > LM75_HYST_MAX_TENTHS)
		return -ERANGE;
	v = val;
	a = (v + 2) / 5; /* tenths to the nearest half degree */
	reg = a << 7;

	mutex_lock(&dev->update_lock);
	if (dev->pclient)
		ret = i2c_smbus_write_word_data(dev->pclient, LM75_REG_HYST, swab16(reg));
	else
		ret = -ENODEV;
	mutex_unlock(&dev->update_lock);
	return ret < 0 ? ret : count;
}

static const struct proc_ops lm75_temp_ops = {
	.proc_open = lm75_temp_open,
	.proc_read = seq_read,
	.proc_lseek = seq_lseek,
	.proc_release = single_release,
};

static const struct proc_ops lm75_hyst_ops = {
	.proc_write = lm75_hyst_set,
	.proc_lseek = noop_llseek,
};

static void lm75_del_client(struct i2c_lm75_dev *dev)
{
	struct i2c_adapter *adap;

	if (!dev->pclient)
		return;
	adap = dev->pclient->adapter;
	i2c_unregister_device(dev->pclient);
	i2c_put_adapter(adap);
	dev->pclient = NULL;
}

static void lm75_remove_proc(struct i2c_lm75_dev *dev)
{
	proc_remove(dev->ent_hyst);
	proc_remove(dev->ent_temp);
	dev->ent_hyst = NULL;
	dev->ent_temp = NULL;
}

static int __init lm75_init(void)
{
	struct i2c_lm75_dev *dev = &lm75_dev;
	struct i2c_adapter *adap;
	struct i2c_client *c;

	adap = i2c_get_adapter(dev->i2c_bus);
	if (!adap)
		return -ENODEV;
	/* The adapter reference stays with the client so that the adapter cannot go away. */
	c = i2c_new_client_device(adap, &dev->tempmon_info);
	if (IS_ERR(c)) {
		pr_err("lm75: cannot create the sensor client: %ld\n", PTR_ERR(c));
		i2c_put_adapter(adap);
		c = NULL;
	}
	dev->pclient = c;
	dev->last_updated = jiffies;
	mutex_init(&dev->update_lock);

	dev->ent_temp = proc_create("lm75-temp", 0444, NULL, &lm75_temp_ops);
	/* Writing changes the sensor's limit: root only. */
	dev->ent_hyst = proc_create("lm75-hyst", 0200, NULL, &lm75_hyst_ops);
	if (!dev->ent_temp || !dev->ent_hyst) {
		lm75_remove_proc(dev);
		lm75_del_client(dev);
		return -ENOMEM;
	}
	return 0;
}

static void __exit lm75_exit(void)
{
	struct i2c_lm75_dev *dev = &lm75_dev;

	/* The files go first: their handlers use the client. */
	lm75_remove_proc(dev);
	lm75_del_client(dev);
}

module_init(lm75_init);
module_exit(lm75_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("LM75 temperature sensor");
