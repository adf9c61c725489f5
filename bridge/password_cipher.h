// The ciphered form of a password kept in the editor's settings
// ("passwordCipher"), and the host identifier its key is bound to.
//
// Cipher block, before Base64 (standard alphabet, "=" padded, no line breaks):
//   offset  size  content
//        0    32  salt, random
//       32    16  initialisation vector, random
//       48     2  password length in bytes, unsigned, high byte first
//       50     n  AES-256-CBC of the password, PKCS#7 padded (n = len rounded
//                 up to the next multiple of 16; an exact multiple gains 16)
// Key: PBKDF2-HMAC-SHA-1 of the pass phrase (host identifier followed by the
// cipher pass-phrase text) with the salt, 1000 iterations; 272 bytes are
// derived and the first 32 are the key.
#pragma once

#include <cstddef>
#include <string>

namespace quorin {

// Passwords of this many bytes or more are refused (std::length_error).
inline constexpr size_t kMaxPasswordBytes = 1024;

// Returns the Base64 text of a new block (fresh salt and vector every call),
// or the empty text after "Could not derive password" on standard output when
// the key cannot be derived. Cipher failures raise "Error on Cipher.".
std::string cipherPassword(const std::string& password, const std::string& passPhrase);

// The cipher pass-phrase text: the environment variable
// NOREL_BRIDGE_CIPHER_PASSPHRASE when set and not empty, else the built-in
// default. Ciphering and deciphering must use the same value.
std::string cipherPassPhrase();

// "XXXX-XXXX" from the first eight letters and digits the platform's machine
// identifier command prints, upper-cased; empty when there are fewer.
std::string hostIdentifier();
std::string hostIdentifierFromOutput(const std::string& output);

// Runs the command through the shell and returns its standard output; raises
// std::runtime_error "popen() failed!" when it cannot be started.
std::string runShellCommand(const std::string& command);

// Raises std::domain_error "Error on Cipher.".
[[noreturn]] void throwCipherError();

}  // namespace quorin
