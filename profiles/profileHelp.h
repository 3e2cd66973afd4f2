// Help texts of the words the profile commands share.
#ifndef PON_PROFILES_PROFILEHELP_H
#define PON_PROFILES_PROFILEHELP_H

namespace profile::help {

// Keeps one wording for the words that profile commands have in common; a command lists these
// constants in the order of its grammar's words. Being inline, they can be included by several
// sources without a separate definition.
inline constexpr const char *kNo = "Negate a command or set its defaults";
inline constexpr const char *kShow = "Show running system information";
inline constexpr const char *kCommit = "Apply the changes of the profile";
inline constexpr const char *kProfileId = "Profile number";
inline constexpr const char *kProfileName = "Profile name";
// States the limit of PROFILE_NAME_MAX; optical-alarm names may have 23 characters and use their
// own text.
inline constexpr const char *kName = "Name of the profile, up to 16 characters";
inline constexpr const char *kAll = "All profiles";
inline constexpr const char *kCurrent = "The profile being edited";
inline constexpr const char *kBound = "The ONTs bound to the profile";
inline constexpr const char *kEpon = "EPON profiles";
inline constexpr const char *kDisable = "Disable";
inline constexpr const char *kEnable = "Enable";

} // namespace profile::help

#endif
