#pragma once

// A service that reaches the screens by a roundabout path, with spaces after the hash.
#  include   "../../src/./ui/Upward.h"
// System headers and a folder of the same name as a system header are not ours.
#include <map>
#include <QString>
