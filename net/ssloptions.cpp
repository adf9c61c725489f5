#include "net/ssloptions.h"

void cleanSSLOptions() {}
