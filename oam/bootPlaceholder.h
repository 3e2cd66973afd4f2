/* Kept only because chip bring-up still includes this name; the OAM stack's start is declared in
 * oam/olt_oam.h. Goes once its includer names that header. */
#include "oam/olt_oam.h"
