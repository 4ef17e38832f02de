#include "driver/export_run.h"

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "driver/program_state.h"
#include "driver/setup.h"
#include "driver/startup.h"
#include "export/json_writer.h"
#include "export/log_export.h"
#include "export/report_writer.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "platform/delay.h"
#include "platform/key_source.h"
#include "platform/program_exit.h"
#include "platform/screen_model.h"
#include "totals/total_struct.h"

namespace kestravo {

namespace {

// The console of a run that shows nothing: a screen held in memory only,
// no keys, and pauses that take no time.
struct NoKeys : platform::KeySource {
  int read_key() override { return platform::kEndOfInput; }
};
struct NoDelay : platform::Delay {
  void wait_ms(int) override {}
};

// A fatal condition before anything is written.
struct Fatal {
  int ernum;
};

void read_settings_for_run(const HostOptions& options) {
  if (options.setup_requested || !settings_file_exists()) {
    HostSettings settings;
    if (int ernum = read_host_settings(settings)) throw Fatal{ernum};
    use_host_settings(settings);
  } else {
    read_settings();
  }
  if (!version_supported()) throw Fatal{5};
}

std::unique_ptr<LogWriter> writer_for(ExportFormat format, std::FILE* out,
                                      platform::GlyphSet glyphs) {
  if (format == ExportFormat::json) return std::make_unique<JsonWriter>(out);
  return std::make_unique<ReportWriter>(out, glyphs);
}

}  // namespace

int run_export(ExportFormat format, int argc, char** argv, std::FILE* out,
               platform::GlyphSet glyphs, std::string& fatal) {
  auto screen = std::make_unique<platform::ScreenModel>();
  NoKeys keys;
  NoDelay delay;
  console_attach(*screen, keys, delay);
  reset_program_state();
  int status = 0;
  try {
    const HostOptions options = read_host_options(argc, argv);
    read_settings_for_run(options);
    lognum = options.lognum;
    if (!open_log(logdir)) throw Fatal{2};
    num_recs = -1;
    get_file_positions();

    int only = 0;
    if (options.entry_given && num_recs >= 0)
      only = std::clamp(options.entrynum, 0, num_recs) + 1;
    const LogInfo log{lognum, "NETDAT" + std::to_string(lognum) + ".LOG", log_path(logdir, lognum),
                      num_recs + 1};
    auto writer = writer_for(format, out, glyphs);
    export_log(
        log,
        [](int index) -> const net_struct& {
          read_log_entry(index);
          return net_log;
        },
        only, totals, *writer);
  } catch (const Fatal& stop) {
    fatal = fatal_text(stop.ernum);
    status = 1;
  } catch (const platform::ProgramExit& exit) {
    // A parse that found no memory stopped through the fatal stop.
    fatal = fatal_message();
    status = exit.status;
  }
  close_log();
  return status;
}

}  // namespace kestravo
