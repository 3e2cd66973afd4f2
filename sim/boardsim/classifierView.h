// A decoded view of the classifier rules a chip holds (what requests 180 and 182 wrote).
#ifndef PON_SIM_BOARDSIM_CLASSIFIERVIEW_H
#define PON_SIM_BOARDSIM_CLASSIFIERVIEW_H

#include <stdint.h>

#include <string>

#include "sim/boardsim/boardsim.h"

namespace boardsim {

// One rule record in wire order (260 bytes): its key halves that hold a key, with their
// matches and actions; "" when neither half holds one.
std::string classifier_rule_text(const uint8_t *rule, size_t n);
// Every stored rule with a key: "g<rule> ..." for global rules, "s<sub>/<dir>/<rule> ..." for
// subscriber rules, joined by "; ".
std::string classifier_rules(const Chip &c);

} // namespace boardsim

#endif
