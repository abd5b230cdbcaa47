#pragma once

#include "ui/PagedList.h"
#include "wallet/Recharge.h"
