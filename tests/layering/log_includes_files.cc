// SPDX-License-Identifier: MIT
// The control: the log layer using the files layer below it compiles.
#include "files/text_stream.h"
#include "log/log_index.h"
