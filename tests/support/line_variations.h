// SPDX-License-Identifier: MIT
// What the differential tests of the line rules share: a line text shown
// readably in a failure message, and the text with its numbers changed.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The text with each byte outside printable ASCII, and the double quote,
// written as \xNN.
std::string shown(const std::string& text);
// The same within double quotes.
std::string quoted(const std::string& text);

// The text with each run of digits in turn replaced by `number`: one text
// for each run.
std::vector<std::string> with_each_number_as(const std::string& text, const std::string& number);

}  // namespace testing_support
