#pragma once

// A service that reaches the screens by a roundabout path, with spaces after the hash.
// clang-format off
#  include   "../../src/./ui/Upward.h"
// clang-format on
// System headers and a folder of the same name as a system header are not ours.
#include <QString>
#include <map>
