#pragma once

// The same reach upwards, found on the include path.
#include <app/Top.h>
