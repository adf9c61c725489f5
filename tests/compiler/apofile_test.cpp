#include "compiler/repository/apofile.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <filesystem>

#include "apofile_fixture.h"
#include "compiler/repository/apo_internal.h"

namespace {

using namespace apotest;

TEST_F(ApoFileTest, ObjectsReadBackIdenticalInAFreshProcess) {
  const std::vector<std::pair<std::string, std::string>> objects = {
      {"TEN.GDW", Random(10, 1)},
      {"EXACT128.GDW", Compressible(128)},
      {"PACKED129.GDW", Compressible(129)},
      {"RANDOM129.GDW", Random(129, 2)},
      {"LARGE.GDW", Compressible(100000)},
      {"PATCH.UPD", Random(8 << 20, 3)},
  };
  ASSERT_TRUE(Build(Path(), objects, true));
  const int status = InChild([&] {
    for (const auto& [name, bytes] : objects)
      if (Load(Path(), name) != bytes) return 1;
    return 0;
  });
  EXPECT_EQ(status, 0);

  // 128 bytes and less stay plain; 129 compressible bytes are packed; bytes
  // that do not shrink stay plain.
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error));
  const struct {
    const char* name;
    bool packed;
  } forms[] = {{"TEN.GDW", false}, {"EXACT128.GDW", false}, {"PACKED129.GDW", true}, {"RANDOM129.GDW", false}};
  for (const auto& f : forms) {
    tApoReg* entry = nullptr;
    ASSERT_TRUE(file.GetPrgInfo(f.name, &entry, nullptr));
    EXPECT_EQ(entry->packedSize != 0, f.packed) << f.name;
  }
  long double date = 0;
  eBuildType build = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int aux = 0, check = 0, size = 0;
  ASSERT_TRUE(file.GetApoInfo("ten.gdw", &date, &build, &binary, &aux, &check, &size, nullptr));
  EXPECT_EQ(date, 45000.5L);
  EXPECT_EQ(build, BUILD_USER);
  EXPECT_EQ(binary, eBinProgram);
  EXPECT_EQ(aux, 7);
  EXPECT_EQ(check, 9);
  EXPECT_EQ(size, 10);
}

// The layout as the test's own reader sees it.
TEST_F(ApoFileTest, LayoutOfANewFile) {
  ASSERT_TRUE(Build(Path("mine.rpo"), {{"MAIN.GDW", "hello"}}, false));
  const std::string bytes = testsupport::ReadFile(Path("mine.rpo"));
  const int32_t indexOffset = I32(bytes, 0);

  tCursor head{bytes, 4};
  EXPECT_EQ(head.Text(), "mine");
  EXPECT_EQ(head.Date(), 0.0);
  EXPECT_EQ(head.Text(), "");
  EXPECT_EQ(head.Int(), 0);
  EXPECT_EQ(head.Int(), -1);
  EXPECT_EQ(head.Text(), "");
  EXPECT_EQ(head.Date(), 0.0);
  EXPECT_EQ(head.Text(), "");

  const tTrailer t = ReadTrailer(bytes);
  EXPECT_EQ(t.tag, "QBNSRM0421");
  EXPECT_EQ(bytes.substr(bytes.size() - 34, 10), "QBNSRM0421");
  EXPECT_EQ(t.keyA.size(), 8192u);
  EXPECT_EQ(t.keyB.size(), 4096u);
  tCursor h{t.header};
  EXPECT_EQ(h.Text(), "QBNSRM0421");
  EXPECT_EQ(h.Text(), "0.0.0.0");
  h.Int();
  EXPECT_EQ(h.Int(), 0);
  EXPECT_EQ(h.Int(), 1);
  EXPECT_EQ(h.Byte(), 'C');
  EXPECT_EQ(h.Text(), "");
  EXPECT_EQ(h.Byte(), 'N');
  EXPECT_EQ(h.Int(), 0);
  EXPECT_EQ(h.Byte(), 'C');
  EXPECT_EQ(h.Text(), "");
  EXPECT_EQ(h.Int(), 0);  // kind
  h.Date();
  EXPECT_EQ(h.Offset(), indexOffset);
  const int plainSize = h.Int(), packedSize = h.Int(), storedSize = h.Int();
  h.Int();
  const int tick = h.Int();
  EXPECT_EQ(static_cast<size_t>(indexOffset + storedSize), bytes.size() - 20480);

  // The index deciphers with the trailer's own key blocks.
  tRandomKey keys(8192);
  tAutoChar a(__FILE__, __LINE__, 8193), b(__FILE__, __LINE__, 4097);
  memcpy(a.data(), t.keyA.data(), 8192);
  memcpy(b.data(), t.keyB.data(), 4096);
  keys.SetBuffers(a, 8192, b, 4096);
  tCryptoEVP cipher(&keys);
  tAutoChar out(__FILE__, __LINE__);
  int outLen = 0;
  cipher.Decrypt(tick, packedSize, plainSize, bytes.data() + indexOffset, storedSize, out, outLen);
  std::string index(static_cast<size_t>(plainSize), '\0');
  if (packedSize) {
    unsigned n = static_cast<unsigned>(plainSize);
    ASSERT_EQ(qb_uncompress(index.data(), &n, out.data(), static_cast<unsigned>(packedSize)), 0);
  } else {
    index.assign(out.data(), static_cast<size_t>(plainSize));
  }
  tCursor ix{index};
  EXPECT_EQ(ix.Int(), 1);
  EXPECT_EQ(ix.Text(), "MAIN.GDW");
  ix.Date();
  EXPECT_EQ(ix.Offset(), static_cast<int64_t>(head.at));  // the block follows the header
  EXPECT_EQ(ix.Int(), 5);                                  // plain size
}

// Offsets at 2^31 - 1 and 2^31 are written in their two forms and read back.
TEST_F(ApoFileTest, OffsetFieldsAroundTwoGigabytes) {
  ASSERT_TRUE(Build(Path(), {{"A", "first"}}, true));
  {
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error) && file.StartBuild(0));
    file.dataEnd = 0x7FFFFFFFLL;  // as if the data area had grown this far (a sparse file)
    ASSERT_TRUE(file.WriteApo("FAR", 0, BUILD_FULL, eBinProgram, 0, 4, 0, const_cast<char*>("wide")));
    file.dataEnd += 16;  // past FAR's block, whatever its cipher padded it to
    ASSERT_TRUE(file.WriteApo("BEYOND", 0, BUILD_FULL, eBinProgram, 0, 5, 0, const_cast<char*>("edge!")));
    ASSERT_TRUE(file.EndBuild());
  }
  const std::string path = Path();
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  std::string tail(20480, '\0');
  FILE* f = fopen(path.c_str(), "rb");
  fseeko(f, st.st_size - 20480, SEEK_SET);
  ASSERT_EQ(fread(tail.data(), 1, tail.size(), f), tail.size());
  fclose(f);
  const tTrailer t = ReadTrailer(tail);
  tCursor h{t.header};
  for (int i = 0; i < 2; ++i) h.Text();
  for (int i = 0; i < 3; ++i) h.Int();
  h.Byte(), h.Text(), h.Byte(), h.Int(), h.Byte(), h.Text(), h.Int(), h.Date();
  EXPECT_EQ(I32(t.header, h.at), -1);
  EXPECT_GE(h.Offset(), 0x80000000LL);

  EXPECT_EQ(Load(path, "FAR"), "wide");
  EXPECT_EQ(Load(path, "A"), "first");
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(path.c_str(), false) && file.ReadIndex(error));
  tApoReg* far = nullptr;
  ASSERT_TRUE(file.GetPrgInfo("FAR", &far, nullptr));
  EXPECT_EQ(far->offset, 0x7FFFFFFFLL);
  tApoReg* beyond = nullptr;
  ASSERT_TRUE(file.GetPrgInfo("BEYOND", &beyond, nullptr));
  EXPECT_GT(beyond->offset, 0x80000000LL);
  EXPECT_EQ(Load(path, "BEYOND"), "edge!");

  // The two forms of the offset field meet between 2^31 - 1 and 2^31.
  const struct {
    int64_t value;
    size_t bytes;
  } fields[] = {{0, 4}, {0x7FFFFFFFLL, 4}, {0x80000000LL, 12}, {1LL << 40, 12}};
  for (const auto& c : fields) {
    TMemoryStream s;
    apo::WriteOffset(s, c.value);
    EXPECT_EQ(s.DataLength(), c.bytes) << c.value;
    s.Position(0);
    EXPECT_EQ(apo::ReadOffset(s), c.value);
  }
  EXPECT_GT(file.dataEnd, 0x80000000LL);
}

TEST_F(ApoFileTest, InPlaceRewritesFreeRegionsAndPack) {
  ASSERT_TRUE(Build(Path(), {{"A", Random(1000, 4)}, {"B", Random(500, 5)}, {"C", "c"}}, true));
  const auto fullSize = std::filesystem::file_size(Path());
  {
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error) && file.StartBuild(0));
    tApoReg* a = nullptr;
    ASSERT_TRUE(file.GetPrgInfo("A", &a, nullptr));
    const int64_t offsetA = a->offset;
    const std::string smaller = Random(900, 6);
    ASSERT_TRUE(file.WriteApo("a", 0, BUILD_FULL, eBinProgram, 0, 900, 0, const_cast<char*>(smaller.data())));
    ASSERT_TRUE(file.GetPrgInfo("A", &a, nullptr));
    EXPECT_EQ(a->offset, offsetA);
    EXPECT_EQ(file.GetApoCount(), 3);

    const int64_t end = file.dataEnd;
    const std::string larger = Random(2000, 7);
    ASSERT_TRUE(file.WriteApo("A", 0, BUILD_FULL, eBinProgram, 0, 2000, 0, const_cast<char*>(larger.data())));
    tApoReg* freed = nullptr;
    ASSERT_TRUE(file.GetPrgInfo("FREEREG1", &freed, nullptr));
    EXPECT_EQ(freed->offset, offsetA);
    ASSERT_TRUE(file.GetPrgInfo("A", &a, nullptr));
    EXPECT_EQ(a->offset, end);
    EXPECT_TRUE(file.DeleteApo(" b "));
    EXPECT_FALSE(file.DeleteApo("B"));
    EXPECT_EQ(file.GetApoCount(), 4);  // A, C, FREEREG1, FREEREG2
    ASSERT_TRUE(file.EndBuild());
  }
  EXPECT_EQ(Load(Path(), "A"), Random(2000, 7));
  EXPECT_EQ(Load(Path(), "B"), "<missing>");
  EXPECT_EQ(Load(Path(), "FREEREG2"), Random(500, 5));
  EXPECT_GT(std::filesystem::file_size(Path()), fullSize);
  {
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error) && file.StartBuild(1));
    EXPECT_EQ(file.freeCount, 2);
    file.Pack();
    EXPECT_EQ(file.GetApoCount(), 2);
    EXPECT_EQ(file.freeCount, 0);
    ASSERT_TRUE(file.EndBuild());
  }
  EXPECT_LT(std::filesystem::file_size(Path()), fullSize + 1000);
  EXPECT_EQ(Load(Path(), "A"), Random(2000, 7));
  EXPECT_EQ(Load(Path(), "C"), "c");
  {
    // One object, several full builds in a row.
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error));
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(file.StartBuild(1)) << round;
      const std::string bytes = Random(100, 40 + round);
      ASSERT_TRUE(file.WriteApo("R", 0, BUILD_FULL, eBinProgram, 0, 100, 0, const_cast<char*>(bytes.data())));
      ASSERT_TRUE(file.EndBuild()) << round;
    }
  }
  EXPECT_EQ(Load(Path(), "R"), Random(100, 42));
  EXPECT_EQ(Load(Path(), "C"), "c");
  EXPECT_FALSE(testsupport::Exists(Path() + "~build"));
  EXPECT_FALSE(testsupport::Exists(Path() + "~build2"));
  EXPECT_FALSE(testsupport::Exists(Path() + "~journal"));
}

TEST_F(ApoFileTest, ABlockCopiedIntoAnotherFileDoesNotDecipher) {
  const std::string text = Compressible(4000);
  ASSERT_TRUE(Build(Path("one.rpo"), {{"P", text}}, true));
  ASSERT_TRUE(Build(Path("two.rpo"), {{"P", text}}, true));
  tApoFile one(eRpoStatusNone, eRpoDefault), two(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(one.Open(Path("one.rpo").c_str(), false) && one.ReadIndex(error));
  ASSERT_TRUE(two.Open(Path("two.rpo").c_str(), false) && two.ReadIndex(error));
  EXPECT_NE(memcmp(one.keys.KeyData(), two.keys.KeyData(), 8192), 0);
  tApoReg* a = nullptr;
  tApoReg* b = nullptr;
  ASSERT_TRUE(one.GetPrgInfo("P", &a, nullptr));
  ASSERT_TRUE(two.GetPrgInfo("P", &b, nullptr));
  b->storedData = a->storedData.ref;
  b->storedSize = a->storedSize;
  b->packedSize = a->packedSize;
  b->tick = a->tick;
  b->packedData = nullptr;
  b->plainData = nullptr;
  std::string out(text.size(), '\0');
  bool same = false;
  auto e = CatchAssert([&] { same = two.ReadApo("P", static_cast<int>(out.size()), out.data(), nullptr) && out == text; });
  EXPECT_FALSE(same);
}

TEST_F(ApoFileTest, SignatureIds) {
  ASSERT_TRUE(Build(Path("custom.rpo"), {{"X", "x"}}, true, eRpoCustom));
  tString error;
  {
    tApoFile file(eRpoStatusNone, eRpoDefault);
    ASSERT_TRUE(file.Open(Path().c_str(), false));
    ASSERT_TRUE(Build(Path(), {{"KEEP", "k"}}, true));
    ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error));
    ASSERT_TRUE(file.Open(Path("custom.rpo").c_str(), false));
    EXPECT_FALSE(file.ReadIndex(error));
    EXPECT_STREQ(error.Str(), "Invalid RPO signature. Please update your RPO file.");
    EXPECT_EQ(file.GetApoCount(), 1);
    EXPECT_STREQ(file.entries[0]->name, "KEEP");
    EXPECT_FALSE(file.StartBuild(0));
    EXPECT_FALSE(file.WriteApo("Y", 0, BUILD_FULL, eBinProgram, 0, 1, 0, const_cast<char*>("y")));
    EXPECT_FALSE(file.EndBuild());
    EXPECT_TRUE(file.IsApoSignatureCustom(error));
    EXPECT_FALSE(file.IsApoSignatureDefault(error));
  }
  {
    tApoFile any(eRpoStatusNone, eRpoNone);  // expects no id: takes the file's
    ASSERT_TRUE(any.Open(Path("custom.rpo").c_str(), false));
    ASSERT_TRUE(any.ReadIndex(error));
    EXPECT_STREQ(any.signatureId.Str(), "QBNSRM0419");
  }
  {
    tApoFile empty(eRpoStatusNone, eRpoDefault);
    testsupport::TempDir other;
    const std::string path = other.Write("empty.rpo");
    ASSERT_TRUE(empty.Open(path.c_str(), false));
    tString id;
    EXPECT_FALSE(empty.GetApoSignature(id, error));
    EXPECT_STREQ(error.Str(), "RPO file is empty. Please update your RPO file.");
    ASSERT_TRUE(empty.ReadIndex(error));
    EXPECT_EQ(empty.newFile, 1);
    EXPECT_STREQ(empty.versionText.Str(), "0.0.0.0");
  }
}

TEST_F(ApoFileTest, AnotherKeyPairsTrailerIsRefused) {
  ASSERT_TRUE(Build(Path("good.rpo"), {{"KEEP", "k"}}, true));
  // A pair of the test's own for the other file.
  EVP_PKEY* key = EVP_RSA_gen(2048);
  BIO* priv = BIO_new(BIO_s_mem());
  BIO* pub = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
  PEM_write_bio_PUBKEY(pub, key);
  char* p = nullptr;
  std::string privateKey, publicKey;
  long n = BIO_get_mem_data(priv, &p);
  privateKey.assign(p, static_cast<size_t>(n));
  n = BIO_get_mem_data(pub, &p);
  publicKey.assign(p, static_cast<size_t>(n));
  BIO_free(priv);
  BIO_free(pub);
  EVP_PKEY_free(key);

  SetRpoKeyPair(privateKey.c_str(), publicKey.c_str(), "");
  const bool built = Build(Path("other.rpo"), {{"X", "x"}}, true);
  const std::string readOwn = Load(Path("other.rpo"), "X");
  SetRpoKeyPair(nullptr, nullptr, nullptr);
  ASSERT_TRUE(built);
  EXPECT_EQ(readOwn, "x");

  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path("good.rpo").c_str(), false) && file.ReadIndex(error));
  ASSERT_TRUE(file.Open(Path("other.rpo").c_str(), false));
  const auto e = CatchAssert([&] { file.ReadIndex(error); });
  ASSERT_TRUE(e);
  EXPECT_EQ(Message(e), "RSA decrypt failed");
  EXPECT_NE(testhooks::AllLogText().find("[ERROR][SSL] RSA_public_decrypt error: "), std::string::npos);
  EXPECT_EQ(file.GetApoCount(), 1);
  // The key texts never reach the log.
  EXPECT_EQ(testhooks::AllLogText().find("PRIVATE KEY"), std::string::npos);
}

TEST_F(ApoFileTest, QueriesAndStatus) {
  ASSERT_TRUE(Build(Path(), {{"FOO.GDW", "1"}, {"FOO.YELK", "2"}, {"BAR.GDW", "3"}}, true));
  tApoFile file(eRpoStatusProduction, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error));
  int count = -1, check = 5, size = 5;
  eBuildType build = BUILD_FULL;
  EXPECT_TRUE(file.GetApoInfo("foo", nullptr, &build, nullptr, nullptr, &check, &size, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(build, BUILD_NONE);
  EXPECT_EQ(check, 0);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(file.GetApoInfo("bar.gdw", nullptr, &build, nullptr, nullptr, &check, &size, &count));
  EXPECT_EQ(size, 1);
  EXPECT_FALSE(file.GetApoInfo("none", nullptr, &build, nullptr, nullptr, &check, &size, &count));
  EXPECT_EQ(check, -1);
  tString name;
  EXPECT_TRUE(file.GetApoInfo(0, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ(name.Str(), "BAR.GDW");
  EXPECT_FALSE(file.GetApoInfo(3, name, nullptr, nullptr, nullptr, nullptr, &check, nullptr, nullptr));

  file.status = eRpoStatusProduction;
  file.newFile = 0;
  file.setRPOGlobalStatus(eRpoStatusDevelopment);
  EXPECT_EQ(file.getRPOGlobalStatus(), eRpoStatusDevelopment);
  file.setRPOGlobalStatus(eRpoStatusProduction);
  EXPECT_EQ(file.getRPOGlobalStatus(), eRpoStatusDevelopment);
  file.statusOverride = 1;
  file.setRPOGlobalStatus(eRpoStatusProduction);
  EXPECT_EQ(file.getRPOGlobalStatus(), eRpoStatusProduction);

  EXPECT_STREQ(BuildTypeStr(BUILD_NONE), "NONE");
  EXPECT_STREQ(BuildTypeStr(BUILD_TEMPLATE), "TEMPLATE");
  EXPECT_STREQ(BuildTypeStr(static_cast<eBuildType>(9)), "UNKNOW");
  EXPECT_STREQ(getNameRpoType(eRpoAux), "AUX RPO");
  EXPECT_STREQ(getNameRpoType(static_cast<eRpoType>(-1)), "UNKNOW RPO");

  EXPECT_EQ(Message(CatchAssert([&] { file.ReadApo("BAR.GDW", 0, &size, nullptr); })), "Invalid APO read size");
  const std::string longName(1024, 'N');
  EXPECT_EQ(Message(CatchAssert([&] { file.ReadApo(longName.c_str(), 4, &size, nullptr); })), "Buffer overflow");
}

TEST_F(ApoFileTest, LongVersionTextIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(Build(Path(), {{"A", "a"}}, true));
  const std::string before = testsupport::ReadFile(Path());
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error) && file.StartBuild(0));
  file.versionText = std::string(8100, 'v').c_str();
  EXPECT_FALSE(file.EndBuild());
  EXPECT_EQ(testsupport::ReadFile(Path()), before);
}

}  // namespace
