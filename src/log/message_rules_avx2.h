// SPDX-License-Identifier: MIT
// The message-line rules with masks of 32 bytes at a time, for processors
// with AVX2 (and BMI1 and BMI2).
#pragma once

#include "log/message_rule_table.h"

namespace kestravo {

// The rules of message_short_rules.h, with masks built from 32 bytes at a
// time; nullptr where the processor lacks AVX2, BMI1 or BMI2.
const MessageRuleTable* wide_message_rules();

}  // namespace kestravo
