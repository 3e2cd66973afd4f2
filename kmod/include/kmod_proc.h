/* What the board modules' /proc files share: reading a decimal number an operator writes. */
#ifndef KMOD_PROC_H
#define KMOD_PROC_H

#include <linux/ctype.h>
#include <linux/kernel.h>
#include <linux/slab.h>
#include <linux/uaccess.h>

/* A decimal number, optionally followed by white space (the newline of echo): -EINVAL without a
 * digit or with anything else after the digits, -ERANGE beyond a signed 32-bit number, -ENOMEM
 * or -EFAULT when the text cannot be copied in. */
static inline int kmod_proc_read_decimal(const char __user *ubuf, size_t count, int *val)
{
	long long v = 0;
	char *buf, *s;
	int ret = 0;

	/* No warning for a huge count: it is the writer's mistake, not the kernel's. */
	buf = kmalloc(count + 1, GFP_KERNEL | __GFP_NOWARN);
	if (!buf)
		return -ENOMEM;
	if (copy_from_user(buf, ubuf, count)) {
		kfree(buf);
		return -EFAULT;
	}
	buf[count] = '\0';
	s = buf;
	if (!isdigit(*s))
		ret = -EINVAL;
	for (; !ret && isdigit(*s); s++) {
		v = v * 10 + (*s - '0');
		if (v > INT_MAX)
			ret = -ERANGE;
	}
	if (!ret) {
		while (isspace(*s))
			s++;
		/* "750abc" is a mistyped value, not 750. */
		if (*s)
			ret = -EINVAL;
	}
	kfree(buf);
	if (!ret)
		*val = v;
	return ret;
}

#endif
