/* Test control of the c-tree engine stand-in: entries outside the engine's
 * names, for tests that need the engine to answer what a real server would
 * (a server still starting, a failed transaction, a version text) or that check
 * what the program called. Every copy of the library has its own state. */
#ifndef NOREL_STANDINS_CTREE_CTSI_CONTROL_H
#define NOREL_STANDINS_CTREE_CTSI_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next `times` calls of `entry` do nothing and answer `result` (a null
 * pointer for the entries that answer a pointer); `code` becomes the calling
 * thread's user and ISAM code. 0 on success, -1 for an unknown entry name. */
typedef int (*ctsi_Force_t)(const char* entry, int64_t result, int32_t times, int16_t code);

/* CTUSER(`command`, ...) answers `text` (a positive length) instead of
 * CTUSER_NOCALLBACKS; a null text removes it. */
typedef int (*ctsi_SetUserText_t)(const char* command, const char* text);

/* How often `entry` was called since the last reset; -1 for an unknown name. */
typedef int64_t (*ctsi_Calls_t)(const char* entry);

/* The arguments of the last call of `entry` as text ("6,7,64,6,0,\"ADMIN\",null,..."),
 * zero-terminated in `buffer`; answers the text's full length, -1 for an
 * unknown name. */
typedef int32_t (*ctsi_LastArgs_t)(const char* entry, char* buffer, int32_t size);

/* Forgets forced answers, texts, counts and arguments. Sessions and files stay. */
typedef void (*ctsi_Reset_t)(void);

#ifdef __cplusplus
}
#endif

#endif /* NOREL_STANDINS_CTREE_CTSI_CONTROL_H */
