#pragma once

// The same reach upwards, spelled from the including file's folder.
#include "../app/Top.h"
