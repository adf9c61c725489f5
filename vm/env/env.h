// The execution environments: the running application and its programs.
#pragma once

#include "vm/env/publicenv.h"
