#pragma once

#include "ui/PagedList.h"
#include "../orders/Arrears.h"
