#include "tests/support/test_pki.h"

#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

namespace {

std::string OpensslProgram() {
  const char* path = getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/openssl";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "/usr/bin/openssl";
}

// Runs one step of the set-up; a failing step stops the tests at once.
void Step(const std::vector<std::string>& args) {
  const OpensslResult r = Openssl(args);
  if (r.status != 0) {
    std::string line = "openssl";
    for (const auto& a : args) line += " " + a;
    throw std::runtime_error("test PKI step failed: " + line + "\n" + r.err);
  }
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A key (RSA 2048 or EC P-256) as PKCS#8.
void NewKey(const std::string& path, bool ec) {
  if (ec)
    Step({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", path});
  else
    Step({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", path});
}

// A certificate for `key`, signed by issuer (or self-signed when the issuer
// is empty), with the extensions of section `section` of `extensions`.
void NewCert(const TestPki& pki, const std::string& cert, const std::string& key, const std::string& subject,
             const std::string& issuerCert, const std::string& issuerKey, const std::string& section,
             const std::string& days = "3650") {
  const std::string extensions = pki.dir + "/extensions.cnf";
  if (issuerCert.empty()) {
    Step({"req", "-new", "-x509", "-key", key, "-subj", subject, "-days", days, "-config", extensions,
          "-extensions", section, "-out", cert});
    return;
  }
  static int serial = 1;
  const std::string csr = cert + ".csr";
  Step({"req", "-new", "-key", key, "-subj", subject, "-config", extensions, "-out", csr});
  Step({"x509", "-req", "-in", csr, "-CA", issuerCert, "-CAkey", issuerKey, "-set_serial",
        std::to_string(++serial), "-days", days, "-extfile", extensions, "-extensions", section,
        "-out", cert});
}

const char kExtensions[] =
    "[req]\n"
    "distinguished_name = dn\n"
    "[dn]\n"
    "[ca]\n"
    "basicConstraints = critical, CA:true\n"
    "keyUsage = critical, keyCertSign, cRLSign\n"
    "subjectKeyIdentifier = hash\n"
    "[server]\n"
    "basicConstraints = CA:false\n"
    "keyUsage = digitalSignature, keyEncipherment\n"
    "extendedKeyUsage = serverAuth\n"
    "subjectAltName = DNS:localhost, IP:127.0.0.1\n"
    "[client]\n"
    "basicConstraints = CA:false\n"
    "keyUsage = digitalSignature, keyEncipherment\n"
    "extendedKeyUsage = clientAuth, emailProtection\n"
    "[leaf]\n"
    "basicConstraints = CA:false\n"
    "keyUsage = digitalSignature, keyEncipherment\n"
    "extendedKeyUsage = serverAuth, clientAuth, emailProtection\n";

void Make(TestPki& pki) {
  const auto at = [&](const std::string& name) { return pki.dir + "/" + name; };
  pki.password = "norel-test-pass";
  const std::string pass = "pass:" + pki.password;
  WriteText(at("extensions.cnf"), kExtensions);

  pki.caKey = at("ca.key");
  pki.caCert = at("ca.pem");
  NewKey(pki.caKey, false);
  NewCert(pki, pki.caCert, pki.caKey, "/CN=Norel Test CA", "", "", "ca");

  const struct {
    std::string* cert;
    std::string* key;
    const char* name;
    const char* subject;
    const char* section;
    bool selfSigned;
    const char* days;
  } issued[] = {
      {&pki.serverCert, &pki.serverKey, "server", "/CN=localhost", "server", false, "3650"},
      {&pki.clientCert, &pki.clientKey, "client", "/CN=Norel Test Client/emailAddress=client@example.com", "client",
       false, "3650"},
      {&pki.selfSignedCert, &pki.selfSignedKey, "selfsigned", "/CN=localhost", "server", true, "3650"},
      {&pki.expiredCert, &pki.expiredKey, "expired", "/CN=localhost", "server", false, "-1"},
      {&pki.rsaCert, &pki.rsaPkcs8Key, "rsa", "/CN=Norel Test RSA/emailAddress=rsa@example.com", "leaf", false,
       "3650"},
  };
  for (const auto& c : issued) {
    *c.key = at(std::string(c.name) + ".key");
    *c.cert = at(std::string(c.name) + ".pem");
    NewKey(*c.key, false);
    NewCert(pki, *c.cert, *c.key, c.subject, c.selfSigned ? "" : pki.caCert, c.selfSigned ? "" : pki.caKey,
            c.section, c.days);
  }

  pki.rsaPkcs1Key = at("rsa_pkcs1.key");
  pki.rsaEncryptedKey = at("rsa_encrypted.key");
  pki.rsaPublicKey = at("rsa_public.pem");
  pki.rsaPublicPkcs1 = at("rsa_public_pkcs1.pem");
  Step({"rsa", "-in", pki.rsaPkcs8Key, "-traditional", "-out", pki.rsaPkcs1Key});
  Step({"pkcs8", "-topk8", "-in", pki.rsaPkcs8Key, "-v2", "aes-256-cbc", "-passout", pass, "-out",
        pki.rsaEncryptedKey});
  Step({"pkey", "-in", pki.rsaPkcs8Key, "-pubout", "-out", pki.rsaPublicKey});
  Step({"rsa", "-in", pki.rsaPkcs8Key, "-RSAPublicKey_out", "-out", pki.rsaPublicPkcs1});

  pki.ecKey = at("ec.key");
  pki.ecPublicKey = at("ec_public.pem");
  pki.ecCert = at("ec.pem");
  NewKey(pki.ecKey, true);
  Step({"pkey", "-in", pki.ecKey, "-pubout", "-out", pki.ecPublicKey});
  NewCert(pki, pki.ecCert, pki.ecKey, "/CN=Norel Test EC/emailAddress=ec@example.com", pki.caCert, pki.caKey,
          "leaf");

  pki.dsaKey = at("dsa.key");
  pki.dsaPublicKey = at("dsa_public.pem");
  Step({"genpkey", "-genparam", "-algorithm", "DSA", "-pkeyopt", "dsa_paramgen_bits:2048", "-out", at("dsa.params")});
  Step({"genpkey", "-paramfile", at("dsa.params"), "-out", pki.dsaKey});
  Step({"pkey", "-in", pki.dsaKey, "-pubout", "-out", pki.dsaPublicKey});

  pki.dhParams = at("dh.pem");
  Step({"genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt", "group:ffdhe2048", "-out", pki.dhParams});

  std::string bundle;
  for (int depth = 0; depth < 7; ++depth) {
    const std::string name = "chain" + std::to_string(depth);
    const std::string key = at(name + ".key");
    const std::string cert = at(name + ".pem");
    NewKey(key, true);
    const bool root = depth == 0;
    const bool leaf = depth == 6;
    NewCert(pki, cert, key, "/CN=Norel Test Chain " + std::to_string(depth), root ? "" : pki.chain.back(),
            root ? "" : at("chain" + std::to_string(depth - 1) + ".key"), leaf ? "server" : "ca");
    pki.chain.push_back(cert);
    if (leaf) pki.chainLeafKey = key;
  }
  for (int depth = 6; depth >= 1; --depth) {
    std::ifstream in(pki.chain[static_cast<size_t>(depth)], std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    bundle += all.str();
  }
  pki.chainBundle = at("chain_bundle.pem");
  WriteText(pki.chainBundle, bundle);

  pki.pkcs12WithCa = at("client_ca.p12");
  pki.pkcs12NoCa = at("client.p12");
  Step({"pkcs12", "-export", "-in", pki.clientCert, "-inkey", pki.clientKey, "-certfile", pki.caCert, "-passout", pass,
        "-out", pki.pkcs12WithCa});
  Step({"pkcs12", "-export", "-in", pki.clientCert, "-inkey", pki.clientKey, "-passout", pass, "-out",
        pki.pkcs12NoCa});
}

}  // namespace

OpensslResult Openssl(const std::vector<std::string>& args) {
  static const std::string program = OpensslProgram();
  ChildProcess child(program, args);
  child.CloseStdin();
  OpensslResult result;
  result.out = child.ReadStdoutToEnd(std::chrono::seconds(60));
  const auto status = child.WaitExit(std::chrono::seconds(60));
  result.status = status ? *status : -1;
  result.err = child.Stderr();
  return result;
}

const TestPki& TestPki::Get() {
  // The folder outlives every test and goes at exit.
  static const TempDir folder;
  static const TestPki pki = [] {
    TestPki made;
    made.dir = folder.path();
    Make(made);
    return made;
  }();
  return pki;
}

}  // namespace testsupport
