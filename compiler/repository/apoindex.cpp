// The RPO file's index and trailer: reading them (every size and offset
// checked against the file before it is trusted), and planning them for a
// build.
#include <openssl/rand.h>

#include <cstring>
#include <ctime>

#include "compiler/repository/apo_internal.h"
#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/vektr.h"
#include "net/cryptorsa.h"
#include "net/qbzlib.h"

static const char kIndexFile[] = "apoindex";

namespace {

// Smallest index entry: an empty name, the date, a 4-byte offset, eight
// int32 and the reserved bytes.
constexpr int kMinEntryBytes = 1 + 8 + 4 + 8 * 4 + 255;
// zlib never inflates beyond about 1,032 times its input.
constexpr int64_t kMaxInflate = 1100;

const char kBadSignature[] = "Invalid RPO signature. Please update your RPO file.";
const char kDamagedIndex[] = "RPO index is damaged. Please update your RPO file.";

// The configured trailer key pair into a fresh RSA object; opening needs
// only its public key.
void LoadTrailerKeys(tCryptoRSA& rsa, bool toSign) {
  tString privateKey, publicKey, passPhrase;
  getRsaCert(privateKey, publicKey, passPhrase);
  if (toSign)
    rsa.SetKey(privateKey.Str(), publicKey.Str(), passPhrase.Str());
  else
    rsa.SetPublicKey(publicKey.Str());
}


}  // namespace

namespace apo {

tString ReadText(TMemoryStream& in) {
  const unsigned char* from = in.Data() + in.HeaderSize() + in.Position();
  if (!memchr(from, 0, in.Remaining()))
    DoAssert(kIndexFile, __LINE__, vekTr("Invalid TMemoryStream::ReadVEKString").Str());
  return tString(in.ReadVEKString(-1, true));
}

int64_t ReadOffset(TMemoryStream& in) {
  const int small = in.ReadVEKInt(-1, true);
  if (small >= 0) return small;
  if (small != -1) return -1;
  const long long wide = in.ReadVEKInt64(-1, true);
  return wide < 0 ? -1 : wide;
}

void WriteOffset(TMemoryStream& out, int64_t value) {
  if (value < 0x80000000LL) {
    out.WriteVEKInt(static_cast<int>(value), -1);
  } else {
    out.WriteVEKInt(-1, -1);
    out.WriteVEKInt64(value, -1);
  }
}

std::vector<unsigned char> Bytes(TMemoryStream& s) {
  const unsigned char* from = s.Data() + s.HeaderSize();
  return std::vector<unsigned char>(from, from + s.DataLength());
}

}  // namespace apo

void PATCH_HEADERS::Write(TMemoryStream& out) const {
  out.WriteVEKString(baseName, -1);
  out.WriteVEKDatetime(created, -1);
  out.WriteVEKString(origin, -1);
  out.WriteVEKInt(kind, -1);
  out.WriteVEKInt(status, -1);
  out.WriteVEKString(signature, -1);
  out.WriteVEKDatetime(rpoDate, -1);
  out.WriteVEKString(reserved, -1);
}

void PATCH_HEADERS::Read(TMemoryStream& in) {
  baseName = apo::ReadText(in);
  created = in.ReadVEKDatetime(-1, true);
  origin = apo::ReadText(in);
  kind = in.ReadVEKInt(-1, true);
  status = in.ReadVEKInt(-1, true);
  signature = apo::ReadText(in);
  rpoDate = in.ReadVEKDatetime(-1, true);
  reserved = apo::ReadText(in);
}

bool tApoFile::ReadIndex(tString& error) {
  indexRead = false;
  if (!RollBackJournal(error)) return false;
  const int64_t size = handle == -1 ? 0 : FileSize64(handle);
  if (size < 1) {
    versionText = "0.0.0.0";
    newFile = 1;
    indexRead = true;
    return true;
  }
  if (size < kTrailerSize) {
    error = vekTr(kBadSignature);
    return false;
  }
  std::vector<unsigned char> trailerBytes(kTrailerSize);
  if (!ReadAt(handle, size - kTrailerSize, trailerBytes.data(), kTrailerSize)) {
    error = vekTr(kBadSignature);
    return false;
  }
  TMemoryStream trailer;
  trailer.Write(trailerBytes.data(), kTrailerSize);
  trailer.Position(0);
  const int signedLength = trailer.ReadVEKBinSize(-1, true);
  if (signedLength > kTrailerSize || signedLength <= 0 || 4 + signedLength > kTagOffset)
    DoAssert(kIndexFile, __LINE__, "invalid crypSz");

  // The header opens only with the public key of the pair that signed it.
  tAutoChar opened(kIndexFile, __LINE__);
  int openedLength = 0;
  {
    tCryptoRSA rsa;
    LoadTrailerKeys(rsa, false);
    rsa.Decrypt(reinterpret_cast<const char*>(trailerBytes.data()) + 4, signedLength, opened, openedLength);
  }
  TMemoryStream header;
  header.Write(opened.data(), static_cast<unsigned>(openedLength));
  header.Position(0);
  const tString fileSignature = apo::ReadText(header);
  const tString fileVersion = apo::ReadText(header);
  const int fileStatus = header.ReadVEKInt(-1, true);
  const int fileReservedA = header.ReadVEKInt(-1, true);
  const int fileReservedB = header.ReadVEKInt(-1, true);
  for (const char letter : {'C', 'N', 'C'}) {
    if (header.ReadVEKChar(-1, true) != letter) {
      error.sprintf("%s (%s) ", vekTr("Invalid type reading rpo").Str(), path.Str());
      DoAssert(kIndexFile, __LINE__, error.Str());
    }
    if (letter == 'N')
      header.ReadVEKInt(-1, true);
    else
      apo::ReadText(header);
  }
  const int fileKind = header.ReadVEKInt(-1, true);

  // An object that expects no id takes the file's, when the file has one.
  tString newId = signatureId;
  if (signatureId.Len() == 0 ? fileSignature.Len() == 0
                             : strncmp(fileSignature.Str(), signatureId.Str(), signatureId.Len()) != 0) {
    error = vekTr(kBadSignature);
    return false;
  }
  if (signatureId.Len() == 0) newId = fileSignature;

  const long double fileDate = header.ReadVEKDatetime(-1, true);
  const int64_t fileIndexOffset = apo::ReadOffset(header);
  const int plainIndexSize = header.ReadVEKInt(-1, true);
  const int packedIndexSize = header.ReadVEKInt(-1, true);
  const int storedIndexSize = header.ReadVEKInt(-1, true);
  const int fileFreeCount = header.ReadVEKInt(-1, true);
  const int fileIndexTick = header.ReadVEKInt(-1, true);

  // The key blocks, checked to lie before the kind tag.
  trailer.Position(static_cast<unsigned>(4 + signedLength));
  tAutoChar blockA(kIndexFile, __LINE__, 1);
  tAutoChar blockB(kIndexFile, __LINE__, 1);
  int lengths[2] = {};
  tAutoChar* blocks[2] = {&blockA, &blockB};
  for (int i = 0; i < 2; ++i) {
    lengths[i] = trailer.ReadVEKBinSize(-1, true);
    if (lengths[i] <= 0 || static_cast<int64_t>(trailer.Position()) + 4 + lengths[i] > kTagOffset)
      DoAssert(kIndexFile, __LINE__, "invalid RandomKey size");
    blocks[i]->setSize(lengths[i] + 1);
    trailer.ReadVEKBin(blocks[i]->data(), -1, true);
  }
  tRandomKey fileKeys(kKeySize);
  fileKeys.SetBuffers(blockA, lengths[0], blockB, lengths[1]);

  // The index block must lie inside the data area and its sizes agree.
  const int64_t dataLimit = size - kTrailerSize;
  const bool packed = packedIndexSize != 0;
  if (fileIndexOffset < 4 || storedIndexSize <= 0 || fileIndexOffset + storedIndexSize > dataLimit ||
      plainIndexSize < 4 || packedIndexSize < 0 || packedIndexSize > storedIndexSize ||
      (!packed && plainIndexSize > storedIndexSize) ||
      (packed && plainIndexSize > packedIndexSize * kMaxInflate + 64)) {
    error = vekTr(kDamagedIndex);
    return false;
  }
  std::vector<char> stored(static_cast<size_t>(storedIndexSize));
  if (!ReadAt(handle, fileIndexOffset, stored.data(), storedIndexSize)) {
    error = vekTr(kDamagedIndex);
    return false;
  }
  tCryptoEVP fileCipher(&fileKeys);
  tAutoChar deciphered(kIndexFile, __LINE__);
  int decipheredLength = 0;
  fileCipher.Decrypt(fileIndexTick, packedIndexSize, plainIndexSize, stored.data(), storedIndexSize, deciphered,
                     decipheredLength);
  TMemoryStream index;
  if (packed) {
    if (decipheredLength < packedIndexSize) {
      error = vekTr(kDamagedIndex);
      return false;
    }
    std::vector<char> plain(static_cast<size_t>(plainIndexSize));
    unsigned got = static_cast<unsigned>(plainIndexSize);
    if (qb_uncompress(plain.data(), &got, deciphered.data(), static_cast<unsigned>(packedIndexSize)) != 0 ||
        got != static_cast<unsigned>(plainIndexSize)) {
      error = vekTr("Impossible to decompress buffer");
      return false;
    }
    index.Write(plain.data(), got);
  } else {
    if (decipheredLength < plainIndexSize) {
      error = vekTr(kDamagedIndex);
      return false;
    }
    index.Write(deciphered.data(), static_cast<unsigned>(plainIndexSize));
  }
  index.Position(0);

  tApoRegArr read;
  const int count = index.ReadVEKInt(-1, true);
  if (count < 0 || count > static_cast<int>(index.Remaining() / kMinEntryBytes)) {
    error = vekTr(kDamagedIndex);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    auto* e = new tApoReg();
    read.tArray<tApoReg>::Add(e);  // owned by `read` from here, even if a read below raises
    const tString name = apo::ReadText(index);
    e->name = Intern(name.Str(), true);
    e->date = index.ReadVEKDatetime(-1, true);
    e->offset = apo::ReadOffset(index);
    e->plainSize = index.ReadVEKInt(-1, true);
    e->packedSize = index.ReadVEKInt(-1, true);
    e->checkValue = index.ReadVEKInt(-1, true);
    e->tick = index.ReadVEKInt(-1, true);
    e->buildType = static_cast<eBuildType>(index.ReadVEKInt(-1, true));
    e->binaryType = static_cast<eBinaryType>(index.ReadVEKInt(-1, true));
    e->auxValue = index.ReadVEKInt(-1, true);
    e->storedSize = index.ReadVEKInt(-1, true);
    if (index.Remaining() < sizeof e->reserved)
      DoAssert(kIndexFile, __LINE__, vekTr("Invalid ReadVEKChar").Str());
    index.Read(e->reserved, sizeof e->reserved);
    const int64_t rule = e->StoredSizeRule();
    const bool entryPacked = e->packedSize != 0;
    if (e->offset < 0 || e->plainSize < 0 || e->packedSize < 0 || e->storedSize < 0 ||
        e->offset + rule > fileIndexOffset || (e->storedSize && e->packedSize > e->storedSize) ||
        (!entryPacked && e->storedSize && e->plainSize > e->storedSize) ||
        (entryPacked && e->plainSize > e->packedSize * kMaxInflate + 64) ||
        (i > 0 && strcmp(read[i - 1]->name, e->name) >= 0)) {
      error = vekTr(kDamagedIndex);
      return false;
    }
  }

  // Accepted: only now does the object change.
  entries.Destroy();
  for (int i = 0; i < read.Count(); ++i) entries.tArray<tApoReg>::Add(read[i]);
  read.tArray<tApoReg>::Destroy();
  keys.SetBuffers(blockA, lengths[0], blockB, lengths[1]);
  versionText = fileVersion;
  status = static_cast<eRpoStatusType>(fileStatus);
  reservedA = fileReservedA;
  reservedB = fileReservedB;
  kind = fileKind;
  signatureId = newId;
  rpoDate = fileDate;
  dataEnd = indexOffset = fileIndexOffset;
  freeCount = fileFreeCount;
  indexTick = fileIndexTick;
  indexRead = true;
  return true;
}

bool tApoFile::PlanIndex(tPlan& plan, int64_t fileSize) {
  TMemoryStream index;
  index.WriteVEKInt(entries.Count(), -1);
  for (int i = 0; i < entries.Count(); ++i) {
    const tApoReg& e = *entries[i];
    index.WriteVEKString(e.name, -1);
    index.WriteVEKDatetime(e.date, -1);
    apo::WriteOffset(index, e.offset);
    for (const int v : {e.plainSize, e.packedSize, e.checkValue, e.tick, static_cast<int>(e.buildType),
                        static_cast<int>(e.binaryType), e.auxValue, e.storedSize})
      index.WriteVEKInt(v, -1);
    index.Write(e.reserved, sizeof e.reserved);
  }
  const std::vector<unsigned char> plain = apo::Bytes(index);
  const unsigned n = static_cast<unsigned>(plain.size());
  std::vector<char> packed(n + n / 1000 + 28);
  unsigned packedLength = n + n / 1000 + 20;
  const bool compressed =
      qb_compress2(packed.data(), &packedLength, reinterpret_cast<const char*>(plain.data()), n, -1) == 0;

  indexTick = apo::ClockTick();
  tAutoChar block(kIndexFile, __LINE__);
  int blockLength = 0;
  const int packedIndexSize = compressed ? static_cast<int>(packedLength) : 0;
  if (compressed)
    cipher.Encrypt(indexTick, packedIndexSize, static_cast<int>(n), packed.data(), packedIndexSize, block,
                   blockLength);
  else
    cipher.Encrypt(indexTick, 0, static_cast<int>(n), reinterpret_cast<const char*>(plain.data()),
                   static_cast<int>(n), block, blockLength);
  const unsigned char* indexBytes =
      plan.Keep(std::vector<unsigned char>(block.data(), block.data() + blockLength));

  TMemoryStream header;
  header.WriteVEKString(signatureId, -1);
  header.WriteVEKString(versionText.Len() ? versionText.Str() : "0.0.0.0", -1);
  header.WriteVEKInt(status, -1);
  header.WriteVEKInt(0, -1);
  header.WriteVEKInt(1, -1);
  header.WriteVEKChar('C', -1);
  header.WriteVEKString("", -1);
  header.WriteVEKChar('N', -1);
  header.WriteVEKInt(0, -1);
  header.WriteVEKChar('C', -1);
  header.WriteVEKString("", -1);
  header.WriteVEKInt(kind, -1);
  header.WriteVEKDatetime(rpoDate, -1);
  apo::WriteOffset(header, dataEnd);
  for (const int v : {static_cast<int>(n), packedIndexSize, blockLength, freeCount, indexTick})
    header.WriteVEKInt(v, -1);

  tAutoChar signedHeader(kIndexFile, __LINE__);
  int signedLength = 0;
  {
    tCryptoRSA rsa;
    LoadTrailerKeys(rsa, true);
    const std::vector<unsigned char> clear = apo::Bytes(header);
    rsa.Encrypt(reinterpret_cast<const char*>(clear.data()), static_cast<int>(clear.size()), signedHeader,
                signedLength);
  }
  // Past this size the key blocks would reach the filler's marks and the tag.
  if (signedLength > kMaxSignedHeader) return false;

  TMemoryStream trailerStream;
  trailerStream.WriteVEKBin(signedHeader.data(), signedLength, -1, false);
  if (!keys.Generated()) keys.keyGen();
  trailerStream.WriteVEKBin(keys.KeyData(), keys.KeyLength(), -1, false);
  trailerStream.WriteVEKBin(keys.IvData(), keys.IvLength(), -1, false);
  std::vector<unsigned char> trailer = apo::Bytes(trailerStream);
  const size_t used = trailer.size();
  trailer.resize(kTrailerSize);
  if (RAND_bytes(trailer.data() + used, static_cast<int>(kTrailerSize - used)) != 1) return false;
  memset(trailer.data() + kTagOffset, 0, 10);
  memcpy(trailer.data() + kTagOffset, signatureId.Str(), signatureId.Len() < 10 ? signatureId.Len() : 10);

  const int64_t indexEnd = dataEnd + blockLength;
  const int64_t trailerAt = fileSize - indexEnd > kTrailerSize ? fileSize - kTrailerSize : indexEnd;
  plan.Add(dataEnd, indexBytes, blockLength);
  plan.Add(trailerAt, plan.Keep(std::move(trailer)), kTrailerSize);
  return true;
}
