/* A preloaded library for the start-up tests: it makes one platform call fail while a named
 * function of the program is on the calling thread's stack, and it notes which of a list of
 * the program's functions were on the stack of any call it sees, in the order first seen.
 *
 *   STEP_FAULT_CALL   sem_init, pthread_create or calloc: the call that fails
 *   STEP_FAULT_IN     the function that must be on the stack for the call to fail
 *   STEP_FAULT_WATCH  functions to note, separated by commas
 *   STEP_FAULT_TRACE  file the notes are appended to: "in NAME" the first time NAME is seen,
 *                     "failed CALL in NAME" for each call made to fail
 *
 * The caller is found by unwinding the stack from the unwind tables (an optimised build keeps
 * no frame pointers) and matching return addresses against the program's symbol table; a
 * function's split-off parts (NAME.cold, NAME.part.0, ...) count as the function. The unwinder
 * allocates nothing, so it may run inside the calls it stands in front of. The library must
 * come before the sanitizer runtime in the library list
 * (ASAN_OPTIONS=verify_asan_link_order=0) so that the program's calls reach it first; it
 * forwards every other call to the next definition. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#define MAX_FUNCS  32
#define MAX_PARTS  4
#define MAX_FRAMES 128

struct func_range {
    const char *name;
    struct {
        uintptr_t lo, hi;
    } part[MAX_PARTS]; /* the function and its split-off parts */
    int nparts;
    int seen;
};

static struct func_range g_watch[MAX_FUNCS];
static int g_nwatch;
static int g_fail_at = -1; /* index in g_watch of STEP_FAULT_IN */
static char g_fail_call[32];
static uintptr_t g_text_lo, g_text_hi; /* the program's code */
static int g_trace_fd = -1;
static int g_ready;

static int (*real_sem_init)(sem_t *, int, unsigned);
static int (*real_pthread_create)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
static void *(*real_calloc)(size_t, size_t);

struct code_ranges {
    int objects;
    uintptr_t bias; /* the program's load bias */
};

/* The first object is the program itself. */
static int find_code(struct dl_phdr_info *info, size_t size, void *data) {
    (void)size;
    struct code_ranges *r = data;
    for (int i = 0; i < info->dlpi_phnum && r->objects == 0; i++) {
        const ElfW(Phdr) *p = &info->dlpi_phdr[i];
        if (p->p_type != PT_LOAD || !(p->p_flags & PF_X)) continue;
        uintptr_t lo = info->dlpi_addr + p->p_vaddr, hi = lo + p->p_memsz;
        if (g_text_lo == 0 || lo < g_text_lo) g_text_lo = lo;
        if (hi > g_text_hi) g_text_hi = hi;
        r->bias = info->dlpi_addr;
    }
    r->objects++;
    return 0;
}

static void note(const char *a, const char *b, const char *c, const char *d) {
    if (g_trace_fd < 0) return;
    char line[256];
    size_t n = 0;
    const char *parts[4] = {a, b, c, d};
    for (int i = 0; i < 4; i++)
        for (const char *s = parts[i]; s && *s && n < sizeof line - 1; s++) line[n++] = *s;
    line[n++] = '\n';
    ssize_t w = write(g_trace_fd, line, n);
    (void)w;
}

/* Finds the watched names in the program's symbol table. */
static void resolve(uintptr_t bias) {
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    void *map = MAP_FAILED;
    if (fstat(fd, &st) == 0) map = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    const unsigned char *base = map;
    const ElfW(Ehdr) *eh = map;
    const ElfW(Shdr) *sh = (const ElfW(Shdr) *)(base + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; i++) {
        if (sh[i].sh_type != SHT_SYMTAB) continue;
        const ElfW(Sym) *sym = (const ElfW(Sym) *)(base + sh[i].sh_offset);
        const char *names = (const char *)(base + sh[sh[i].sh_link].sh_offset);
        size_t count = sh[i].sh_size / sizeof(ElfW(Sym));
        for (size_t k = 0; k < count; k++) {
            if (ELF64_ST_TYPE(sym[k].st_info) != STT_FUNC || sym[k].st_value == 0) continue;
            const char *n = names + sym[k].st_name;
            for (int w = 0; w < g_nwatch; w++) {
                struct func_range *f = &g_watch[w];
                size_t len = strlen(f->name);
                if (strncmp(n, f->name, len) != 0 || (n[len] != '\0' && n[len] != '.') ||
                    f->nparts == MAX_PARTS)
                    continue;
                f->part[f->nparts].lo = bias + sym[k].st_value;
                f->part[f->nparts].hi = bias + sym[k].st_value + sym[k].st_size;
                f->nparts++;
            }
        }
    }
    munmap(map, (size_t)st.st_size);
}

static void add_watch(const char *name, size_t len) {
    static char names[4096];
    static size_t used;
    if (len == 0 || g_nwatch == MAX_FUNCS || used + len + 1 > sizeof names) return;
    char *copy = names + used;
    memcpy(copy, name, len);
    copy[len] = '\0';
    used += len + 1;
    g_watch[g_nwatch++].name = copy;
}

static int watch_index(const char *name) {
    for (int w = 0; w < g_nwatch; w++)
        if (strcmp(g_watch[w].name, name) == 0) return w;
    return -1;
}

__attribute__((constructor)) static void step_fault_init(void) {
    real_sem_init = (int (*)(sem_t *, int, unsigned))dlsym(RTLD_NEXT, "sem_init");
    real_pthread_create = (int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                   void *))dlsym(RTLD_NEXT, "pthread_create");
    const char *list = getenv("STEP_FAULT_WATCH");
    while (list && *list) {
        const char *end = strchr(list, ',');
        size_t len = end ? (size_t)(end - list) : strlen(list);
        add_watch(list, len);
        list = end ? end + 1 : NULL;
    }
    const char *in = getenv("STEP_FAULT_IN"), *call = getenv("STEP_FAULT_CALL");
    if (in && call && strlen(call) < sizeof g_fail_call) {
        if (watch_index(in) < 0) add_watch(in, strlen(in));
        g_fail_at = watch_index(in);
        strcpy(g_fail_call, call);
    }
    const char *trace = getenv("STEP_FAULT_TRACE");
    if (trace) g_trace_fd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct code_ranges r = {0, 0};
    dl_iterate_phdr(find_code, &r);
    resolve(r.bias);
    __atomic_store_n(&g_ready, 1, __ATOMIC_RELEASE);
}

struct walk {
    uint32_t found;
    int depth;
};

static int watched_part(const struct func_range *f, uintptr_t ret) {
    /* A return address lies behind its call, so it may equal the function's end. */
    for (int p = 0; p < f->nparts; p++)
        if (ret > f->part[p].lo && ret <= f->part[p].hi) return 1;
    return 0;
}

static _Unwind_Reason_Code on_frame(struct _Unwind_Context *ctx, void *data) {
    struct walk *wk = data;
    if (++wk->depth > MAX_FRAMES) return _URC_END_OF_STACK;
    uintptr_t ret = (uintptr_t)_Unwind_GetIP(ctx);
    if (ret < g_text_lo || ret >= g_text_hi) return _URC_NO_REASON;
    for (int w = 0; w < g_nwatch; w++) {
        if (!watched_part(&g_watch[w], ret)) continue;
        wk->found |= 1u << w;
        if (!__atomic_exchange_n(&g_watch[w].seen, 1, __ATOMIC_ACQ_REL))
            note("in ", g_watch[w].name, NULL, NULL);
    }
    return _URC_NO_REASON;
}

/* The watched functions on the stack of the calling code, as bits of their indices. Each one
 * met is noted the first time. */
__attribute__((noinline)) static uint32_t watched_on_stack(void) {
    if (!__atomic_load_n(&g_ready, __ATOMIC_ACQUIRE) || g_nwatch == 0) return 0;
    struct walk wk = {0, 0};
    _Unwind_Backtrace(on_frame, &wk);
    return wk.found;
}

/* True when this call is to fail: it is the named call and the named function is on the stack. */
static int fails(const char *call) {
    uint32_t on_stack = watched_on_stack();
    if (g_fail_at < 0 || !(on_stack & (1u << g_fail_at)) || strcmp(call, g_fail_call) != 0)
        return 0;
    note("failed ", call, " in ", g_watch[g_fail_at].name);
    return 1;
}

int sem_init(sem_t *sem, int pshared, unsigned value) {
    if (fails("sem_init")) {
        errno = EINVAL;
        return -1;
    }
    if (!real_sem_init)
        real_sem_init = (int (*)(sem_t *, int, unsigned))dlsym(RTLD_NEXT, "sem_init");
    return real_sem_init(sem, pshared, value);
}

int pthread_create(pthread_t *t, const pthread_attr_t *attr, void *(*fn)(void *), void *arg) {
    if (fails("pthread_create")) return EAGAIN;
    if (!real_pthread_create)
        real_pthread_create = (int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                       void *))dlsym(RTLD_NEXT, "pthread_create");
    return real_pthread_create(t, attr, fn, arg);
}

/* The dynamic loader may allocate before the constructor has run; the next definition is then
 * looked up here. A lookup that itself allocates is served from a small static area. */
static unsigned char g_early[4096] __attribute__((aligned(16)));
static size_t g_early_used;
static int g_resolving;

void *calloc(size_t n, size_t size) {
    if (!real_calloc) {
        if (__atomic_exchange_n(&g_resolving, 1, __ATOMIC_ACQ_REL)) {
            size_t want = n * size;
            if (size && want / size != n) return NULL;
            want = (want + 15) & ~(size_t)15;
            size_t at = __atomic_fetch_add(&g_early_used, want, __ATOMIC_RELAXED);
            return at + want <= sizeof g_early ? g_early + at : NULL;
        }
        void *next = dlsym(RTLD_NEXT, "calloc");
        __atomic_store_n(&real_calloc, (void *(*)(size_t, size_t))next, __ATOMIC_RELEASE);
        __atomic_store_n(&g_resolving, 0, __ATOMIC_RELEASE);
    }
    if (fails("calloc")) {
        errno = ENOMEM;
        return NULL;
    }
    return real_calloc(n, size);
}
