#include "orvanels/config.h"

Config* g_config = nullptr;

Config::Completion::Completion() : includeSuffixWhitelist{".h", ".hpp", ".hh", ".ch"} {}
