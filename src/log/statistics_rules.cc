#include "log/statistics_rules.h"

#include <cstdint>
#include <cstring>

#include "log/decimal.h"
#include "log/entry_store.h"
#include "log/net_struct.h"
#include "log/splitter.h"

namespace kestravo {

namespace {

// 'm' and 'k' end the count and the size: "12 msgs, 4k".
constexpr const char* kCountDelims = ":m,k";
constexpr const char* kNodeDelims = "@:m,k";

std::int16_t number_of(const char* piece) { return read_decimal16(or_empty(piece)); }

// A line of the shape "<label>: <count> msgs, <size>k": pieces 2 and 4.
void read_count_and_size(char* line, std::int16_t& count, std::int16_t& size) {
  Splitter split(line);
  split.next(kCountDelims);
  count = number_of(split.next(kCountDelims));
  split.next(kCountDelims);
  size = number_of(split.next(kCountDelims));
}

}  // namespace

void apply_statistics_line(char* line) {
  net_struct& r = net_log;
  if (std::strstr(line, "Received file") != nullptr) return;
  if (std::strstr(line, "Compression") != nullptr) {
    r.compression = number_of(Splitter(line).piece(2, ":"));
  } else if (std::strstr(line, "Total") != nullptr) {
    read_count_and_size(line, r.totalmsg, r.totalk);
  } else if (std::strstr(line, "Local") != nullptr) {
    read_count_and_size(line, r.localmsg, r.localk);
  } else if (std::strstr(line, "Dead") != nullptr) {
    std::int16_t messages = 0;
    std::int16_t size = 0;
    read_count_and_size(line, messages, size);
    add_node_statistics(0, messages, size);
  } else if (std::strchr(line, '@') != nullptr) {
    // " @12: 3 msgs, 4k": node, count, then the size behind "sgs".
    Splitter split(line);
    split.next(kNodeDelims);
    auto node = static_cast<std::uint16_t>(number_of(split.next(kNodeDelims)));
    std::int16_t messages = number_of(split.next(kNodeDelims));
    split.next(kNodeDelims);
    std::int16_t size = number_of(split.next(kNodeDelims));
    add_node_statistics(node, messages, size);
  }
}

}  // namespace kestravo
