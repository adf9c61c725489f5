// The stored table of the built-in trailer key pair: words 0 to 2 are the
// lengths of the private key, public key and pass phrase texts; then one word
// per character of each text in that order, its low byte XORed with the next
// byte of the 7-byte cycle, which restarts for each text.
#pragma once

extern const unsigned char kRsaCertCycle[7];
extern const unsigned kRsaCertTable[];
extern const unsigned kRsaCertTableWords;
