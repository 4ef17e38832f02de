// SPDX-License-Identifier: MIT
// The numbers of a parsed log in the JSON document: the figures of the
// statistics lines as the log has them (32 bits), their totals in 64, and an
// amount the host did not tally told apart from a logged -1.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "export/export_fixture.h"
#include "export/json_writer.h"
#include "export/log_export.h"
#include "log/parser.h"
#include "support/edge_numbers.h"
#include "totals/log_fixture.h"

namespace {

using nlohmann::json;

class JsonOfLog : public testing_support::TotalsOfLog {
 protected:
  // The document of the log these bytes hold, parsed as --json parses it.
  json document_of(const std::string& bytes) {
    open_and_index(bytes);
    kestravo::LogInfo info{0, "NETDAT0.LOG", "NETDAT0.LOG", log.num_recs + 1};
    auto sums = std::make_unique<kestravo::total_struct>();
    return json::parse(testing_support::written([&](std::FILE* out) {
      kestravo::JsonWriter writer(out);
      const kestravo::Selection every_entry;
      writer.begin(every_entry);
      kestravo::TotalsAccumulator totals(*sums);
      kestravo::export_log(
          info,
          [this](int index) -> const kestravo::net_struct& {
            kestravo::read_log_entry(log, index, net_log);
            return net_log;
          },
          every_entry, totals, writer);
      writer.end({&info, 1}, *sums);
    }));
  }
};

class JsonNumbers : public JsonOfLog,
                    public ::testing::WithParamInterface<testing_support::EdgeNumber> {};

TEST_P(JsonNumbers, AreAsTheLogHasThemAndSumIn64Bits) {
  const std::string n = GetParam().text;
  const std::string entry = testing_support::header('T', 1, 10, 20) + "! Compression: " + n +
                            "%\n! Total: " + n + " msgs, " + n + "k\n! Local: " + n + " msgs, " +
                            n + "k\n! Dead: " + n + " msgs, " + n + "k\n! @7: " + n + " msgs, " +
                            n + "k\n";
  const json doc = document_of(entry + entry);
  const std::int64_t v = GetParam().value;
  const json& e = doc["entries"][0];
  for (const char* key : {"compression_percent", "total_messages", "total_size_k",
                          "local_messages", "local_size_k"})
    EXPECT_EQ(e[key], v) << key;
  ASSERT_EQ(e["nodes"].size(), 2u);
  for (const json& node : e["nodes"]) {
    EXPECT_EQ(node["messages"], v);
    EXPECT_EQ(node["size_k"], v);
  }
  const json& t = doc["totals"];
  for (const char* key : {"total_messages", "total_size_k", "local_messages", "local_size_k"})
    EXPECT_EQ(t[key], 2 * v) << key;
  for (const json& node : t["nodes"]) {
    EXPECT_EQ(node["messages"], 2 * v);
    EXPECT_EQ(node["size_k"], 2 * v);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, JsonNumbers, ::testing::ValuesIn(testing_support::kEdgeNumbers));

// A logged -1 is a number; the 'T' mark is null and named, though both sum
// as -1, as on the totals screen.
TEST_F(JsonOfLog, ALoggedMinusOneIsToldApartFromTheMark) {
  const std::string logged = "=01/02/93 12:34:56 T      1 S :  -1 R  :  -1" + std::string(22, ' ') +
                             "Net\n";
  const json doc = document_of(logged + testing_support::header('F', 2, -1, -1));
  const json& plain = doc["entries"][0];
  EXPECT_EQ(plain["sent_k"], -1);
  EXPECT_EQ(plain["received_k"], -1);
  EXPECT_EQ(plain["not_tallied"], json::array());
  const json& marked = doc["entries"][1];
  EXPECT_EQ(marked["sent_k"], nullptr);
  EXPECT_EQ(marked["received_k"], nullptr);
  EXPECT_EQ(marked["not_tallied"], json::array({"sent_k", "received_k"}));
  EXPECT_EQ(doc["totals"]["sent_k"], -2);
  EXPECT_EQ(doc["totals"]["received_k"], -2);
}

}  // namespace
