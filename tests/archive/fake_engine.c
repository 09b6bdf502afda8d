/*
 * Small engines for the archive component's tests, one per build flavour:
 *   FAKE_NO_EXEC          exports only GetUnzDllVersion
 *   FAKE_NO_VERSION       exports only UnzDllExec
 *   FAKE_VERSION=n        reports version n
 *   FAKE_SCRIPTED         asks the callback one question of each kind and
 *                         writes what it was handed and answered to
 *                         "fake-engine.txt" in the base folder
 *   FAKE_FOREIGN_EXEC     reads the request in another program's layout,
 *                         whose first field is a function it calls: ours
 *                         holds a size there, so the call crashes
 *   FAKE_NO_INTERFACE     has no handshake, as another program's library
 *   FAKE_MAGIC=n, FAKE_REQUEST_SIZE=n   answer the handshake so
 * Each exports under the plain names, as the real engine does.
 */
#include <stdio.h>
#include <string.h>

#include "engine/unzdll.h"

#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif

#ifndef FAKE_VERSION
#define FAKE_VERSION UNZ_ENGINE_VERSION
#endif

#ifndef FAKE_MAGIC
#define FAKE_MAGIC UNZ_INTERFACE_MAGIC
#endif
#ifndef FAKE_REQUEST_SIZE
#define FAKE_REQUEST_SIZE sizeof(UnzRequest)
#endif

#ifndef FAKE_NO_VERSION
EXPORT int32_t UNZ_API GetUnzDllVersion(void) { return FAKE_VERSION; }
#endif

#ifndef FAKE_NO_INTERFACE
EXPORT int32_t UNZ_API UnzDllInterface(UnzInterface* answer) {
  if (!answer || answer->size < sizeof *answer) return 0;
  answer->magic = FAKE_MAGIC;
  answer->request_size = FAKE_REQUEST_SIZE;
  answer->request_version = UNZ_REQUEST_VERSION;
  answer->callback_info_size = sizeof(UnzCallbackInfo);
  return 1;
}
#endif

#ifdef FAKE_FOREIGN_EXEC
typedef struct ForeignRequest {
  void (*log)(const char* line);
} ForeignRequest;
#endif

#ifndef FAKE_NO_EXEC

#ifdef FAKE_SCRIPTED
static int32_t Ask(const UnzRequest* r, int32_t event, int32_t code, const char* entry, const char* text,
                   UnzCallbackInfo* info, char* password, uint32_t capacity) {
  memset(info, 0, sizeof *info);
  info->size = sizeof *info;
  info->event = event;
  info->code = code;
  info->entry_name = entry;
  info->target_path = entry;
  info->text = text;
  info->attempt = 1;
  info->password = password;
  info->password_capacity = capacity;
  return r->callback(info, r->context);
}
#endif

EXPORT int32_t UNZ_API UnzDllExec(const UnzRequest* r) {
#ifdef FAKE_SCRIPTED
  char path[4096];
  char password[8] = "";
  UnzCallbackInfo info;
  FILE* out;
  uint32_t i;
  int stopped_at = 0;
  int32_t event, answer_password = -9, answer_overwrite = -9, answer_crc = -9;

  if (!r || r->size != sizeof *r || r->version != UNZ_REQUEST_VERSION) return -1;
  snprintf(path, sizeof path, "%s/fake-engine.txt", r->base_dir);
  out = fopen(path, "wb");
  if (!out) return -1;
  fprintf(out, "options=%u\n", r->options);
  for (i = 0; i < r->fspec_count; ++i) fprintf(out, "fspec=%s\n", r->fspecs[i]);
  fprintf(out, "password_given=%s\n", r->password ? r->password : "(none)");

  /* One of each, in this order; a stop request ends the run at once. */
  for (event = 1; event <= 7 && !stopped_at; ++event) {
    const int32_t code = event == UNZ_EV_MESSAGE ? UNZ_ERR_DAMAGED : event == UNZ_EV_SKIPPED ? UNZ_SKIP_DAMAGED : 0;
    const char* text = event == UNZ_EV_MESSAGE   ? "orvex_t.bmp: damaged data"
                       : event == UNZ_EV_SKIPPED ? "Skipped \"dir/secret.bmp\": damaged data"
                                                 : "comment";
    if (Ask(r, event, code, "dir/secret.bmp", text, &info, password, sizeof password) == UNZ_STOP) stopped_at = event;
    if (event == UNZ_EV_PASSWORD) answer_password = info.answer;
    if (event == UNZ_EV_OVERWRITE) answer_overwrite = info.answer;
    if (event == UNZ_EV_CRC_ERROR) answer_crc = info.answer;
  }
  if (stopped_at == 0) {
    fprintf(out, "password=%d:%s\n", answer_password, password);
    fprintf(out, "overwrite=%d\n", answer_overwrite);
    fprintf(out, "crc=%d\n", answer_crc);
  }
  fprintf(out, "stopped_at=%d\n", stopped_at);
  fclose(out);
  return 7;
#elif defined(FAKE_FOREIGN_EXEC)
  ((const ForeignRequest*)(const void*)r)->log("extracting");
  return 1;
#else
  (void)r;
  return 1;
#endif
}
#endif
