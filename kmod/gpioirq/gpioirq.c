// SPDX-License-Identifier: GPL-2.0
/*
 * The four GPIO lines of the switch chip's CPU management interface controller, with their
 * interrupts, which arrive on one shared parent interrupt.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/bitops.h>
#include <linux/gpio/driver.h>
#include <linux/interrupt.h>
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/irq.h>
#include <linux/spinlock.h>

/* Registers: bit n + pin_offset belongs to line n. */
#define CMIC_GP_DATA_IN	  0
#define CMIC_GP_DATA_OUT  4
#define CMIC_GP_OUT_EN	  8
// A bit here chooses how the other two trigger registers are read: CMIC_GP_INT_EDGE gives the
// polarity for level and single-edge triggers, while CMIC_GP_INT_DE covers the both-edges case.
#define CMIC_GP_INT_TYPE  12 /* 1 level, 0 edge */
#define CMIC_GP_INT_DE	  16 /* both edges */
#define CMIC_GP_INT_EDGE  20 /* 1 high level or rising edge */
#define CMIC_GP_INT_MSK	  24 /* 1 enabled */
#define CMIC_GP_INT_STAT  32
#define CMIC_GP_INT_CLR	  36
#define CMIC_GP_WIN_LAST  0x4f

/* Flags of set_irq_flags(), as on ARM. */
#define IRQF_VALID     (1 << 0)
#define IRQF_PROBE     (1 << 1)
#define IRQF_NOAUTOEN  (1 << 2)

struct tolm_gpio_cfg {
	int (*get_pull)(struct gpio_chip *chip, unsigned int offset);
	int (*set_pull)(struct gpio_chip *chip, unsigned int offset, int pull);
	int (*get_config)(struct gpio_chip *chip, unsigned int offset);
	int (*set_config)(struct gpio_chip *chip, unsigned int offset, int config);
};

// Operations of one interrupt block, addressed by interrupt number. The irq_chip wrappers below
// skip an absent ack, mask or unmask and answer -EINVAL for an absent set_type. Without handler
// the lines are still set up, but the parent interrupt is not requested. flags goes to
// request_irq() for the parent, not for the lines.
struct tolm_gpio_irqcfg {
	unsigned long flags;
	irq_handler_t handler;
	void (*ack)(unsigned int irq);
	void (*unmask)(unsigned int irq);
	void (*mask)(unsigned int irq);
	int (*set_type)(unsigned int irq, unsigned int type);
};

// State of the one controller. The gpio_chip is embedded, not pointed to, because the GPIO
// callbacks get back to this structure with container_of(); the interrupt callbacks find it as the
// chip data of each line's interrupt.
struct tolm_gpio_chip {
	int id;
	struct gpio_chip chip;
	struct tolm_gpio_cfg *config;
	// NULL until the registers are mapped, and still NULL if mapping fails. The GPIO and interrupt
	// operations that touch a register test it first, since the chip is registered before the
	// mapping exists.
	void __iomem *ioaddr;
	void __iomem *intr_ioaddr;
	void __iomem *dmu_ioaddr;
	/* Raw: the interrupt operations take it under the interrupt descriptor's raw lock. */
	raw_spinlock_t lock;
	// Line n has interrupt irq_base + n. Zero or less leaves the lines without interrupts.
	int irq_base;
	struct resource *resource;
	int irq;
	struct tolm_gpio_irqcfg *irqcfg;
	int pin_offset;
	/* What the load set up, so that unload releases exactly that. */
	bool gpio_added;
	// Set once the line descriptors exist; it also decides whether to_irq may hand out numbers.
	bool irqs_ready;
	bool irq_requested;
};

static uint _cmic_base = 0x48002000;
module_param(_cmic_base, uint, 0444);
MODULE_PARM_DESC(_cmic_base, "physical address of the CMIC GPIO registers");

static int _irq_base = 292;
module_param(_irq_base, int, 0444);
MODULE_PARM_DESC(_irq_base, "interrupt number of line 0, 0 for no line interrupts");

static int _cmic_int = 194;
module_param(_cmic_int, int, 0444);
MODULE_PARM_DESC(_cmic_int, "the shared parent interrupt");

static struct tolm_gpio_chip *tolm_gpio_dev;

static inline struct tolm_gpio_chip *to_tolm_gpio(struct gpio_chip *chip)
{
	return container_of(chip, struct tolm_gpio_chip, chip);
}

/* Read-modify-write of one register bit; the caller holds lock. */
static void tolm_gpio_update(struct tolm_gpio_chip *ourchip, unsigned int reg, u32 mask,
			     bool set)
{
	// The lines share each register, so the other bits are read back and written unchanged. Two
	// unlocked callers could both read the old value, and the later write would undo the earlier
	// one.
	u32 v = readl(ourchip->ioaddr + reg);

	writel(set ? v | mask : v & ~mask, ourchip->ioaddr + reg);
}

static inline u32 tolm_gpio_bit(struct tolm_gpio_chip *ourchip, unsigned int offset)
{
	return BIT(offset + ourchip->pin_offset);
}

// Writes the output value of a line whose output is enabled; for an input line the value is
// dropped without an error. The caller holds lock, so the direction cannot change between the test
// and the write.
static void tolm_gpio_drive(struct tolm_gpio_chip *ourchip, unsigned int offset, int value)
{
	u32 mask = tolm_gpio_bit(ourchip, offset);

	if (readl(ourchip->ioaddr + CMIC_GP_OUT_EN) & mask)
		tolm_gpio_update(ourchip, CMIC_GP_DATA_OUT, mask, value);
}

static int tolm_gpiolib_input(struct gpio_chip *chip, unsigned int offset)
{
	struct tolm_gpio_chip *ourchip = to_tolm_gpio(chip);
	unsigned long flags;

	if (!ourchip->ioaddr)
		return -ENODEV;
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	tolm_gpio_update(ourchip, CMIC_GP_OUT_EN, tolm_gpio_bit(ourchip, offset), false);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
	return 0;
}

static int tolm_gpiolib_output(struct gpio_chip *chip, unsigned int offset, int value)
{
	struct tolm_gpio_chip *ourchip = to_tolm_gpio(chip);
	unsigned long flags;

	if (!ourchip->ioaddr)
		return -ENODEV;
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	// The enable bit has to be set before the value, because tolm_gpio_drive() ignores a line that
	// is not yet an output.
	tolm_gpio_update(ourchip, CMIC_GP_OUT_EN, tolm_gpio_bit(ourchip, offset), true);
	tolm_gpio_drive(ourchip, offset, value);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
	return 0;
}

static int tolm_gpiolib_get(struct gpio_chip *chip, unsigned int offset)
{
	struct tolm_gpio_chip *ourchip = to_tolm_gpio(chip);
	u32 mask = tolm_gpio_bit(ourchip, offset);
	unsigned long flags;
	u32 v;

	if (!ourchip->ioaddr)
		return -ENODEV;
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	// An output reports the value it was told to drive, an input the level at the pin. The
	// direction and the data are read under one hold of lock so that they belong together.
	if (readl(ourchip->ioaddr + CMIC_GP_OUT_EN) & mask)
		v = readl(ourchip->ioaddr + CMIC_GP_DATA_OUT);
	else
		v = readl(ourchip->ioaddr + CMIC_GP_DATA_IN);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
	return !!(v & mask);
}

static void tolm_gpiolib_set(struct gpio_chip *chip, unsigned int offset, int value)
{
	struct tolm_gpio_chip *ourchip = to_tolm_gpio(chip);
	unsigned long flags;

	// There is no return value to carry an error, so a set before the registers are mapped is
	// silently ignored.
	if (!ourchip->ioaddr)
		return;
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	tolm_gpio_drive(ourchip, offset, value);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
}

/* Without line interrupts there is no number to give: irq_base + offset would name another's. */
static int tolm_gpiolib_to_irq(struct gpio_chip *chip, unsigned int offset)
{
	struct tolm_gpio_chip *ourchip = to_tolm_gpio(chip);

	if (!ourchip->irqs_ready)
		return -ENXIO;
	return ourchip->irq_base + offset;
}

/*
 * Interrupt operations of the CMIC block. The interrupt core calls them under each line's own
 * descriptor lock; lock keeps two lines from losing each other's bits in the shared registers.
 */
static void tolm_gpio_irq_update(unsigned int irq, unsigned int reg, bool set)
{
	struct tolm_gpio_chip *ourchip = irq_get_chip_data(irq);
	unsigned long flags;

	if (!ourchip->ioaddr)
		return;
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	tolm_gpio_update(ourchip, reg, tolm_gpio_bit(ourchip, irq - ourchip->irq_base), set);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
}

static void tolm_gpio_irq_ack_cmic(unsigned int irq)
{
	struct tolm_gpio_chip *ourchip = irq_get_chip_data(irq);

	if (!ourchip->ioaddr)
		return;
	// A plain write of this line's bit, with no read before it, so unlike the mask and type
	// registers it needs no lock.
	writel(tolm_gpio_bit(ourchip, irq - ourchip->irq_base), ourchip->ioaddr + CMIC_GP_INT_CLR);
}

static void tolm_gpio_irq_mask_cmic(unsigned int irq)
{
	tolm_gpio_irq_update(irq, CMIC_GP_INT_MSK, false);
}

static void tolm_gpio_irq_unmask_cmic(unsigned int irq)
{
	tolm_gpio_irq_update(irq, CMIC_GP_INT_MSK, true);
}

// Translates a kernel trigger type into the DE, TYPE and EDGE bits of the line. Falling edge, for
// example, clears all three; high level sets TYPE and EDGE and leaves DE alone. Both edges leaves
// EDGE alone, since no single polarity applies. An unsupported type is refused before any register
// is touched.
static int tolm_gpio_irq_set_type_cmic(unsigned int irq, unsigned int type)
{
	struct tolm_gpio_chip *ourchip = irq_get_chip_data(irq);
	int both = -1, level, high = -1; /* -1: register left as it is */
	unsigned long flags;
	u32 mask;

	switch (type) {
	case IRQ_TYPE_EDGE_RISING:
		both = 0, level = 0, high = 1;
		break;
	case IRQ_TYPE_EDGE_FALLING:
		both = 0, level = 0, high = 0;
		break;
	case IRQ_TYPE_EDGE_BOTH:
		both = 1, level = 0;
		break;
	case IRQ_TYPE_LEVEL_HIGH:
		level = 1, high = 1;
		break;
	case IRQ_TYPE_LEVEL_LOW:
		level = 1, high = 0;
		break;
	default:
		pr_err("unsupport irq type !\n");
		return -EINVAL;
	}
	if (!ourchip->ioaddr)
		return -ENODEV;

	mask = tolm_gpio_bit(ourchip, irq - ourchip->irq_base);
	// One hold of lock spans all the updates, so two callers cannot leave a mix of two trigger
	// types.
	raw_spin_lock_irqsave(&ourchip->lock, flags);
	if (both >= 0)
		tolm_gpio_update(ourchip, CMIC_GP_INT_DE, mask, both);
	tolm_gpio_update(ourchip, CMIC_GP_INT_TYPE, mask, level);
	if (high >= 0)
		tolm_gpio_update(ourchip, CMIC_GP_INT_EDGE, mask, high);
	raw_spin_unlock_irqrestore(&ourchip->lock, flags);
	return 0;
}

/* The parent interrupt is shared: no status bit means it was someone else's. */
static irqreturn_t tolm_gpio_irq_handler_cmic(int irq, void *dev_id)
{
	struct tolm_gpio_chip *ourchip = dev_id;
	unsigned int line;
	u32 status;

	if (!ourchip->ioaddr)
		return IRQ_NONE;
	// The status is read once and each line whose bit is set is passed on to its own interrupt.
	// With irq_base 292 and pin_offset 0, status 0x5 runs interrupts 292 and 294.
	status = readl(ourchip->ioaddr + CMIC_GP_INT_STAT);
	if (!status)
		return IRQ_NONE;
	for (line = 0; line < ourchip->chip.ngpio; line++)
		if (status & tolm_gpio_bit(ourchip, line))
			generic_handle_irq(ourchip->irq_base + line);
	return IRQ_HANDLED;
}

// IRQF_SHARED lets other devices use the parent interrupt, which is why the handler must be able
// to answer IRQ_NONE. IRQF_NO_SUSPEND keeps the parent enabled while the system suspends.
static struct tolm_gpio_irqcfg cmic_gpio_irqcfg = {
	.flags = IRQF_SHARED | IRQF_NO_SUSPEND,
	.handler = tolm_gpio_irq_handler_cmic,
	.ack = tolm_gpio_irq_ack_cmic,
	.unmask = tolm_gpio_irq_unmask_cmic,
	.mask = tolm_gpio_irq_mask_cmic,
	.set_type = tolm_gpio_irq_set_type_cmic,
};

// This and the next three functions adapt the irq_data interface of the interrupt core to the
// number-based operations in irqcfg. The chip data is tested because unload resets it to NULL.
static void tolm_gpio_irq_ack(struct irq_data *d)
{
	struct tolm_gpio_chip *ourchip = irq_data_get_irq_chip_data(d);

	if (ourchip && ourchip->irqcfg && ourchip->irqcfg->ack)
		ourchip->irqcfg->ack(d->irq);
}

static void tolm_gpio_irq_mask(struct irq_data *d)
{
	struct tolm_gpio_chip *ourchip = irq_data_get_irq_chip_data(d);

	if (ourchip && ourchip->irqcfg && ourchip->irqcfg->mask)
		ourchip->irqcfg->mask(d->irq);
}

static void tolm_gpio_irq_unmask(struct irq_data *d)
{
	struct tolm_gpio_chip *ourchip = irq_data_get_irq_chip_data(d);

	if (ourchip && ourchip->irqcfg && ourchip->irqcfg->unmask)
		ourchip->irqcfg->unmask(d->irq);
}

static int tolm_gpio_irq_set_type(struct irq_data *d, unsigned int type)
{
	struct tolm_gpio_chip *ourchip = irq_data_get_irq_chip_data(d);

	if (ourchip && ourchip->irqcfg && ourchip->irqcfg->set_type)
		return ourchip->irqcfg->set_type(d->irq, type);
	return -EINVAL;
}

static struct irq_chip tolm_gpio_irq_chip = {
	.name = "TOLM-CMIC-GPIO",
	.irq_ack = tolm_gpio_irq_ack,
	.irq_mask = tolm_gpio_irq_mask,
	.irq_unmask = tolm_gpio_irq_unmask,
	.irq_set_type = tolm_gpio_irq_set_type,
};

// The start and end are filled in from the module parameter at load, before anything is mapped.
static struct resource tolm_gpio_resources = {
	.flags = IORESOURCE_MEM,
};

// A base of 0 claims the fixed GPIO numbers 0 to 3, so registration fails if another chip already
// holds them.
static struct tolm_gpio_chip tolm_gpios_config = {
	.id = 0,
	.chip = {
		.label = "GPIOCMIC",
		.base = 0,
		.ngpio = 4,
		.owner = THIS_MODULE,
	},
	.resource = &tolm_gpio_resources,
	.irqcfg = &cmic_gpio_irqcfg,
	.pin_offset = 0,
};

/* The ARM rule for an interrupt's request, probe and auto-enable flags. */
static void set_irq_flags(unsigned int irq, unsigned int iflags)
{
	// Starts from all three prohibitions and lifts those the flags allow. IRQF_VALID alone clears
	// NOREQUEST and NOAUTOEN and keeps NOPROBE: the interrupt can be requested and is enabled on
	// request, but is not probed. IRQF_NOAUTOEN works the other way round from the first two, as
	// giving it keeps a prohibition.
	unsigned long clr = 0, set = IRQ_NOREQUEST | IRQ_NOPROBE | IRQ_NOAUTOEN;

	if (irq >= nr_irqs) {
		pr_err("Trying to set irq flags for IRQ%d\n", irq);
		return;
	}
	if (iflags & IRQF_VALID)
		clr |= IRQ_NOREQUEST;
	if (iflags & IRQF_PROBE)
		clr |= IRQ_NOPROBE;
	if (!(iflags & IRQF_NOAUTOEN))
		clr |= IRQ_NOAUTOEN;
	irq_modify_status(irq, clr, set & ~clr);
}

static void tolm_gpio_map_children(struct tolm_gpio_chip *ourchip)
{
	struct resource *res;

	if (!ourchip->resource->child)
		return;
	for (res = ourchip->resource->child; res; res = res->sibling) {
		// A child without a name cannot be matched, and strcmp() must not be given NULL.
		if (!res->name)
			continue;
		if (!strcmp(res->name, "intr"))
			ourchip->intr_ioaddr = ioremap(res->start, resource_size(res));
		else if (!strcmp(res->name, "dmu"))
			ourchip->dmu_ioaddr = ioremap(res->start, resource_size(res));
	}
	pr_info("%s:intr_ioaddr %p dmu_ioaddr %p\n", __func__, ourchip->intr_ioaddr,
		ourchip->dmu_ioaddr);
}

/* Line interrupts irq_base .. irq_base + ngpio - 1, and the parent interrupt. */
static void tolm_gpio_irq_setup(struct tolm_gpio_chip *ourchip)
{
	struct gpio_chip *chip = &ourchip->chip;
	int ret, irq, line;

	/* The descriptors of these fixed numbers must exist before they can be given a chip. */
	ret = irq_alloc_descs(ourchip->irq_base, ourchip->irq_base, chip->ngpio, NUMA_NO_NODE);
	// A negative result includes the case where some number of the range is already taken. The
	// GPIO lines then work without interrupts, and to_irq answers -ENXIO because irqs_ready stays
	// false.
	if (ret < 0) {
		pr_err("Unable to allocate IRQ%d: %d\n", ourchip->irq_base, ret);
		return;
	}
	for (line = 0; line < chip->ngpio; line++) {
		irq = ourchip->irq_base + line;
		// handle_level_irq masks and acknowledges a line before its handler runs and unmasks it
		// afterwards. Changing the trigger type only writes registers, so edge-triggered lines go
		// through this flow as well.
		irq_set_chip_and_handler(irq, &tolm_gpio_irq_chip, handle_level_irq);
		// The register operations look up the controller through this pointer, so it is set before
		// the line is opened to requests.
		irq_set_chip_data(irq, ourchip);
		set_irq_flags(irq, IRQF_VALID);
	}
	// The lines must be complete before the parent is requested, since its handler may run at once
	// and passes interrupts to them.
	ourchip->irqs_ready = true;

	if (ourchip->irqcfg && ourchip->irqcfg->handler) {
		// ourchip is the handler's dev_id. A shared interrupt needs a unique non-NULL one, and
		// free_irq() must be given the same pointer at unload.
		ret = request_irq(ourchip->irq, ourchip->irqcfg->handler, ourchip->irqcfg->flags,
				  chip->label, ourchip);
		if (ret)
			pr_err("Unable to request IRQ%d: %d\n", ourchip->irq, ret);
		else
			ourchip->irq_requested = true;
	} else {
		pr_err("%s is added without isr!\n", chip->label);
	}
}

static void tolm_gpiolib_add(struct tolm_gpio_chip *ourchip)
{
	struct gpio_chip *chip = &ourchip->chip;
	struct resource *res = ourchip->resource;
	int ret;

	if (!chip->label || !chip->ngpio)
		return;

	// Must precede gpiochip_add_data(), after which other code can call the operations that take
	// the lock.
	raw_spin_lock_init(&ourchip->lock);
	// Only callbacks that the static configuration leaves empty are filled in.
	if (!chip->direction_input)
		chip->direction_input = tolm_gpiolib_input;
	if (!chip->direction_output)
		chip->direction_output = tolm_gpiolib_output;
	if (!chip->get)
		chip->get = tolm_gpiolib_get;
	if (!chip->set)
		chip->set = tolm_gpiolib_set;
	if (!chip->to_irq)
		chip->to_irq = tolm_gpiolib_to_irq;

	// On failure nothing has been mapped and tolm_gpio_dev stays NULL, so unload has nothing to
	// undo.
	ret = gpiochip_add_data(chip, ourchip);
	if (ret) {
		pr_err("gpiochip add %s failed: %d\n", chip->label, ret);
		return;
	}
	ourchip->gpio_added = true;
	pr_info("gpiochip add %s\n", chip->label);

	/* Until this succeeds the GPIO operations refuse: the registers are not reachable. */
	ourchip->ioaddr = ioremap(res->start, resource_size(res));
	pr_info("%s:ioaddr %p \n", __func__, ourchip->ioaddr);
	if (!ourchip->ioaddr) {
		pr_err("%s: cannot map the registers at %pa\n", chip->label, &res->start);
	} else {
		tolm_gpio_map_children(ourchip);
		if (ourchip->irq_base > 0)
			tolm_gpio_irq_setup(ourchip);
	}

	// Recorded even when the mapping failed, because the registered gpio_chip still has to be
	// removed at unload.
	tolm_gpio_dev = ourchip;
}

static int __init tolm_gpio_init(void)
{
	struct tolm_gpio_chip *ourchip = &tolm_gpios_config;

	ourchip->resource->start = _cmic_base;
	// The end is inclusive, so the window is 0x50 bytes: 0x48002000 to 0x4800204f by default. The
	// cast makes the sum in the width of resource_size_t, so where that is 64 bits a high base
	// does not wrap.
	ourchip->resource->end = (resource_size_t)_cmic_base + CMIC_GP_WIN_LAST;
	ourchip->irq_base = _irq_base;
	ourchip->irq = _cmic_int;
	tolm_gpiolib_add(ourchip);
	// Loading reports success whatever happened above; failures appear only in the log, and the
	// flags in the structure tell unload what exists.
	return 0;
}

static void __exit tolm_gpio_exit(void)
{
	struct tolm_gpio_chip *ourchip = tolm_gpio_dev;
	int line;

	if (!ourchip)
		return;
	// The parent goes first: free_irq() waits for a running handler, so none can reach the line
	// descriptors while they are taken down.
	if (ourchip->irq_requested)
		free_irq(ourchip->irq, ourchip);
	if (ourchip->irqs_ready) {
		for (line = 0; line < ourchip->chip.ngpio; line++) {
			// NULL puts back the kernel's placeholder chip and its bad-interrupt handler,
			// detaching the line from this module before its descriptor is freed.
			irq_set_chip_and_handler(ourchip->irq_base + line, NULL, NULL);
			irq_set_chip_data(ourchip->irq_base + line, NULL);
		}
		irq_free_descs(ourchip->irq_base, ourchip->chip.ngpio);
	}
	if (ourchip->gpio_added)
		gpiochip_remove(&ourchip->chip);
	// The mappings go last, because the GPIO operations could use the registers until the chip was
	// removed.
	if (ourchip->intr_ioaddr)
		iounmap(ourchip->intr_ioaddr);
	if (ourchip->dmu_ioaddr)
		iounmap(ourchip->dmu_ioaddr);
	if (ourchip->ioaddr)
		iounmap(ourchip->ioaddr);
	tolm_gpio_dev = NULL;
}

module_init(tolm_gpio_init);
module_exit(tolm_gpio_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("CMIC GPIO lines and their interrupts");
