#include "lib_base/localefunc.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

static const char kLocaleFile[] = "localefunc.cpp";

const char tLocaleFuncs::EncCp1252[] = "cp1252";
const char tLocaleFuncs::EncCp1251[] = "cp1251";
const char tLocaleFuncs::EncUtf_8[] = "utf-8";

const char* tLocaleFuncs::EncodingName(strEncoding encoding) {
  switch (encoding) {
    case encCp1251:
      return EncCp1251;
    case encUtf8:
      return EncUtf_8;
    default:
      return EncCp1252;
  }
}

void tLocaleFuncs::convertCP(strEncoding from, strEncoding to, const tString& in, tString& out) {
  const char* fromName = EncodingName(from);
  const char* toName = EncodingName(to);
  iconv_t converter = iconv_open(toName, fromName);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%d%s%s%s%s%s%s%s", vekTr("Error: ").Str(), errno,
           vekTr(". Invalid conversion string (").Str(), "", vekTr(") from ").Str(), fromName, vekTr(" to ").Str(),
           toName, ".\n");
    return;
  }
  const size_t length = static_cast<size_t>(in.Len());
  // Twice the input suits most text; a UTF-8 result of characters such as
  // the euro sign needs three bytes for one, so the buffer grows on demand
  // instead of failing a valid text.
  std::vector<char> result(2 * length + 1);
  char* input = const_cast<char*>(in.Str());
  size_t inLeft = length;
  size_t used = 0;
  int failure = 0;
  while (inLeft > 0) {
    char* output = result.data() + used;
    size_t outLeft = result.size() - 1 - used;
    const size_t done = iconv(converter, &input, &inLeft, &output, &outLeft);
    used = static_cast<size_t>(output - result.data());
    if (done != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) {
      failure = errno;
      break;
    }
    result.resize(result.size() * 2);
  }
  iconv_close(converter);
  if (failure) {
    const std::string rest(input, inLeft);
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%d%s%s%s%s%s%s%s", vekTr("Error: ").Str(), failure,
           vekTr(". Invalid conversion string (").Str(), rest.c_str(), vekTr(") from ").Str(), fromName,
           vekTr(" to ").Str(), toName, ".\n");
    return;
  }
  if (used >= glbMaxStringSize)
    DoAssert(kLocaleFile, __LINE__, vekTr("String size overflow in conversion from utf-8!").Str(), 0);
  if (used) out.Concat(result.data(), static_cast<int>(used));
}
