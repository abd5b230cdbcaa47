#pragma once

// A shared view that reaches up into the app: the layer check must refuse it.
#include "app/Top.h"
#include "platform/ViewController.h"
