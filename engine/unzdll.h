/*
 * The extraction engine's C interface, shared by the engine (UNZDLL.DLL, or
 * libunzdll.so natively) and the archive component that loads it at run time.
 *
 * Stable across compilers: plain C types, explicit sizes, one calling
 * convention (WINAPI on Windows). Nothing but return values and callbacks
 * crosses this boundary; the engine never throws and never shows a window.
 *
 * Every text is UTF-8 except the password, which is the bytes the user typed
 * (traditional PKWARE encryption keys on raw bytes, in the ANSI code page).
 */
#ifndef ORX_ENGINE_UNZDLL_H
#define ORX_ENGINE_UNZDLL_H

#include <stdint.h>

#ifdef _WIN32
#define UNZ_API __stdcall
#else
#define UNZ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What GetUnzDllVersion returns: major * 100 + minor. The component refuses
 * an engine whose major version it does not know. */
#define UNZ_ENGINE_VERSION 100
#define UNZ_ENGINE_MAJOR(v) ((v) / 100)

/* The layout version of UnzRequest; UnzRequest.version must hold it. */
#define UNZ_REQUEST_VERSION 1

/* UnzRequest.options: a set, one bit per member. */
#define UNZ_OPT_DIR_NAMES 0x01u /* recreate the folders stored with the files */
#define UNZ_OPT_OVERWRITE 0x02u /* replace existing files without a question */
#define UNZ_OPT_FRESHEN 0x04u   /* only replace files that exist and are older */
#define UNZ_OPT_UPDATE 0x08u    /* replace older files and add missing ones */
#define UNZ_OPT_TEST 0x10u      /* check every entry, write nothing */

/* Files: a new file takes its name only once its size and CRC hold (on
 * Windows 10 it is made under its name to be deleted on its close, which is
 * withdrawn then; on Linux it is made nameless and linked), so a damaged
 * entry or a kill leaves nothing under it. Elsewhere (Wine, older Windows),
 * and for a file that replaces one, the data goes to a file named
 * UNZ_TEMP_PREFIX, eight lower-case hexadecimal digits and UNZ_TEMP_SUFFIX in
 * the target's folder, flushed to the disk when it replaces a file, and
 * renamed over the target only when its size and CRC hold. A request holds each of its temporary files
 * open and locked while it works; a file of that exact pattern that nothing
 * holds is the leftover of a run that was killed, and the engine deletes
 * those in each folder it writes into before writing there. */
#define UNZ_TEMP_PREFIX "~unz"
#define UNZ_TEMP_SUFFIX ".tmp"

/* One event per callback call.
 * Per request: UNZ_EV_MESSAGE for a directory that cannot be read, for data
 * in front of or behind the archive (UNZ_ERR_EXTRA_DATA), then
 * UNZ_EV_COMMENT when the archive has one.
 * Per selected entry: a skip is one UNZ_EV_SKIPPED (whose text names the
 * entry and the reason); damage and write failures also send UNZ_EV_MESSAGE
 * first, a CRC mismatch UNZ_EV_CRC_ERROR first. An entry whose data is
 * read sends UNZ_EV_PROGRESS with bytes_done 0 first, now and then on its
 * way, and with bytes_done == bytes_total once it is in place. */
enum UnzEvent {
  UNZ_EV_PROGRESS = 1,  /* entry_name, entry_index/entry_count, bytes_done/bytes_total of the entry */
  UNZ_EV_MESSAGE = 2,   /* code (UNZ_ERR_*), text: a report of the engine */
  UNZ_EV_PASSWORD = 3,  /* entry_name, attempt (1, 2, ...): answer in password/answer */
  UNZ_EV_CRC_ERROR = 4, /* entry_name, crc_expected, crc_found: the damaged data is discarded */
  UNZ_EV_OVERWRITE = 5, /* entry_name, target_path: answer UNZ_ANSWER_YES replaces the file */
  UNZ_EV_SKIPPED = 6,   /* entry_name, code (UNZ_SKIP_*), text: the entry was not written; the text
                           is Skipped "ENTRY": REASON, or Kept ... for UNZ_SKIP_EXISTS */
  UNZ_EV_COMMENT = 7    /* text: the archive's comment */
};

/* UnzCallbackInfo.answer, set by the callee. */
#define UNZ_ANSWER_DEFAULT 0   /* the safe default: no password, keep the existing file */
#define UNZ_ANSWER_YES 1       /* overwrite; or "password given" for UNZ_EV_PASSWORD */
#define UNZ_ANSWER_NO 2        /* keep the file; or "no password" for UNZ_EV_PASSWORD */
#define UNZ_ANSWER_NO_TO_ALL 3 /* no password, and ask no more for this request */

/* Callback return value. */
#define UNZ_CONTINUE 0
#define UNZ_STOP 1 /* the caller asks the engine to stop after this entry */

/* UnzCallbackInfo.code for UNZ_EV_MESSAGE. */
enum UnzError {
  UNZ_ERR_NONE = 0,
  UNZ_ERR_OPEN = 1,       /* the archive cannot be opened */
  UNZ_ERR_FORMAT = 2,     /* not a ZIP archive, or its directory is damaged */
  UNZ_ERR_WRITE = 3,      /* a file could not be created or written (disk full, access denied) */
  UNZ_ERR_MEMORY = 4,     /* out of memory */
  UNZ_ERR_REQUEST = 5,    /* the request itself is malformed */
  UNZ_ERR_BASE_DIR = 6,   /* the base folder does not exist */
  UNZ_ERR_EXTRA_DATA = 7, /* data in front of or behind the archive (informative) */
  UNZ_ERR_DAMAGED = 8,    /* an entry's data is damaged (bad CRC, size or stream) */
  UNZ_ERR_INTERNAL = 9    /* a fault of the engine's own ended the request early */
};

/* UnzCallbackInfo.code for UNZ_EV_SKIPPED. */
enum UnzSkipReason {
  UNZ_SKIP_EXISTS = 1,      /* the target exists and was kept */
  UNZ_SKIP_UNSAFE_NAME = 2, /* the entry's name is not a safe file name */
  UNZ_SKIP_METHOD = 3,      /* compression method or encryption not supported */
  UNZ_SKIP_PASSWORD = 4,    /* no or wrong password */
  UNZ_SKIP_DAMAGED = 5,     /* CRC, size or stream error */
  UNZ_SKIP_WRITE = 6        /* the file could not be written */
};

typedef struct UnzCallbackInfo {
  uint32_t size;           /* sizeof(UnzCallbackInfo) */
  int32_t event;           /* UnzEvent */
  int32_t code;            /* UnzError or UnzSkipReason, else 0 */
  const char* entry_name;  /* the entry's name as stored, UTF-8; NULL when none */
  const char* target_path; /* the file that would be written, UTF-8; NULL when none */
  const char* text;        /* message or comment, UTF-8; NULL when none */
  uint32_t entry_index;    /* 0-based among the selected entries */
  uint32_t entry_count;    /* number of selected entries */
  uint64_t bytes_done;     /* of the current entry */
  uint64_t bytes_total;
  uint32_t crc_expected;
  uint32_t crc_found;
  uint32_t attempt; /* password request: 1 for the first ask of an entry */
  /* Answers. */
  int32_t answer;             /* UNZ_ANSWER_* */
  char* password;             /* password request: buffer the callee fills, zero-terminated */
  uint32_t password_capacity; /* bytes in password, the zero included */
} UnzCallbackInfo;

typedef int32_t(UNZ_API* UnzCallback)(UnzCallbackInfo* info, void* context);

typedef struct UnzRequest {
  uint32_t size;             /* sizeof(UnzRequest) */
  uint32_t version;          /* UNZ_REQUEST_VERSION */
  const char* archive_path;  /* UTF-8 */
  const char* const* fspecs; /* wildcard patterns (* and ?), matched without regard to case */
  uint32_t fspec_count;      /* 0 selects every file entry */
  uint32_t options;          /* UNZ_OPT_* */
  void* owner_window;        /* HWND of the caller's window, or NULL; informative */
  UnzCallback callback;      /* may be NULL: every question gets its default answer */
  void* context;             /* handed back to the callback */
  const char* base_dir;      /* UTF-8, must exist */
  const char* password;      /* bytes given in advance, or NULL */
} UnzRequest;

/* Performs one extraction request. Returns the number of files written
 * (tested, with UNZ_OPT_TEST), or -1 when the request is refused as a whole
 * (wrong size or version, no archive path); problems on the way are reported
 * through the callback. A fault that ends the request early is reported as
 * UNZ_ERR_INTERNAL before UnzDllExec returns 0.
 *
 * Two requests may run at once, each on its own thread: a request keeps
 * all its state to itself, and the names of temporary files never meet.
 * Into the same folder, the file renamed last over a name wins. A request's
 * callback is called only on the thread that made the request, one call at
 * a time, and never after UnzDllExec has returned. */
int32_t UNZ_API UnzDllExec(const UnzRequest* request);

/* The engine's version, UNZ_ENGINE_VERSION. */
int32_t UNZ_API GetUnzDllVersion(void);

/* The handshake: a library of another program may be named UNZDLL.DLL and
 * export the two entry points above, so the caller asks this third one,
 * before any request, to prove the library is ours and shares our layouts. */
#define UNZ_INTERFACE_MAGIC 0x5A58524Fu /* "ORXZ" in memory order */

typedef struct UnzInterface {
  uint32_t size;               /* sizeof(UnzInterface), set by the caller */
  uint32_t magic;              /* UNZ_INTERFACE_MAGIC */
  uint32_t request_size;       /* sizeof(UnzRequest) */
  uint32_t request_version;    /* UNZ_REQUEST_VERSION */
  uint32_t callback_info_size; /* sizeof(UnzCallbackInfo) */
} UnzInterface;

/* Fills answer and returns 1; returns 0, touching nothing, when answer is
 * NULL or its size is too small. */
int32_t UNZ_API UnzDllInterface(UnzInterface* answer);

typedef int32_t(UNZ_API* UnzDllExecFn)(const UnzRequest*);
typedef int32_t(UNZ_API* GetUnzDllVersionFn)(void);
typedef int32_t(UNZ_API* UnzDllInterfaceFn)(UnzInterface*);

#ifdef __cplusplus
}
#endif

#endif
