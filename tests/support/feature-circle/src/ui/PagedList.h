#pragma once

// Shared by both features below: no circle.
