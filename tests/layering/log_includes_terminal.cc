// SPDX-License-Identifier: MIT
// Planted: the log layer reaching up to the terminal. Its build must fail.
#include "terminal/screen_model.h"
