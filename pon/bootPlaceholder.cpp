// PLACEHOLDER until VLAN aggregation, the ONU admission commands and the flat "epon port"
// commands land: nothing to clear, no command installed. Weak, so the real definitions replace
// these.
#include "pon/bootPlaceholder.h"

extern "C" {} // extern "C"
