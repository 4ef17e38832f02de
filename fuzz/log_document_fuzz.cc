// SPDX-License-Identifier: MIT
// Any bytes as a call log, written as the JSON document, as JSON lines and
// as the report: the document must parse, hold every indexed entry and
// carry no byte below 0x20 but its closing line end; each line must parse
// and be the document's entry; the report must carry no control byte but
// its line ends, and no line wider than 80 columns.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "export/json_writer.h"
#include "export/log_export.h"
#include "export/report_writer.h"
#include "fuzz_support.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "files/text_stream.h"

namespace {

using fuzz_support::broken;

struct Records {
  kestravo::net_struct entry;
  kestravo::total_struct totals;
};
// Large: kept out of the stack of each run.
auto records = std::make_unique<Records>();

using MakeWriter = std::function<std::unique_ptr<kestravo::LogWriter>(std::FILE*)>;

// What the writer that `make` gives writes of the bytes as a log.
std::string written(const std::uint8_t* data, std::size_t size, const MakeWriter& make) {
  kestravo::LogState log;
  log.net_log_file =
      platform::TextStream::from_bytes(std::string(reinterpret_cast<const char*>(data), size));
  kestravo::get_file_positions(log, [] {});
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  {
    const std::unique_ptr<kestravo::LogWriter> writer = make(out);
    kestravo::LogInfo info{0, "NETDAT0.LOG", "NETDAT0.LOG", log.num_recs + 1};
    const kestravo::Selection every_entry;
    writer->begin(every_entry);
    kestravo::TotalsAccumulator sums(records->totals);
    kestravo::export_log(
        info,
        [&log](int index) -> const kestravo::net_struct& {
          kestravo::read_log_entry(log, index, records->entry);
          return records->entry;
        },
        every_entry, sums, *writer);
    writer->end({&info, 1}, records->totals);
  }
  std::fclose(out);
  std::string result(text, length);
  std::free(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document = written(data, size, [](std::FILE* out) {
    return std::make_unique<kestravo::JsonWriter>(out);
  });
  if (document.empty() || document.back() != '\n') broken("the document has no closing line end");
  for (std::size_t i = 0; i + 1 < document.size(); ++i)
    if (static_cast<unsigned char>(document[i]) < 0x20) broken("a byte below 0x20 in the document");
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(document);
  } catch (const nlohmann::json::exception&) {
    broken("the document does not parse");
  }
  if (parsed["entries"].size() != parsed["logs"][0]["entries"].get<std::size_t>())
    broken("the document lacks entries");

  const std::string lines = written(data, size, [](std::FILE* out) {
    return std::make_unique<kestravo::JsonLinesWriter>(out, false);
  });
  std::size_t at = 0;
  for (const nlohmann::json& entry : parsed["entries"]) {
    const std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) broken("a line is missing");
    nlohmann::json line;
    try {
      line = nlohmann::json::parse(lines.substr(at, end - at));
    } catch (const nlohmann::json::exception&) {
      broken("a line does not parse");
    }
    line.erase("version");
    line.erase("file");
    if (line != entry) broken("a line is not the document's entry");
    at = end + 1;
  }
  if (at != lines.size()) broken("more lines than entries");

  const std::string report = written(data, size, [](std::FILE* out) {
    return std::make_unique<kestravo::ReportWriter>(out, platform::GlyphSet::kUtf8,
                                                    kestravo::ReportForm::full, false);
  });
  std::size_t columns = 0;
  for (unsigned char c : report) {
    if (c == '\n') {
      columns = 0;
      continue;
    }
    if (c < 0x20) broken("a control byte in the report");
    if ((c & 0xC0) != 0x80 && ++columns > 80) broken("a report line wider than 80 columns");
  }
  return 0;
}
