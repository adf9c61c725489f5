/* The c-tree ISAM engine as the engine interface reaches it: the descriptions it
 * hands over (file, index, segment, field list, creation block, batch request),
 * the values it passes and tests, and one function type per entry point. The
 * engine is a shared library opened at run time and reached only through
 * pointers looked up by name; nothing here is linked.
 *
 * Plain C, so that the engine library and the program agree on one layout.
 * Integers are the machine's (little-endian, LP64). Mode bits, codes and
 * layouts not named by the program are this engine's own choice. */
#ifndef NOREL_DB_CTREE_CTREEAPI_H
#define NOREL_DB_CTREE_CTREEAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Descriptions ------------------------------------------------------ */

/* Key segment: `slength` bytes at `soffset` of the record, compared as
 * `segmode` says (CTSEG_...). */
typedef struct iseg {
  int16_t soffset;
  int16_t slength;
  int16_t segmode;
} iseg;

/* Index description. An index whose `aidxnam` is null or empty lives in the
 * same index file as the index before it (the first one: in the data file's
 * name with the index extension). */
typedef struct iidx {
  int16_t ikeylen;  /* key length; with duplicates it includes the record position */
  int16_t ikeytyp;  /* key type: 0 */
  int16_t ikeydup;  /* 1: duplicates allowed, ordered by key then record position */
  int16_t inulkey;  /* null-key flag: stored, not applied (every record is in the index) */
  int16_t iempchr;  /* empty character */
  int16_t inumseg;  /* number of segments */
  iseg* seg;        /* its segments */
  char* ridxnam;    /* index (order) name */
  char* aidxnam;    /* index file name */
  int16_t* altseq;  /* alternate collating sequence: not used */
  uint8_t* pvbyte;  /* pad bytes: not used */
} iidx;

/* File description: a data file and its indexes. Names are handed over
 * without extension for the data file; the creation call's extension (or
 * CT_DEFAULT_DATEXT) is added when the last part of the name has none. */
typedef struct ifil {
  char* pfilnam;     /* data file name */
  int16_t dfilno;    /* data file number; -1: the engine chooses */
  int32_t dreclen;   /* fixed record length (the fixed part of a variable record) */
  int32_t dxtdsiz;   /* data extension size */
  int32_t dfilmod;   /* data file mode (CTMODE_...) */
  int16_t dnumidx;   /* number of indexes */
  int32_t ixtdsiz;   /* index extension size */
  int32_t ifilmod;   /* index file mode */
  iidx* ix;          /* index descriptions */
  char* rfstfld;     /* first r-tree field: not used */
  char* rlstfld;     /* last r-tree field: not used */
  int16_t tfilno;    /* in: the file number to use, negative: the engine chooses;
                        out: the number the data file (or new index) got */
} ifil;

/* Extended creation block: one for the data file, one per index file. The
 * engine reads only the first block of an array. */
typedef struct xCREblk {
  uint32_t x8mode;   /* extended mode: CTX8_HUGE for 8-byte record positions */
  uint8_t reserved[124];
} xCREblk;

/* One entry of the field list (DODA). Written with a null `fadr`: the engine
 * lays the fields out itself (numeric fields aligned to their size, except at
 * offset 0; character and logical fields unaligned; memo fields take no place
 * in the fixed part). Read back, `fadr` holds the field's offset. */
typedef struct DATOBJ {
  char* fsymb;       /* field name */
  char* fadr;        /* field offset (read back) */
  uint16_t ftype;    /* CTFLD_... */
  uint16_t flen;     /* length: character fields their size, others 0 or their size */
  uint16_t fdec;
  uint16_t fres;
  char* fpad;
  char* fnull;
  char* fres2;
} DATOBJ;

/* Batch request of BATSET, 1,056 bytes. Zero-filled by the caller with the
 * significant key length (0: every key of the index qualifies); the engine
 * fills in the two counts after each batch call. */
typedef struct ctBATREQ {
  int64_t ntotal;     /* out: records that qualify in all */
  int32_t nreturned;  /* out: records in this batch */
  int32_t siglen;     /* in: significant length of `target`, 0..1024 */
  uint8_t target[1024];
  uint8_t reserved[16];
} ctBATREQ;

/* A batch buffer holds the returned records one after the other: for a
 * fixed-length file a 4-byte record position and the record (record length
 * bytes); for a variable-length file a 4-byte position, a 4-byte length l and
 * l bytes. */

/* Resource record: a 4-byte type, a 4-byte number (CTRES_NEWNUMBER on ADDRES
 * asks for the next number), the zero-terminated name, then the data. */

/* ---- Values passed and tested ------------------------------------------ */

#define CT_DEFAULT_DATEXT ".dat"
#define CT_DEFAULT_IDXEXT ".idx"

/* File mode bits. Neither CTMODE_SHARED nor CTMODE_READONLY: exclusive. */
#define CTMODE_EXCLUSIVE 0
#define CTMODE_SHARED 1
#define CTMODE_PERMANENT 2
#define CTMODE_VLENGTH 4       /* variable-length records */
#define CTMODE_READONLY 8      /* shared, no writes */
#define CTMODE_PREIMG 16       /* transaction modes: recorded, every write is undoable */
#define CTMODE_TRNLOG 48
#define CTMODE_WRITETHRU 64
#define CTMODE_SUPERFILE 512   /* a host file that keeps members "host!member" */

/* Segment modes. */
#define CTSEG_BYTES 0          /* byte by byte */
#define CTSEG_UINT 1           /* unsigned integer of the segment's length */
#define CTSEG_SERIAL 3         /* unsigned integer the engine numbers on add */
#define CTSEG_BYFIELD 8        /* as the field list's type at that offset (numbers as numbers) */
#define CTSEG_FLOAT 9          /* 4- or 8-byte floating point */

/* Field list types (DATOBJ.ftype). */
#define CTFLD_BOOL 8
#define CTFLD_INT1 16
#define CTFLD_UINT1 24
#define CTFLD_INT2 33
#define CTFLD_UINT2 41
#define CTFLD_INT4 51
#define CTFLD_UINT4 59
#define CTFLD_FLOAT4 91
#define CTFLD_FLOAT8 103
#define CTFLD_FSTRING 144
#define CTFLD_MEMO 170

#define CTX8_HUGE 64           /* xCREblk.x8mode: 8-byte record positions */

#define CTHDR_SERIAL 1         /* PUTHDR: the serial number that SERIALNUM reads */
#define CTHDR_ALIGN 17
#define CTHDR_TRANMODE 20

#define CTRES_BYNAME 16        /* GETRES: the resource named by its pointer */
#define CTRES_FIRSTHEADER 72   /* GETRES: type, number and length (3 x 4 bytes) of the first resource */
#define CTRES_NEWNUMBER 0xFFFFFFFFu

#define CTDODA_SCHEMA 4        /* GETDODA mode */

#define CTBAT_END 1            /* BATSET modes */
#define CTBAT_DELETE 4
#define CTBAT_NEXT 34
#define CTBAT_START 35

#define CTLOCK_FREE 0          /* LOKREC modes */
#define CTLOCK_WRITE 2
#define CTLOCK_FREEALL 18      /* every lock the session holds on the file */
#define CTLOCK_FREEREAD 512
#define CTLOCK_READ 516

#define CTLKISAM_QUERY 128     /* LKISAM: answers minus the current state */

#define CTTRAN_COMMIT 41       /* TRANEND mode */

/* State block of an instance (GETCTREE): the thread's last codes. */
#define CTSTATE_SIZE 1024
#define CTSTATE_USERERR 288    /* int16: user error code */
#define CTSTATE_SYSIOERR 290   /* int16: system I/O code */
#define CTSTATE_ISAMERR 292    /* int16: ISAM error code */

#define CTSNAP_TASK 26         /* ctSNAPSHOT action */
#define CTSNAP_SIZE 888
#define CTSNAP_TASKID 472      /* int32 task id in the snapshot */

#define CTSYSCFG_SIZE 2048
#define CTSYSCFG_SERIAL 1464   /* uint32 serial number of the engine */

#define CTUSER_NOCALLBACKS (-2) /* CTUSER without a callback library */

/* Codes. Calls answer 0 for success; the thread's codes (CTSTATE_...) say why
 * a call failed. CTIO_CONFLICT is the system I/O code of an open refused
 * because another open holds the file. */
#define CTERR_KEYDUP 2         /* key value already exists in a unique index */
#define CTERR_NOMEMORY 10
#define CTERR_OPEN 12          /* could not open: not found, or held by a conflicting open */
#define CTERR_NOTOURS 13       /* not a data file of this engine */
#define CTERR_CORRUPT 14       /* damaged data file */
#define CTERR_IDXCREATE 16     /* could not create index file */
#define CTERR_DATCREATE 17     /* could not create data file */
#define CTERR_IDXEXISTS 18     /* index file exists already */
#define CTERR_DATEXISTS 19     /* data file exists already */
#define CTERR_KEYLEN 20        /* key description not usable */
#define CTERR_RECLEN 21        /* record length not usable */
#define CTERR_FILENO 22        /* file number out of range */
#define CTERR_NOTACTIVE 26     /* file number not active */
#define CTERR_READ 36
#define CTERR_WRITE 37
#define CTERR_NOTLOCKED 41     /* no lock to free */
#define CTERR_LOCKED 42        /* record locked by another session */
#define CTERR_VERSION 43       /* data file of another format version */
#define CTERR_INUSE 46         /* file number already in use */
#define CTERR_NOSESSION 47     /* no INTISAMX session */
#define CTERR_FILEMODE 48      /* operation not allowed by the file's type or mode */
#define CTERR_DELETE 55        /* could not delete file */
#define CTERR_NOTEXCL 56       /* the file must be open exclusively */
#define CTERR_TRANOPEN 70      /* transaction already open */
#define CTERR_NOTRAN 71        /* no transaction open */
#define CTERR_NOCURRENT 100    /* no current record */
#define CTERR_NOTFOUND 101     /* search not satisfied, or no more records */
#define CTERR_BADPARAM 116     /* bad mode or argument */
#define CTERR_INITED 125       /* thread support set up already */
#define CTERR_VARLEN 149       /* variable record length not usable */
#define CTERR_BUFSIZE 153      /* buffer too small */
#define CTERR_NORESOURCE 401   /* no such resource */
#define CTERR_NOBATCH 426      /* no batch active */
#define CTERR_BATCHBUF 428     /* a record does not fit in the batch buffer */
#define CTERR_FILTER 447       /* filter or condition text not understood */
#define CTERR_INSTEXISTS 517   /* instance name registered already */
#define CTERR_NOINSTANCE 518   /* no instance of that name */
#define CTERR_TRANFILE 588     /* close or delete of a file with pending transaction */
#define CTERR_FILTERED 739     /* the current record does not pass the filter */
#define CTIO_CONFLICT (-8)

/* ---- Entry points ------------------------------------------------------ */

typedef void (*ctExitFunc)(int, int);

/* One row per entry point the program calls: result type, name, parameters.
 * CTREE_ENTRY_TYPES(X) gives the function types ct_<name>_t below; a library
 * that defines the entry points declares them with CTREE_DIRECT_PROTOTYPES so
 * that its definitions are checked against these rows. */
#define CTREE_ENTRY_TYPES(X)                                                                                  \
  /* Threads and sessions */                                                                                  \
  X(int16_t, ctThrdInit, (int32_t mode, int32_t flags, void* reserved))                                       \
  X(int16_t, ctThrdAttach, (void))                                                                            \
  X(int16_t, ctThrdDetach, (void))                                                                            \
  X(int16_t, ctThrdTerm, (void))                                                                              \
  X(int16_t, INTISAMX, (int16_t bufs, int16_t fils, int16_t sect, int16_t dbufs, int16_t userprof,            \
                        const char* userid, const char* userword, const char* servname))                      \
  X(int16_t, CLISAM, (void))                                                                                  \
  X(int32_t, SETOPS, (int32_t ops, int32_t value))                                                            \
  X(int16_t, LKISAM, (int16_t mode))                                                                          \
  X(int16_t, SECURITY, (int16_t filno, void* buffer, int32_t size, int16_t mode))                            \
  X(int16_t, SETNODE, (const char* nodename))                                                                 \
  X(int16_t, SYSCFG, (void* buffer))                                                                          \
  X(int16_t, ctSETEXITFNC, (ctExitFunc func))                                                                 \
  /* Instances: WCHCTREE answers the thread's current instance, GETCTREE its state block */                   \
  X(int16_t, REGCTREE, (const char* name))                                                                    \
  X(int16_t, SWTCTREE, (const char* name))                                                                    \
  X(int16_t, UNRCTREE, (const char* name))                                                                    \
  X(const char*, WCHCTREE, (void))                                                                            \
  X(void*, GETCTREE, (const char* name))                                                                      \
  /* Codes and callbacks */                                                                                   \
  X(int16_t, ctGetUserErrorCode, (void))                                                                      \
  X(int16_t, ctGetIsamErrorCode, (void))                                                                      \
  X(int16_t, ctGetSystemErrorCode, (void))                                                                    \
  X(int32_t, CTUSER, (const char* command, char* buffer, int32_t size))                                       \
  X(int16_t, ctSNAPSHOT, (int16_t action, const char* userid, void* buffer, int32_t size))                    \
  /* Files. OPNRFILX, AVLFILNUM and GETXCREBLK answer minus the code on failure. */                           \
  X(int16_t, CREIFILX, (ifil* description, const char* dataext, const char* indxext, int32_t permmask,        \
                        const char* groupid, const char* fileword))                                           \
  X(int16_t, CREIFILX8, (ifil* description, const char* dataext, const char* indxext, int32_t permmask,       \
                         const char* groupid, const char* fileword, xCREblk* blocks))                         \
  X(int16_t, CREDATX8, (int16_t filno, const char* name, int32_t reclen, int32_t xtdsiz, int32_t filmod,       \
                        int32_t permmask, const char* groupid, const char* fileword, xCREblk* block))         \
  X(int16_t, OPNFILX, (int16_t filno, const char* name, int32_t filmod, const char* fileword))                \
  X(int16_t, OPNRFILX, (int16_t filno, const char* name, int32_t filmod, const char* fileword))               \
  X(int16_t, OPNIFILX, (ifil* description, const char* dataext, const char* indxext, const char* fileword))   \
  X(int16_t, CLSFIL, (int16_t filno, int16_t mode))                                                           \
  X(int16_t, CLIFIL, (ifil* description))                                                                     \
  X(int16_t, CLRFIL, (int16_t datno))                                                                         \
  X(int16_t, DELFIL, (int16_t filno))                                                                         \
  X(int16_t, ctCLSNAM, (const char* name, const char* fileword))                                              \
  X(int32_t, GETIFIL, (int16_t datno, int32_t size, void* buffer))                                            \
  X(int16_t, PUTIFILX, (ifil* description, const char* dataext, const char* indxext, const char* fileword))   \
  X(int16_t, PUTHDR, (int16_t filno, int64_t value, int16_t mode))                                            \
  X(int16_t, CMPIFILX, (ifil* description, const char* dataext, const char* indxext, const char* fileword))   \
  X(int16_t, RBLIFILX8, (ifil* description, const char* dataext, const char* indxext, int32_t permmask,       \
                         const char* groupid, const char* fileword, xCREblk* blocks))                         \
  X(int16_t, RBLIIDX, (ifil* description))                                                                    \
  X(int16_t, AVLFILNUM, (int16_t count))                                                                      \
  X(int16_t, CTFLUSH, (int16_t filno))                                                                        \
  X(int16_t, GETXCREBLK, (int16_t filno, xCREblk* block))                                                     \
  X(int64_t, SERIALNUM, (int16_t datno))                                                                      \
  /* Resources and field list */                                                                              \
  X(int16_t, ADDRES, (int16_t datno, const void* record, int32_t length))                                     \
  X(int32_t, GETRES, (int16_t datno, const void* resptr, void* buffer, int32_t size, int16_t mode))           \
  X(int16_t, DELRES, (int16_t datno, const void* record))                                                     \
  X(int16_t, PUTDODA, (int16_t datno, const DATOBJ* doda, int16_t count))                                     \
  X(int32_t, GETDODA, (int16_t datno, int32_t size, void* buffer, int16_t mode))                              \
  /* Records: writes and re-reads address the data file's current record; a variable-length read answers  \
     the full length in *plen and copies what fits in the *plen bytes given. */                               \
  X(int16_t, ADDREC, (int16_t datno, const void* record))                                                     \
  X(int16_t, ADDVREC, (int16_t datno, const void* record, int32_t length))                                    \
  X(int16_t, RWTREC, (int16_t datno, const void* record))                                                     \
  X(int16_t, RWTVREC, (int16_t datno, const void* record, int32_t length))                                    \
  X(int16_t, DELREC, (int16_t datno))                                                                         \
  X(int16_t, DELVREC, (int16_t datno))                                                                        \
  X(int16_t, RRDREC, (int16_t datno, void* buffer))                                                           \
  X(int16_t, REDVREC, (int16_t datno, void* buffer, int32_t size))                                            \
  X(int32_t, GETVLEN, (int16_t datno))                                                                        \
  X(int64_t, GETCURP, (int16_t datno))                                                                        \
  X(int16_t, LOKREC, (int16_t datno, int16_t mode, int64_t position))                                         \
  X(int16_t, BATSET, (int16_t keyno, ctBATREQ* request, void* buffer, int32_t size, int16_t mode))            \
  /* Moves and searches: on a key number in that index's order, on a data file number in record-position   \
     order. A target is the key's segments in record form; nothing after them is read, so a search means     \
     every record of the key (the first of them; the last for LTEREC). */                                     \
  X(int16_t, FRSREC, (int16_t keyno, void* buffer))                                                           \
  X(int16_t, FRSVREC, (int16_t keyno, void* buffer, int32_t* plen))                                           \
  X(int16_t, LSTREC, (int16_t keyno, void* buffer))                                                           \
  X(int16_t, LSTVREC, (int16_t keyno, void* buffer, int32_t* plen))                                           \
  X(int16_t, NXTREC, (int16_t keyno, void* buffer))                                                           \
  X(int16_t, NXTVREC, (int16_t keyno, void* buffer, int32_t* plen))                                           \
  X(int16_t, PRVREC, (int16_t keyno, void* buffer))                                                           \
  X(int16_t, PRVVREC, (int16_t keyno, void* buffer, int32_t* plen))                                           \
  X(int16_t, EQLREC, (int16_t keyno, const void* target, void* buffer))                                       \
  X(int16_t, EQLVREC, (int16_t keyno, const void* target, void* buffer, int32_t* plen))                       \
  X(int16_t, GTEREC, (int16_t keyno, const void* target, void* buffer))                                       \
  X(int16_t, GTEVREC, (int16_t keyno, const void* target, void* buffer, int32_t* plen))                       \
  X(int16_t, LTEREC, (int16_t keyno, const void* target, void* buffer))                                       \
  X(int16_t, LTEVREC, (int16_t keyno, const void* target, void* buffer, int32_t* plen))                       \
  X(int64_t, EQLKEY, (int16_t keyno, const void* target))                                                     \
  X(int64_t, IDXENT, (int16_t keyno))                                                                         \
  X(int16_t, SETFLTR, (int16_t datno, const char* expression))                                                \
  X(int32_t, GETCIDX, (int16_t keyno, int32_t size, char* buffer))                                            \
  X(int16_t, UPDCIDX, (int16_t keyno, const char* condition))                                                 \
  X(int16_t, TMPIIDXX8, (ifil* description, int32_t permmask, const char* groupid, const char* fileword,      \
                         xCREblk* blocks))                                                                    \
  X(int16_t, PRMIIDX8, (ifil* description, xCREblk* blocks))                                                  \
  /* Transactions: TRANBEG answers the transaction number, 0 on failure */                                    \
  X(int32_t, TRANBEG, (int16_t mode))                                                                         \
  X(int16_t, TRANEND, (int16_t mode))                                                                         \
  X(int16_t, TRANABT, (void))

#define CTREE_ENTRY_TYPEDEF(ret, name, params) typedef ret(*ct_##name##_t) params;
CTREE_ENTRY_TYPES(CTREE_ENTRY_TYPEDEF)
#undef CTREE_ENTRY_TYPEDEF

#ifdef CTREE_DIRECT_PROTOTYPES
#define CTREE_ENTRY_PROTOTYPE(ret, name, params) ret name params;
CTREE_ENTRY_TYPES(CTREE_ENTRY_PROTOTYPE)
#undef CTREE_ENTRY_PROTOTYPE
#endif

/* The entry points in the order the loader looks them up. R: the program
 * calls it untested, the load fails without it; O: every caller tests it
 * first; U: looked up but called by nothing. */
#define CTEP_R 0
#define CTEP_O 1
#define CTEP_U 2
#define CTREE_ENTRY_POINTS(X)                                                                                \
  X(CREIFILX, CTEP_R) X(PUTDODA, CTEP_R) X(ADDRES, CTEP_R) X(CLRFIL, CTEP_R) X(INTISAMX, CTEP_R)             \
  X(SETOPS, CTEP_R) X(OPNFILX, CTEP_R) X(DELFIL, CTEP_U) X(GETIFIL, CTEP_R) X(CLSFIL, CTEP_R)                \
  X(PUTHDR, CTEP_R) X(CMPIFILX, CTEP_R) X(OPNRFILX, CTEP_R) X(RBLIFILX, CTEP_U) X(RBLIFILX8, CTEP_R)         \
  X(GETCIDX, CTEP_R) X(IDXENT, CTEP_R) X(ADDVREC, CTEP_R) X(ADDREC, CTEP_R) X(RWTVREC, CTEP_R)               \
  X(RWTREC, CTEP_R) X(DELREC, CTEP_R) X(DELVREC, CTEP_R) X(FRSREC, CTEP_R) X(FRSVREC, CTEP_R)                \
  X(LSTREC, CTEP_R) X(LSTVREC, CTEP_R) X(EQLVREC, CTEP_R) X(GTEVREC, CTEP_R) X(LTEVREC, CTEP_R)              \
  X(EQLREC, CTEP_R) X(GTEREC, CTEP_R) X(GTEKEY, CTEP_U) X(LTEREC, CTEP_R) X(NXTREC, CTEP_R)                  \
  X(NXTKEY, CTEP_U) X(FRSKEY, CTEP_U) X(PRVKEY, CTEP_U) X(NXTVREC, CTEP_R) X(PRVREC, CTEP_R)                 \
  X(PRVVREC, CTEP_R) X(PUTIFILX, CTEP_R) X(CREDATX, CTEP_U) X(CREDATX8, CTEP_R) X(RRDREC, CTEP_R)            \
  X(REDREC, CTEP_U) X(REDIREC, CTEP_U) X(REDIVREC, CTEP_U) X(RDVREC, CTEP_U) X(GETVLEN, CTEP_R)              \
  X(GTVLEN, CTEP_U) X(REDVREC, CTEP_R) X(PRMIIDX, CTEP_U) X(UPDCIDX, CTEP_R) X(RBLIIDX, CTEP_R)              \
  X(GETRES, CTEP_R) X(GETDODA, CTEP_R) X(DELRES, CTEP_R) X(LOKREC, CTEP_R) X(GETCURP, CTEP_R)                \
  X(CLISAM, CTEP_R) X(TMPIIDXX8, CTEP_R) X(CTFLUSH, CTEP_R) X(AVLFILNUM, CTEP_R) X(DATENT, CTEP_U)           \
  X(TRANBEG, CTEP_R) X(TRANEND, CTEP_R) X(TRANABT, CTEP_R) X(PUTFIL, CTEP_U) X(OPNIFILX, CTEP_R)             \
  X(CLIFIL, CTEP_R) X(SETFLTR, CTEP_R) X(TSTFILNUM, CTEP_U) X(ctThrdAttach, CTEP_R) X(ctThrdCreate, CTEP_U)  \
  X(ctThrdDetach, CTEP_O) X(ctThrdExit, CTEP_U) X(ctThrdInit, CTEP_R) X(ctThrdTerm, CTEP_O)                  \
  X(GETCTREE, CTEP_R) X(WCHCTREE, CTEP_R) X(SWTCTREE, CTEP_R) X(REGCTREE, CTEP_R) X(UNRCTREE, CTEP_R)        \
  X(NXTCTREE, CTEP_U) X(LKISAM, CTEP_R) X(CTUSER, CTEP_R) X(QBSetCBFunction, CTEP_U) X(ctThrdData, CTEP_U)   \
  X(ctThrdDataSet, CTEP_U) X(ctCLSNAM, CTEP_R) X(SETNODE, CTEP_R) X(SECURITY, CTEP_R)                        \
  X(ctSysQueueRead, CTEP_U) X(ctSysQueueWrite, CTEP_U) X(ctSysQueueOpen, CTEP_U) X(GETNAM, CTEP_U)           \
  X(GETFIL, CTEP_U) X(ctNotify, CTEP_U) X(GETXCREBLK, CTEP_R) X(EQLKEY, CTEP_R) X(LSTKEY, CTEP_U)            \
  X(GETCURK, CTEP_U) X(SETCURI, CTEP_U) X(SERIALNUM, CTEP_R) X(SYSCFG, CTEP_R)                               \
  X(ctGetUserErrorCode, CTEP_O) X(ctGetIsamErrorCode, CTEP_O) X(ctGetIsamFileNbr, CTEP_U)                    \
  X(ctGetSystemErrorCode, CTEP_O) X(ctSETEXITFNC, CTEP_R) X(CREIFILX8, CTEP_R) X(PRMIIDX8, CTEP_R)           \
  X(BATSET, CTEP_R) X(ctSNAPSHOT, CTEP_O)

#ifdef __cplusplus
}
#endif

#endif /* NOREL_DB_CTREE_CTREEAPI_H */
