// The intro's end, for the screen frame's relayout of the intro (see the header).
#include "tests/support/IntroActionOkStandIn.h"
