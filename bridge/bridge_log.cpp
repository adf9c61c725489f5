#include "bridge/bridge_log.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/support/date_time.hpp>
#include <boost/log/trivial.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/setup/formatter_parser.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <ctime>

#include "bridge/log_file.h"

namespace quorin {

namespace {

namespace logging = boost::log;
namespace expr = boost::log::expressions;
using Severity = logging::trivial::severity_level;

// Hands each formatted record to the log file, which opens its files safely
// and rotates them; the synchronous frontend serialises the calls.
class LogFileBackend
    : public logging::sinks::basic_formatted_sink_backend<char, logging::sinks::synchronized_feeding> {
 public:
  LogFileBackend() : file_(LogFile::temporaryFolder(), kLogRotationSize) {}
  void consume(const logging::record_view&, const string_type& formatted) { file_.write(formatted, std::time(nullptr)); }

 private:
  LogFile file_;
};

// Records go to the log file only: before initLogging (as in unit tests)
// they are dropped rather than handed to the library's console default.
std::atomic<bool> installed{false};

void logAt(Severity level, const std::string& text) {
  if (!installed) return;
  logging::sources::severity_logger<Severity> logger;
  logging::record record = logger.open_record(logging::keywords::severity = level);
  if (!record) return;
  logging::record_ostream stream(record);
  stream << text;
  stream.flush();
  logger.push_record(std::move(record));
}

}  // namespace

void initLogging() {
  logging::add_common_attributes();  // LineID, TimeStamp (local), ProcessID, ThreadID
  logging::register_simple_formatter_factory<Severity, char>("Severity");

  auto sink = boost::make_shared<logging::sinks::synchronous_sink<LogFileBackend>>();
  sink->set_formatter(expr::stream
                      << "[" << expr::attr<logging::attributes::current_thread_id::value_type>("ThreadID") << "]["
                      << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%d-%m-%Y %H:%M:%S.%f")
                      << "] - " << expr::smessage);
  logging::core::get()->add_sink(sink);
  installed = true;
}

void logFileInfo(const std::string& text) { logAt(Severity::info, text); }
void logFileError(const std::string& text) { logAt(Severity::error, text); }

}  // namespace quorin
