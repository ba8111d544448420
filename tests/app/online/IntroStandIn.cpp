// The intro's end, which the screen frame's relayout reaches through the messages (see the header).
#include "tests/support/IntroActionOkStandIn.h"
