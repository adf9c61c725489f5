// Small helpers the cryptography units share: the TLS library's error text,
// byte strings to the engine's strings and back, and the pass-phrase rule of
// every PEM reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lib_base/stringz.h"

// The text of the oldest error in the TLS library's queue of this thread,
// the queue then cleared. Empty when the queue holds none.
std::string SSLErrorText();

// A string holding exactly these bytes (NULs included); empty for 0 bytes.
tString BytesToString(const void* bytes, size_t length);

typedef struct bio_st BIO;
typedef struct evp_pkey_st EVP_PKEY;

// The DER bytes of the reader's next PEM block labelled exactly `label`
// (blocks of other labels are skipped); false when there is none.
bool ReadPemDer(BIO* bio, const char* label, std::vector<unsigned char>& der);
// The next "PUBLIC KEY" (SubjectPublicKeyInfo) block, of any key type.
EVP_PKEY* ReadPublicKeyInfo(BIO* bio);
// The next "RSA PUBLIC KEY" (PKCS#1) block.
EVP_PKEY* ReadRsaPublicKey(BIO* bio);
// The key when it is an RSA key; any other is freed (null).
EVP_PKEY* OnlyRsa(EVP_PKEY* key);

// The PEM pass-phrase callback that never prompts: it offers the text given
// as its user argument (at most `size` bytes) and 0 when there is none, so
// that an encrypted key read without a pass phrase fails instead of asking
// on the console.
int NoPromptPassword(char* buffer, int size, int rwflag, void* text);
