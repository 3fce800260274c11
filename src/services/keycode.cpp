/*
 * Clears the last key code, which the run time holds.
 */
#include "runtime/accept.h"
#include "services/native.h"

void CLRKCD() { rt::clearKeycode(); }
