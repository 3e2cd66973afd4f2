#!/bin/busybox sh
# /init of the test guest: loads the board modules against i2c-stub and the GPIO test
# companion, checks what user space sees, prints PASS/FAIL lines and powers off.
/bin/busybox mkdir -p /proc /sys /dev /tmp
/bin/busybox mount -t devtmpfs dev /dev
exec 0</dev/console 1>/dev/console 2>&1
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mkdir -p /etc
echo 'root:x:0:0::/:/bin/sh' >/etc/passwd
echo 'nobody:x:65534:65534::/:/bin/sh' >>/etc/passwd
printf 'root:x:0:\nnogroup:x:65534:\n' >/etc/group

M=/modules
REGS=0x6000000 # the memory kept free by memmap= on the kernel command line
fails=0

pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}
expect_eq() { # what expected actual
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected [$2], got [$3]"; fi
}
expect_log() { # what fixed-text
    if dmesg | grep -qF -- "$2"; then pass "$1"; else fail "$1: no log line [$2]"; fi
}
expect_no_log() {
    if dmesg | grep -qF -- "$2"; then fail "$1: unexpected log line [$2]"; else pass "$1"; fi
}
show() { printf '%s' "$1" | tr '\n' '~'; } # a label with its line end visible
log_count() { dmesg | grep -cF -- "$1"; }
# Kernel warnings are kept aside before the log is cleared: none may appear in the whole run.
kernel_faults() { dmesg | grep -E 'WARNING:|BUG:|Oops|general protection|Call Trace' >>/tmp/faults; }
clear_log() {
    kernel_faults
    dmesg -c >/dev/null
}
# Writes text to a file in one write; prints the error text (empty on success).
write_err() { printf '%s' "$2" | dd of="$1" status=none 2>&1 | grep -v records | sed 's/.*: //'; }
# Deadline-bound wait for a condition (30 s, generous for an emulated machine).
wait_for() {
    n=0
    while ! eval "$1"; do
        n=$((n + 1))
        [ $n -gt 300 ] && return 1
        usleep 100000
    done
}
uptime_ds() { cut -d' ' -f1 /proc/uptime | tr -d .; } # hundredths of a second
as_user() { su -s /bin/sh nobody -c "$1"; }

# --- i2c-stub chip memory (the i2c tools take register numbers in hex) --------------------------------------------------------------------
put_text() { # chip offset text
    o=$2
    for c in $(printf '%s' "$3" | od -An -tu1); do
        i2cset -y 0 "$1" "$(printf 0x%x $o)" "$c" b
        o=$((o + 1))
    done
}
word() { i2cget -y 0 "$1" "$2" w; }

echo "=== loading without I2C adapter 0"
clear_log
out=$(insmod $M/xcvrmon.ko 2>&1)
case "$out" in *"No such device"*) pass "xcvrmon load fails with ENODEV" ;;
*) fail "xcvrmon load without adapter: [$out]" ;; esac
expect_log "first failure text logged with -19" "Optical A0 I2C Init Failed1. -19"
expect_no_log "chain stops at the first step" "Failed2"
[ -e /proc/optical-info ] && fail "/proc/optical-info left behind" || pass "no /proc/optical-info"
out=$(insmod $M/tempmon.ko 2>&1)
case "$out" in *"No such device"*) pass "tempmon load fails with ENODEV" ;;
*) fail "tempmon load without adapter: [$out]" ;; esac
[ -e /proc/lm75-temp ] || [ -e /proc/lm75-hyst ] && fail "lm75 files left" || pass "no lm75 files"

insmod $M/i2c-stub.ko chip_addr=0x4e,0x50,0x51,0x72
insmod $M/i2c-dev.ko
wait_for '[ -e /dev/i2c-0 ]' && pass "i2c-stub is adapter 0" || fail "no /dev/i2c-0"

echo "=== xcvrmon: clients that cannot be created"
for a in 0x50:"Optical A0 I2C Init Failed2. -22" 0x72:"Optical slck Init Failed6. -22"; do
    addr=${a%%:*}
    echo "dummy $addr" >/sys/bus/i2c/devices/i2c-0/new_device
    clear_log
    out=$(insmod $M/xcvrmon.ko 2>&1)
    case "$out" in *"Invalid argument"*) pass "load with $addr taken fails with EINVAL" ;;
    *) fail "load with $addr taken: [$out]" ;; esac
    expect_log "client failure logged" "${a#*:}"
    n=$(ls /sys/bus/i2c/devices/ | grep -c '^0-00')
    expect_eq "only the blocking client remains" 1 "$n"
    [ -e /proc/optical-info ] && fail "/proc/optical-info left" || pass "no /proc/optical-info"
    echo "$addr" >/sys/bus/i2c/devices/i2c-0/delete_device
done

echo "=== xcvrmon: /proc/optical-info"
i2cset -y 0 0x50 0 3 b
i2cset -y 0 0x50 2 7 b
put_text 0x50 20 "ACME OPTO CO    "
put_text 0x50 40 "XPN-1310 LR     "
put_text 0x50 68 "SN123456789ABCDE"
i2cset -y 0 0x50 0x3c 0x1e05 w # 1310 nm as the big-endian word
header=$(printf "%-4s %-8s %-8s %-16s %-16s %-16s %-16s" " " Port TransID CONN-TYPE VENDOR-NAME \
    VENDOR_PN "Wavelength(nm)")

insmod $M/xcvrmon.ko && pass "xcvrmon loads" || fail "xcvrmon load"
expect_eq "optical-info mode" 644 "$(stat -c %a /proc/optical-info)"
expect_eq "read after load: count 0, header, no port" "update_cnt:0
$header" "$(cat /proc/optical-info)"

clear_log
expect_eq "write 5 accepted" "" "$(write_err /proc/optical-info "5
")"
line=$(printf " %-4d %-4d %-8s %-16s %-16s %-16s %-16s" 5 5 SFP/SFP+ LC "ACME OPTO CO    " \
    "XPN-1310 LR     " SN123456789ABCDE)
expect_log "port 5 logged under code 5" "$line"
expect_log "dump header" "$(printf " Cpld Port %-8s %-16s %-16s %-16s %-16s" TransID CONN-TYPE \
    VENDOR-NAME VENDOR_PN VENDOR_SN)"
expect_eq "one identity read per dump" 1 "$(log_count "SFP/SFP+")"
# 28 selections + type + connector + 8 code bytes + 3 texts of 16
expect_log "access count of a dump" "read_counts:86"
clear_log
write_err /proc/optical-info 28 >/dev/null
expect_log "port 28 logged under code 1" " 1    28   SFP/SFP+"
clear_log
write_err /proc/optical-info 261 >/dev/null
expect_log "the low byte names the port" " 5    5    SFP/SFP+"
clear_log
write_err /proc/optical-info 0 >/dev/null
expect_eq "port 0: no identity line" 0 "$(log_count "SFP/SFP+")"
expect_log "port 0: timing line" "DEBUG INFO:"
for case in "abc:Invalid argument" "
:Invalid argument" "-5:Invalid argument" "5abc:Invalid argument" "5 6:Invalid argument" \
    "99999999999:Numerical result out of range" "2147483648:Numerical result out of range"; do
    clear_log
    t=${case%%:*}
    expect_eq "write [$(show "$t")] refused" "${case#*:}" "$(write_err /proc/optical-info "$t")"
    expect_no_log "write [$(show "$t")] reads nothing" "Cpld Port"
done
clear_log
expect_eq "2147483647 accepted" "" "$(write_err /proc/optical-info 2147483647)"
out=$(as_user 'echo 5 > /proc/optical-info' 2>&1)
case "$out" in *"ermission denied"*) pass "non-root write refused" ;;
*) fail "non-root write: [$out]" ;; esac
as_user 'cat /proc/optical-info' >/dev/null && pass "non-root read" || fail "non-root read"
clear_log
rmmod xcvrmon && pass "xcvrmon unloads" || fail "xcvrmon unload"
expect_log "unload logged" "enter dev_opt_exit !"
[ -e /proc/optical-info ] && fail "/proc/optical-info after unload" || pass "file removed"

echo "=== xcvrmon: periodic update"
clear_log
insmod $M/xcvrmon.ko _expire=200
cnt() { head -1 /proc/optical-info | cut -d: -f2; }
wait_for '[ $(cnt) -ge 56 ]' || fail "no update passes"
expected="$header"
for p in $(seq 1 28); do
    expected="$expected
$(printf "%-4d %-8d %-8s %-16s %-16s %-16s %-16d" "$p" "$p" SFP/SFP+ LC "ACME OPTO " "XPN-1310 " 1310)"
done
expect_eq "28 ports listed in order" "$expected" "$(tail -n +2 /proc/optical-info)"
# 28 selections + per port: type, connector, 10 name bytes, 9 part-number bytes, 1 word
expect_log "access count of a pass" "i2c_access_cnt:644"

i2cset -y 0 0x50 0 0x98 b
i2cset -y 0 0x50 2 0x99 b
c0=$(cnt)
wait_for '[ $(cnt) -ge $((c0 + 56)) ]' || fail "no further passes"
row=$(sed -n 3p /proc/optical-info)
expect_eq "unlisted codes shown as decimal, each its own" \
    "$(printf "%-4d %-8d %-8s %-16s %-16s %-16s %-16d" 1 1 152 153 "ACME OPTO " "XPN-1310 " 1310)" "$row"
i2cset -y 0 0x50 0 0 b
i2cset -y 0 0x50 2 0 b
c0=$(cnt)
wait_for '[ $(cnt) -ge $((c0 + 56)) ]' || fail "no further passes"
expect_eq "absent modules are not listed" 2 "$(wc -l </proc/optical-info)"
rmmod xcvrmon && pass "unload while updating" || fail "unload while updating"

echo "=== tempmon"
i2cset -y 0 0x4e 0 0x0019 w # 25.0
i2cset -y 0 0x4e 3 0x0050 w # 80.0
i2cset -y 0 0x4e 2 0x004b w # 75.0
t0=$(uptime_ds)
insmod $M/tempmon.ko && pass "tempmon loads" || fail "tempmon load"
expect_eq "lm75-temp mode" 444 "$(stat -c %a /proc/lm75-temp)"
expect_eq "lm75-hyst mode" 200 "$(stat -c %a /proc/lm75-hyst)"
v=$(cat /proc/lm75-temp)
if [ $(($(uptime_ds) - t0)) -lt 250 ]; then
    expect_eq "values 0 within the first 3 s" "lm75_temp:0.0C
lm75_max:0.0C
lm75_hyst:0.0C" "$v"
else
    echo "SKIP: first read came too late to be within 3 s"
fi
sleep 4
expect_eq "values read from the sensor" "lm75_temp:25.0C
lm75_max:80.0C
lm75_hyst:75.0C" "$(as_user 'cat /proc/lm75-temp')"
t0=$(uptime_ds)
i2cset -y 0 0x4e 0 0x80f3 w # -12.5
i2cset -y 0 0x4e 3 0x80ff w # -0.5
v=$(cat /proc/lm75-temp)
if [ $(($(uptime_ds) - t0)) -lt 250 ]; then
    expect_eq "sensor read at most once in 3 s" "lm75_temp:25.0C" "$(echo "$v" | head -1)"
else
    echo "SKIP: second read came too late to be within 3 s"
fi
sleep 4
expect_eq "negative values" "lm75_temp:-12.5C
lm75_max:-0.5C
lm75_hyst:75.0C" "$(cat /proc/lm75-temp)"

for case in 750:0x004b 752:0x004b 748:0x004b "750
:0x004b" 0:0x0000 5:0x8000 1275:0x807f 1273:0x807f 1:0x0000 2:0x0000 3:0x8000; do
    i2cset -y 0 0x4e 2 0x1234 w
    t=${case%%:*}
    err=$(write_err /proc/lm75-hyst "$t")
    expect_eq "hyst [$(show "$t")] writes ${case#*:}" ":${case#*:}" "$err:$(word 0x4e 2)"
done
for case in "-5:Invalid argument" "abc:Invalid argument" "
:Invalid argument" "750abc:Invalid argument" "750 x:Invalid argument" \
    "99999999999:Numerical result out of range" "1276:Numerical result out of range" \
    "2557:Numerical result out of range" "66286:Numerical result out of range"; do
    i2cset -y 0 0x4e 2 0x1234 w
    t=${case%%:*}
    err=$(write_err /proc/lm75-hyst "$t")
    expect_eq "hyst [$(show "$t")] refused, sensor untouched" "${case#*:}:0x1234" "$err:$(word 0x4e 2)"
done
out=$(as_user 'echo 750 > /proc/lm75-hyst' 2>&1)
case "$out" in *"ermission denied"*) pass "non-root hyst write refused" ;;
*) fail "non-root hyst write: [$out]" ;; esac
rmmod tempmon && pass "tempmon unloads" || fail "tempmon unload"
[ -e /proc/lm75-temp ] || [ -e /proc/lm75-hyst ] && fail "lm75 files after unload" ||
    pass "lm75 files removed"

echo "=== tempmon: no client"
echo "dummy 0x4e" >/sys/bus/i2c/devices/i2c-0/new_device
insmod $M/tempmon.ko && pass "loads when the client cannot be created" || fail "load without client"
sleep 4
expect_eq "no client reads 0.0" "lm75_temp:0.0C
lm75_max:0.0C
lm75_hyst:0.0C" "$(cat /proc/lm75-temp)"
expect_eq "no client: hyst write fails" "No such device" "$(write_err /proc/lm75-hyst 750)"
rmmod tempmon
echo 0x4e >/sys/bus/i2c/devices/i2c-0/delete_device

echo "=== tempmon: sensor that does not answer"
rmmod i2c-dev
rmmod i2c-stub
insmod $M/i2c-stub.ko chip_addr=0x50
insmod $M/tempmon.ko
sleep 4
out=$(cat /proc/lm75-temp 2>&1)
case "$out" in *lm75_temp*) fail "failed reading shown as values: [$out]" ;;
*) pass "failed reading reported as an error" ;; esac
# i2c-stub answers an address without a chip with ENODEV
expect_eq "hyst write to a silent sensor fails" "No such device" \
    "$(write_err /proc/lm75-hyst 750)"
rmmod tempmon
rmmod i2c-stub

echo "=== gpioirq"
G() { echo "$*" >/proc/gpiotest; }
rc() { sed -n 's/^rc //p' /proc/gpiotest; }
reg() { sed -n "s/^r$1 //p" /proc/gpiotest; }
zero_regs() { for o in 0 4 8 12 16 20 24 32 36; do G w $o 0; done; }

insmod $M/gpiotest.ko base=$REGS || fail "gpiotest load"
P=$(cat /sys/module/gpiotest/parameters/parent_irq)
zero_regs
clear_log
insmod $M/gpioirq.ko _cmic_base=$REGS _cmic_int=$P && pass "gpioirq loads" || fail "gpioirq load"
expect_log "chip registered" "gpiochip add GPIOCMIC"
expect_no_log "parent interrupt requested" "Unable to request"
chipdir=$(grep -l GPIOCMIC /sys/class/gpio/gpiochip*/label | head -1 | xargs dirname)
expect_eq "base 0" 0 "$(cat $chipdir/base)"
expect_eq "4 lines" 4 "$(cat $chipdir/ngpio)"
grep -q "GPIOCMIC" /proc/interrupts && pass "parent interrupt shared as GPIOCMIC" ||
    fail "no GPIOCMIC in /proc/interrupts"

echo 2 >/sys/class/gpio/export
echo high >/sys/class/gpio/gpio2/direction
expect_eq "line 2 high: enable and data bits" "00000004 00000004" "$(reg 8) $(reg 4)"
expect_eq "line 2 reads its output register" 1 "$(cat /sys/class/gpio/gpio2/value)"
echo 3 >/sys/class/gpio/export
echo low >/sys/class/gpio/gpio3/direction
expect_eq "line 3 low leaves line 2 alone" "0000000c 00000004" "$(reg 8) $(reg 4)"
echo 0 >/sys/class/gpio/gpio2/value
expect_eq "line 2 driven low" "00000000 0" "$(reg 4) $(cat /sys/class/gpio/gpio2/value)"
echo 1 >/sys/class/gpio/export
echo in >/sys/class/gpio/gpio1/direction
G w 8 f
echo in >/sys/class/gpio/gpio1/direction
expect_eq "line 1 input clears only its enable bit" 0000000d "$(reg 8)"
G w 8 c
G w 0 2
expect_eq "input line reads the input register" 1 "$(cat /sys/class/gpio/gpio1/value)"
G w 0 0
expect_eq "input line low" 0 "$(cat /sys/class/gpio/gpio1/value)"
G set 1 1
expect_eq "set on an input line changes nothing" 00000000 "$(reg 4)"
G set 2 1
expect_eq "set on an output line drives it" 00000004 "$(reg 4)"
G set 2 0
G toirq 3
expect_eq "line 3 interrupt" 295 "$(rc)"

G req 293
r1=$(rc)
G req 295
expect_eq "line interrupts requested" "0 0" "$r1 $(rc)"
expect_eq "requests unmask their lines" 0000000a "$(reg 24)"
# type, registers 12 16 20 before, the same after
for case in "1 ffffffff ffffffff 00000000 fffffffd fffffffd 00000002" \
    "2 00000000 00000000 ffffffff 00000000 00000000 fffffffd" \
    "3 ffffffff 00000000 0000000f fffffffd 00000002 0000000f" \
    "3 00000000 00000000 00000000 00000000 00000002 00000000" \
    "4 00000000 ffffffff 00000000 00000002 ffffffff 00000002" \
    "8 00000000 00000000 ffffffff 00000002 00000000 fffffffd"; do
    set -- $case
    G w 12 $2
    G w 16 $3
    G w 20 $4
    G type 293 $1
    expect_eq "trigger type $1 on line 1" "0 $5 $6 $7" "$(rc) $(reg 12) $(reg 16) $(reg 20)"
done
clear_log
G type 293 5
expect_eq "trigger type 5 refused" -22 "$(rc)"
expect_log "unsupported type logged" "unsupport irq type !"

spurious() { sed -n 's/^unhandled //p' /proc/irq/$P/spurious; }
u0=$(spurious)
G w 36 0
G w 32 a
G fire
expect_eq "status 0b1010 runs 293 then 295, each masked and cleared" "293/8/2 295/2/8 " \
    "$(sed -n 's/^order //p' /proc/gpiotest)"
expect_eq "lines unmasked again" 0000000a "$(reg 24)"
expect_eq "handled" "$u0" "$(spurious)"
G w 32 0
G fire
expect_eq "status 0 runs no line" "" "$(sed -n 's/^order //p' /proc/gpiotest | tr -d ' ')"
expect_eq "status 0 is not handled" $((u0 + 1)) "$(spurious)"
G free 293
G free 295
expect_eq "freed lines masked" 00000000 "$(reg 24)"

for l in 1 2 3; do echo $l >/sys/class/gpio/unexport; done
rmmod gpioirq && pass "gpioirq unloads" || fail "gpioirq unload"
ls /sys/class/gpio/ | grep -q gpiochip && fail "gpio chip left" || pass "gpio chip removed"
grep -q "GPIOCMIC" /proc/interrupts && fail "parent still requested" || pass "parent released"
G req 293
[ "$(rc)" != 0 ] && pass "line interrupts released" || { fail "irq 293 still there"; G free 293; }

echo "=== gpioirq: _irq_base 0"
clear_log
insmod $M/gpioirq.ko _cmic_base=$REGS _cmic_int=$P _irq_base=0 && pass "loads" || fail "load"
ls /sys/class/gpio/ | grep -q gpiochip && pass "lines registered" || fail "no gpio chip"
grep -q "GPIOCMIC" /proc/interrupts && fail "parent requested" || pass "no parent request"
G toirq 0
expect_eq "no line interrupt" -6 "$(rc)"
G req 292
[ "$(rc)" != 0 ] && pass "no interrupt 292" || { fail "interrupt 292 exists"; G free 292; }
rmmod gpioirq

echo "=== gpioirq: parent interrupt that cannot be requested"
clear_log
insmod $M/gpioirq.ko _cmic_base=$REGS && pass "loads all the same" || fail "load"
expect_log "failed request logged" "Unable to request IRQ194: -22"
G toirq 0
expect_eq "line interrupts still set up" 292 "$(rc)"
rmmod gpioirq
rmmod gpiotest

kernel_faults
expect_eq "no kernel warnings" "" "$(head -5 /tmp/faults)"
echo "ALL DONE fails=$fails"
if [ $fails -ne 0 ]; then
    echo "--- kernel log"
    dmesg | tail -60
fi
poweroff -f
