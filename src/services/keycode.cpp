#include "frame/native.h"
#include "runtime/accept.h"

void CLRKCD() { rt::clearKeycode(); }
