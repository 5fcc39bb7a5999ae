// Text that comes from outside the program (a path typed or set in the environment, a name a
// device gives itself) printed where a terminal or a list shows it: EscapeControls and HasControls,
// the one escaping that the protocol's describers use too.
#pragma once

#include "protocol/escaped_text.h"
