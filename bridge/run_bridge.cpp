#include "bridge/run_bridge.h"

#include <boost/locale/encoding.hpp>
#include <boost/program_options.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/environment_info.h"
#include "bridge/operations/compile_messages.h"
#include "bridge/operations/monitor_manager.h"
#include "bridge/operations/norel_compile_multi_thread.h"
#include "bridge/operations/patch_manager.h"
#include "bridge/password_cipher.h"
#include "bridge/protocol/quorin_connection_manager.h"

namespace quorin {

namespace po = boost::program_options;

namespace {

// The option table, in the order of the help text.
po::options_description optionTable() {
  po::options_description options("Commum Parameters");
  options.add_options()
      ("version,v", "Version")
      ("help,h", "Help screen")
      ("getMap", "Description")
      ("buildPPO", "Description")
      ("getFunctions", "Description")
      ("source", po::value<std::string>(), "Description")
      ("compileType", po::value<int>()->default_value(0), "Description")
      ("getIni", "Get Ini Info")
      ("encoding", "Description")
      ("CipherPassword", po::value<std::string>(), "Description")
      ("CipherPasswordEmpty", "Description")
      ("patchBuild", po::value<std::string>(), "Description")
      ("patchApply", po::value<std::string>(), "Description")
      ("patchInfo", po::value<std::string>(), "Description")
      ("threadsInfo", "Description")
      ("urlBuildWSClient", po::value<std::string>(), "Description")
      ("deleteSource", po::value<std::string>(), "Description")
      ("defragRpo", "Description")
      ("testcase", po::value<std::string>(), "Description")
      ("applyOldProgram", "")
      ("compileInfo", po::value<std::string>(), "Description");
  return options;
}

std::string programFolder(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return {};
  std::error_code error;
  return std::filesystem::absolute(argv[0], error).parent_path().string();
}

void printCipher(const std::string& password) {
  std::cout << cipherPassword(password, hostIdentifier() + cipherPassPhrase()) << "=";
}

}  // namespace

void runBridge(int argc, char** argv) {
  try {
    po::options_description options = optionTable();
    po::variables_map vm;
    po::positional_options_description none;  // a positional argument is an error
    po::store(po::command_line_parser(argc, argv).options(options).positional(none).run(), vm);
    po::notify(vm);

    if (vm.count("help")) {
      std::cout << options << "\n";
      return;
    }

    EnvironmentInfo settings;
    if (vm.count("compileInfo")) {
      std::string text = boost::locale::conv::to_utf<char>(vm["compileInfo"].as<std::string>(), "ISO-8859-15");
      settings = EnvironmentInfo(text);
      if (settings.server.empty() || settings.port.empty()) {
        CompileMessages messages;
        messages.add("NOSOURCE", {-1, 0, 0, "error in environment, check environment names.", ""});
        std::cout << messages.toJson();
        return;
      }
    }

    auto text = [&](const char* name) { return vm[name].as<std::string>(); };
    auto compiler = [&] {
      NorelCompileMultiThread driver(settings, false);
      driver.setDmsFolder(programFolder(argc, argv));
      driver.compileType = vm["compileType"].as<int>();
      return driver;
    };

    // The first command whose option is present runs, in this order.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"patchBuild", [&] { PatchManager(settings).buildPatch(text("patchBuild")); }},
        {"patchInfo", [&] { PatchManager(settings).patchInfo(text("patchInfo")); }},
        {"patchApply",
         [&] { PatchManager(settings).applyPatch(text("patchApply"), vm.count("applyOldProgram") > 0); }},
        {"buildPPO", [&] { compiler().buildPPO(vm.count("source") ? text("source") : std::string()); }},
        {"getIni",
         [&] {
           NorelCompileMultiThread driver(settings, false);
           std::string ini = driver.getIni();
           std::cout << (ini.empty() ? driver.printMessages() : ini);
         }},
        {"source", [&] { compiler().compile(text("source")); }},
        {"CipherPassword", [&] { printCipher(text("CipherPassword")); }},
        {"CipherPasswordEmpty", [&] { printCipher(""); }},
        {"getFunctions", [&] { MonitorManager(settings).getFunctions(); }},
        {"getMap", [&] { MonitorManager(settings).getMap(); }},
        {"urlBuildWSClient", [&] { MonitorManager(settings).urlBuildWSClient(text("urlBuildWSClient")); }},
        {"threadsInfo", [&] { MonitorManager(settings).threadsInfo(); }},
        {"testcase",
         [&] {
           std::string value = text("testcase");
           QuorinConnectionManager session(settings, false);
           logFileError(value);
           std::string extension = std::filesystem::path(value).extension().string();
           std::transform(extension.begin(), extension.end(), extension.begin(),
                          [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
           std::cout << (extension == ".yelk" ? session.runTestByFile(value) : session.runTestCase(value, false));
         }},
        {"defragRpo", [&] { NorelCompileMultiThread(settings, false).defragRpo(); }},
        {"deleteSource", [&] { NorelCompileMultiThread(settings, false).deleteSource(text("deleteSource")); }},
    };
    for (const auto& [option, run] : commands) {
      if (vm.count(option)) {
        run();
        return;
      }
    }
    runAdapter();
  } catch (const po::error& e) {
    logFileError("Error with exception");
    logFileError(e.what());
  }
}

}  // namespace quorin
