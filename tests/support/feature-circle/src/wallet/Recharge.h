#pragma once

#include "../orders/Arrears.h"
#include "ui/PagedList.h"
