// The process-wide use count of the random generator's seeding. Every key
// holder, cipher wrapper and RSA wrapper holds one use while it lives; the
// repository takes one around reading and writing an index. When a use
// begins while the count is 0, the TLS library's generator gets the seed
// text mixed in (claiming no entropy: the generator seeds itself from the
// system) and its cipher and digest tables are loaded.
//
// Threads: the count and the seeding run under one process-wide lock, so
// concurrent first uses seed once and the count stays exact.
#pragma once

// Seeds when the count is 0, then counts one use.
void initSeed();
// Gives one use back; the generator stays seeded.
void cleanSeed();

// Diagnostics: the live uses, and how many times the seeding ran.
int SeedUses();
int SeedRuns();
