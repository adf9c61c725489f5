// Patch files: an RPO file holding one object, "patchinfo", the patch
// stream that carries compiled objects from one repository to the others of
// its kind (the writer is tAppMap::GenPatchFile). Little-endian; text =
// bytes + NUL; date = IEEE double day number; binary = int32 length + bytes.
//
//   header         PATCH_HEADERS (baseName, created, origin, kind, status,
//                  signature, rpoDate, reserved)
//   int32 D        then D texts: names the receiver deletes (byte order)
//   int32 N        then N program records (byte order of their names):
//     int32 0      reserved
//     text, int32, text, int32   the source-information entry
//     text         name
//     date         date
//     int32 x6     buildType, binaryType, auxValue, tick, plainSize,
//                  packedSize (0: the bytes are plain)
//     binary       packedSize zlib bytes, or plainSize plain bytes
//
// The update list "pelm.upd" of a repository: int32 count, the names (byte
// order).
//
// Patch kinds: 1 ".upd", 2 ".pak", 3 ".gtm" (3 skips the master date check).
#pragma once

class tInstrVar;
class tPublicEnv;

namespace Halvor::RPO {

// The stored name of the patch stream and of the update list.
inline constexpr const char* kPatchInfoName = "patchinfo";
inline constexpr const char* kUpdateListName = "pelm.upd";

// Describes the patch file `path` in the array `result`: the kind label,
// the creation date, the origin, the signature, then one row per record
// (name, plain size, date, time of "patchinfo", binary and build labels,
// functions with their calls, methods with their calls). The compiled
// programs are read in private environments of `env`'s name, never run. On
// false `errorText` holds the reason (also traced); what was appended stays.
// Patch bytes come from other installations: every size and count is checked
// against the bytes present before it is used.
bool GetPatchInfo(tPublicEnv* env, const char* path, tInstrVar* result, tInstrVar* errorText);

}  // namespace Halvor::RPO
