/* The frame every profile store is built on: one semaphore, a table of record pointers indexed by
 * profile number, records that the table owns, and the operations common to all kinds (look-ups,
 * bind counters, deletion, the enter rules of the profile nodes). Each kind's store instantiates
 * it with its record type and constants. C++ only: the stores' C interfaces are in the kinds'
 * headers. */
#ifndef PON_PROFILES_PROFILESTORE_H
#define PON_PROFILES_PROFILESTORE_H

#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>

#include "core/eponDevError.h"
#include "platform/lyr/cli.h"

#define PROFILE_NAME_MAX  16    /* characters */
#define PROFILE_NAME_SIZE 17    /* the name field, terminator included */
#define PROFILE_NONE      65535 /* "no number" to the enter operations */

#ifdef __cplusplus

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/log.h"
#include "platform/lyr/lyr_sys.h"

/* One stored profile: number (kinds that keep it), name, the kind's block, bind counter. */
template <class Block, size_t NameSize = PROFILE_NAME_SIZE> struct profile_record {
    uint16_t id;
    char name[NameSize];
    Block cfg;
    uint32_t bind_count;
};
/* Line and service records have no number field. */
template <class Block> struct profile_record_noid {
    char name[PROFILE_NAME_SIZE];
    Block cfg;
    uint32_t bind_count;
};

namespace profile {

/* The codes and constants of one kind. */
struct store_kind {
    const char *what; /* "DBA", "line" ...: log texts */
    uint32_t slots;
    const char *default_prefix; /* "dba-profile_": default names are the prefix and the number;
                                   nullptr when profiles have none */
    app_return_code exists, absent, bound, not_bound, name, full;
    app_return_code table_fail;  /* init: the table cannot be allocated (1 or 3) */
    app_return_code get_outside; /* get of a number outside the table: 4, or absent */
};

/* n when `name` is exactly the default-name prefix followed by decimal digits that end the text,
 * else -1. Numbers too large for the table come back large (callers compare). */
long default_name_number(const char *prefix, const char *name);
/* The default name of number n into a field of `size` bytes (empty without a prefix). */
void default_name(char *field, size_t size, const char *prefix, uint32_t n);
/* A name an operator may give: non-empty, one CLI word (no blank, no control character), so that
 * the running configuration reads it back. */
bool name_ok(const char *name);
/* The name fits a field of `size` bytes with its terminator: a longer one is refused, never
 * stored cut short (it could become another profile's name). */
inline bool name_fits(const char *name, size_t size) {
    return name && strnlen(name, size) < size;
}
/* Prints "ERROR: The profile name is too long.\r\n" and returns true when the name does not fit
 * a field of `size` bytes. */
bool name_too_long(struct cli_context *cli, const char *name, size_t size);
/* Copies name into a field of `size` bytes, truncated, always terminated. */
void name_copy(char *field, size_t size, const char *name);
/* The common argv of the profile enter commands: the keyword of the form typed ("profile-id" or
 * "profile-name"), then the value, optionally followed by "profile-name" and the name. Prints
 * "ERROR: The profile name is too long.\r\n" and returns false for a name over 16 characters. */
bool enter_args(struct cli_context *cli, int argc, char **argv, uint16_t *number,
                const char **name);
/* The head of one profile's display: the rule, the number, the name and the binding times. */
void show_head(struct cli_context *cli, uint16_t number, const char *name, uint32_t count);
/* A row of the list of all profiles, after the list head when it is the first (`total` rows
 * before it). */
void list_row(struct cli_context *cli, int total, uint16_t number, const char *name,
              uint32_t count);
/* The end of that list: the rule and the total, or that there is no profile. */
void list_end(struct cli_context *cli, int total);
/* The profile number a profile node keeps in the context. */
inline uint16_t node_number(const struct cli_context *cli) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cli->index));
}
inline void set_node_number(struct cli_context *cli, uint16_t n) {
    cli->index = reinterpret_cast<void *>(static_cast<uintptr_t>(n));
}

/* Holds a store's semaphore for a scope. */
class guard {
  public:
    explicit guard(sem_t &s) : s_(s), held_(lyr_sem_wait(&s) == 0) {}
    ~guard() {
        if (held_) sem_post(&s_);
    }
    guard(const guard &) = delete;
    guard &operator=(const guard &) = delete;
    bool held() const { return held_; }

  private:
    sem_t &s_;
    bool held_;
};

template <class Rec> class store {
  public:
    using block_type = decltype(Rec::cfg);
    static constexpr size_t name_size = sizeof(Rec::name);

    store(const store_kind &what, sem_t &sem, Rec **&table)
        : kind(what), sem_(sem), table_(table) {}

    /* Creates the semaphore and the zeroed table: 0, 1 (semaphore) or the kind's table code.
     * Profile 0 is the kind's business. */
    app_return_code init() {
        if (sem_init(&sem_, 0, 1) != 0) return APP_ERROR;
        table_ = static_cast<Rec **>(calloc(kind.slots, sizeof(Rec *)));
        if (!table_) {
            qellog_err("Malloc mem for %s profile table failed.\r\n", kind.what);
            return kind.table_fail;
        }
        return 0;
    }

    sem_t &sem() { return sem_; }
    bool in_table(uint32_t n) const { return n < kind.slots; }

    /* ---- Unlocked helpers: the caller holds the semaphore. ---- */
    Rec *at(uint32_t n) const { return table_ && n < kind.slots ? table_[n] : nullptr; }
    /* Allocates a zeroed record in the empty slot n with the name (nullptr: the default name). */
    app_return_code create(uint32_t n, const char *name) {
        Rec *r = static_cast<Rec *>(calloc(1, sizeof(Rec)));
        if (!r) {
            qellog_err("Malloc mem for %s profile %u failed.\r\n", kind.what, n);
            return APP_NO_MEMORY;
        }
        if constexpr (requires { r->id; }) r->id = static_cast<uint16_t>(n);
        set_name(r, n, name);
        table_[n] = r;
        return 0;
    }
    void set_name(Rec *r, uint32_t n, const char *name) {
        if (name) {
            name_copy(r->name, name_size, name);
        } else {
            default_name(r->name, name_size, kind.default_prefix, n);
        }
    }
    bool is_default_name(const Rec *r, uint32_t n) const {
        char want[name_size];
        default_name(want, name_size, kind.default_prefix, n);
        return strcmp(r->name, want) == 0;
    }
    bool fits(const char *name) const { return name_fits(name, name_size); }
    /* First number at or after `from` whose record has exactly this name; -1 when none. */
    long find(const char *name, uint32_t from = 0, long except = -1) const {
        for (uint32_t n = from; n < kind.slots; ++n)
            if (table_[n] && static_cast<long>(n) != except && strcmp(table_[n]->name, name) == 0)
                return n;
        return -1;
    }
    long first_free(uint32_t from = 0) const {
        for (uint32_t n = from; n < kind.slots; ++n)
            if (!table_[n]) return n;
        return -1;
    }
    /* The default-name number of `name` when it names a slot of the table, else -1. */
    long default_slot(const char *name) const {
        long n = default_name_number(kind.default_prefix, name);
        return n >= 0 && n < static_cast<long>(kind.slots) ? n : -1;
    }

    /* ---- Operations that take the semaphore. ---- */
    app_return_code is_exist(uint32_t n) {
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        return at(n) ? kind.exists : kind.absent;
    }
    app_return_code get(uint32_t n, char *name, uint32_t *count, block_type *block) {
        if (!in_table(n)) return kind.get_outside;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) return kind.absent;
        if (name) memcpy(name, r->name, name_size);
        if (count) *count = r->bind_count;
        if (block) memcpy(block, &r->cfg, sizeof r->cfg);
        return 0;
    }
    app_return_code find_by_name(const char *name, uint16_t *number, uint32_t from = 0) {
        if (!name) return kind.absent;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        long n = find(name, from);
        if (n < 0) return kind.absent;
        if (number) *number = static_cast<uint16_t>(n);
        return kind.exists;
    }
    app_return_code counter_plus(uint32_t n, uint32_t v = 1) {
        if (!in_table(n)) return APP_INVALID_PARAM;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) return kind.absent;
        r->bind_count += v;
        return 0;
    }
    /* Never below 0: a release of more than is held leaves 0. */
    app_return_code counter_minus(uint32_t n, uint32_t v = 1) {
        if (!in_table(n)) return APP_INVALID_PARAM;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) return kind.absent;
        r->bind_count = r->bind_count > v ? r->bind_count - v : 0;
        return 0;
    }
    app_return_code is_used(uint32_t n) {
        if (!in_table(n)) return kind.absent;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) return kind.absent;
        return r->bind_count ? kind.bound : kind.not_bound;
    }
    app_return_code is_same(uint32_t n, const block_type *block) {
        if (!in_table(n) || !block) return APP_INVALID_PARAM;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) return kind.absent;
        return memcmp(&r->cfg, block, sizeof r->cfg) == 0 ? 0 : 1;
    }
    /* Profile 0 stays unless the kind has none (min_number 1 refuses 0 as well). `release` runs
     * on the record under the semaphore just before it is freed. */
    template <class Release>
    app_return_code delete_by_id(uint32_t n, Release &&release, uint32_t min_number = 1) {
        if (n < min_number || !in_table(n)) return APP_INVALID_PARAM;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        Rec *r = at(n);
        if (!r) {
            qellog_err("%s profile %u does not exist.\r\n", kind.what, n);
            return kind.absent;
        }
        if (r->bind_count) {
            qellog_err("%s profile %u has been bound.\r\n", kind.what, n);
            return kind.bound;
        }
        release(r);
        free(r);
        table_[n] = nullptr;
        return 0;
    }
    app_return_code delete_by_id(uint32_t n) {
        return delete_by_id(n, [](Rec *) {});
    }

    /* The enter rules of the DBA, line and service nodes. `from` is the first number the
     * free-slot search by name uses (DBA 0, line and service 1); names are looked up over every
     * number, profile 0 included, so that no two profiles ever share a name and a look-up by
     * name finds the one profile that has it. `init`
     * (record, number) applies the kind's initial settings to a record just created, under the
     * semaphore. 0 or the exists code: *number is the profile to edit. */
    template <class Init>
    app_return_code enter(uint16_t *number, const char *name, uint32_t from, Init &&init) {
        if (!number) return APP_INVALID_PARAM;
        if (name && (!name_ok(name) || !fits(name))) return kind.name;
        guard g(sem_);
        if (!g.held()) return APP_INNER_ERROR;
        uint32_t n = *number;
        if (in_table(n)) return name ? enter_by_id_and_name(n, name, init) : enter_by_id(n, init);
        return name ? enter_by_name(number, name, from, init) : enter_by_none(number, init);
    }

    template <class Init> app_return_code enter_by_id(uint32_t n, Init &init) {
        if (at(n)) return kind.exists;
        return make(n, nullptr, init);
    }
    template <class Init> app_return_code enter_by_none(uint16_t *number, Init &init) {
        long n = first_free(0);
        if (n < 0) {
            qellog_err("%s profile table is full.\r\n", kind.what);
            return kind.full;
        }
        app_return_code rc = make(static_cast<uint32_t>(n), nullptr, init);
        if (rc == 0) *number = static_cast<uint16_t>(n);
        return rc;
    }
    template <class Init>
    app_return_code enter_by_id_and_name(uint32_t n, const char *name, Init &init) {
        Rec *r = at(n);
        if (r && strcmp(r->name, name) == 0) return 0;
        long d = default_slot(name);
        if (d >= 0) {
            if (d != static_cast<long>(n)) {
                qellog_err("The profile ID that specified by the profile name does not match "
                           "the profile ID.\r\n");
                return kind.name;
            }
        } else if (find(name, 0, n) >= 0) {
            return kind.name;
        }
        if (r) {
            set_name(r, n, name);
            return 0;
        }
        return make(n, name, init);
    }
    template <class Init>
    app_return_code enter_by_name(uint16_t *number, const char *name, uint32_t from, Init &init) {
        long n = default_slot(name);
        if (n >= 0) {
            *number = static_cast<uint16_t>(n);
            if (at(n)) return kind.exists;
            return make(static_cast<uint32_t>(n), name, init);
        }
        n = find(name, 0);
        if (n >= 0) {
            *number = static_cast<uint16_t>(n);
            return 0;
        }
        n = first_free(from);
        if (n < 0) {
            qellog_err("%s profile table is full.\r\n", kind.what);
            return kind.full;
        }
        app_return_code rc = make(static_cast<uint32_t>(n), name, init);
        if (rc == 0) *number = static_cast<uint16_t>(n);
        return rc;
    }

    const store_kind &kind;

  private:
    template <class Init> app_return_code make(uint32_t n, const char *name, Init &init) {
        app_return_code rc = create(n, name);
        if (rc == 0) init(table_[n], n);
        return rc;
    }

    sem_t &sem_;
    Rec **&table_;
};

} // namespace profile

#endif /* __cplusplus */

#endif
