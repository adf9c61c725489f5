// The zlib format over zlib itself: what stored objects and indexes use.
#pragma once

// Inflates srcLen bytes into dest, whose capacity *destLen holds; *destLen
// becomes the inflated length. zlib's result code (0 on success).
int qb_uncompress(char* dest, unsigned int* destLen, const char* src, unsigned int srcLen);
// Deflates at `level` (-1: zlib's default) into dest of capacity *destLen;
// *destLen becomes the compressed length. zlib's result code.
int qb_compress2(char* dest, unsigned int* destLen, const char* src, unsigned int srcLen, int level);
