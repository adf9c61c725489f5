// tBinaryList: an owning list of binary buffers, as the server protocol
// reads and writes them. Made in the array form it holds arrays of buffers
// (new[]), each buffer releasing its share of the storage when it goes.
#pragma once

#include "lib_base/list.h"
#include "lib_base/tbinarybuffer.h"

class tBinaryList : public tAutoArray<tBinaryBuffer> {
 public:
  using tAutoArray<tBinaryBuffer>::tAutoArray;
};
