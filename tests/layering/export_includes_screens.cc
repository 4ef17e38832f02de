// SPDX-License-Identifier: MIT
// Planted: the exports reaching up to the screens. Their build must fail.
#include "export/json_writer.h"
#include "screens/screens.h"
