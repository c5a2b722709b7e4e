/* The C-linkage functions of libparlune.so, for programs written in C.
 *
 * Texts go in as a pointer and a length in bytes (no NUL needed), in the
 * calling thread's encoding (the id given to libInit, 2 for UTF-8). Texts
 * come out through a `const char**` and an `int*`: the library hands out a
 * NUL-terminated copy that the caller gives back with deletePtr. Engines are
 * numbered per thread; deleteObj releases one. Nothing here aborts: a
 * failure gives false, -1 or 0, and getErrMsg tells why.
 *
 * The typed settings accessors (configGetBool, configSetInt, ...) and
 * getNewID are exported under C++ names only and are not declared here;
 * from C, read and change settings as JSON (configFromJSON, configToJSON).
 */
#ifndef PARLUNE_H
#define PARLUNE_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* buffers and engines */
void deletePtr(const char* buffer);
void deleteObj(int id);

/* start-up, errors, log, encoding, version */
void baseInit(void);
void baseFinalize(void);
void libInit(const char* path, int length, int encoding);
void libInitC(const char* path, int length, int encoding);
void libFinalize(void);
void logInit(const char* name, int length);
void clearLogBuf(void);
void printText(const char* text, int length, int encoding);
int getErrPos(void);
void clearErr(void);
void setEncoding(int encoding);
void getErrExp(const char** out, int* outLength);
void getErrMsg(const char** out, int* outLength);
void getLogBuf(const char** out, int* outLength);
void getVersion(const char** out, int* outLength);

/* settings and templates */
bool configSetLocale(const char* name, int length);
bool configFromJSON(const char* json, int length);
bool configStore(const char* path, int length);
bool configRestore(const char* path, int length);
bool configToJSON(const char** out, int* outLength);
bool configToJSONVal(const char** out, int* outLength, const char* keys, int length);
bool templateStore(const char* path, int length);
bool templateRestore(const char* path, int length);
bool templateSet(const char* name, int nameLength, const char* body, int bodyLength);
bool templateClear(const char* name, int length);
void templateReset(void);
bool templatesFromJSON(const char* json, int length);
bool templatesToJSON(const char** out, int* outLength);
bool templatesToJSONVal(const char** out, int* outLength, const char* names, int length);
bool templateGet(const char* name, int length, const char** out, int* outLength);

/* engines and operations */
int newCodeObj(const char* script, int length);
int newNearestObj(const char* pattern, int length, double threshold);
int newBlockObj(const char* pattern, int length, double threshold);
bool match(int id, const char* text, int length);
bool matchFile(int id, const char* path, int length, int fileEncoding);
bool replace(int id, const char* text, int textLength, const char* replacement, int replacementLength);
bool replaceFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
                 const char* replacement, int replacementLength, int fileEncoding);
bool split(int id, const char* text, int length);
bool splitFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
               int fileEncoding);
bool searchFiles(int id, const char* folder, int folderLength, const char* extension, int extensionLength,
                 bool recursive);

/* results */
int getResultSize(int id);
bool getResultSpecs(int id, int index, int* encoding, int* kind, int* positionType);
bool getResultPos(int id, int index, int* begin, int* end);
bool getResultRating(int id, int index, double* rating);
bool getResultHRF(int id, const char** out, int* outLength);
bool getResultCSV(int id, const char** out, int* outLength);
bool getResultJSON(int id, const char** out, int* outLength);
bool getResultTag(int id, int index, const char** out, int* outLength);
bool getResultFileName(int id, int index, const char** out, int* outLength);
bool getResultStr(int id, int index, const char** out, int* outLength);

#ifdef __cplusplus
}
#endif

#endif
