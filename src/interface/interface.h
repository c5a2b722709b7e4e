// The functions the shared library offers other programs. Texts come in as a
// pointer and a byte length in the calling thread's caller encoding; texts go
// out as NUL-terminated blocks of the buffer table, which the caller hands
// back with deletePtr. Engines are addressed by ids of the calling thread.
// Nothing throws out of these functions: failures set the thread's error
// state and give false, -1, 0 or no output.
//
// Built with PARLUNE_C_LINKAGE defined (the shared library), most functions
// get plain C names; the typed settings accessors and getNewID keep their
// C++ names everywhere. Without the macro (the program and its object
// module) every function has its C++ name.
#pragma once

#include <map>
#include <memory>

#include "interface/LxManagedObj.h"

#ifdef PARLUNE_C_LINKAGE
#define PARLUNE_C extern "C"
#else
#define PARLUNE_C
#endif

// The calling thread's engines by id, and the id its next engine gets.
extern thread_local std::map<int, std::unique_ptr<Parlune::LxManagedObj>>& objects;
extern thread_local int& curId;

// ----- buffers and engine ids -----
PARLUNE_C void deletePtr(const char* buffer);
// Moves curId past the ids in use.
void getNewID();
PARLUNE_C void deleteObj(int id);

// ----- start-up, errors, log, encoding, version -----
PARLUNE_C void baseInit();
PARLUNE_C void baseFinalize();
PARLUNE_C void libInit(const char* path, int length, int encoding);
PARLUNE_C void libInitC(const char* path, int length, int encoding);
PARLUNE_C void libFinalize();
PARLUNE_C void logInit(const char* name, int length);
PARLUNE_C void clearLogBuf();
PARLUNE_C void printText(const char* text, int length, int encoding);
PARLUNE_C int getErrPos();
PARLUNE_C void clearErr();
PARLUNE_C void setEncoding(int encoding);
PARLUNE_C void getErrExp(const char** out, int* outLength);
PARLUNE_C void getErrMsg(const char** out, int* outLength);
PARLUNE_C void getLogBuf(const char** out, int* outLength);
PARLUNE_C void getVersion(const char** out, int* outLength);

// ----- settings and templates -----
PARLUNE_C bool configSetLocale(const char* name, int length);
bool configGetBool(const char* key, int length, bool* value);
bool configSetBool(const char* key, int length, bool value);
bool configGetChar(const char* key, int length, char32_t* value);
bool configSetChar(const char* key, int length, char32_t value);
bool configGetInt(const char* key, int length, int* value);
bool configSetInt(const char* key, int length, int value);
bool configSetStr(const char* key, int keyLength, const char* value, int valueLength);
bool configAddPart(const char* key, int keyLength, const char* value, int valueLength);
bool configClear(const char* key, int length);
PARLUNE_C bool configFromJSON(const char* json, int length);
PARLUNE_C bool configStore(const char* path, int length);
PARLUNE_C bool configRestore(const char* path, int length);
PARLUNE_C bool configToJSON(const char** out, int* outLength);
PARLUNE_C bool configToJSONVal(const char** out, int* outLength, const char* keys, int length);
bool configGetPart(const char* key, int keyLength, int index, const char** out, int* outLength);
bool configGetStr(const char* key, int keyLength, const char** out, int* outLength);
PARLUNE_C bool templateStore(const char* path, int length);
PARLUNE_C bool templateRestore(const char* path, int length);
PARLUNE_C bool templateSet(const char* name, int nameLength, const char* body, int bodyLength);
PARLUNE_C bool templateClear(const char* name, int length);
PARLUNE_C void templateReset();
PARLUNE_C bool templatesFromJSON(const char* json, int length);
PARLUNE_C bool templatesToJSON(const char** out, int* outLength);
PARLUNE_C bool templatesToJSONVal(const char** out, int* outLength, const char* names, int length);
PARLUNE_C bool templateGet(const char* name, int length, const char** out, int* outLength);

// ----- engines and operations -----
PARLUNE_C int newCodeObj(const char* script, int length);
PARLUNE_C int newNearestObj(const char* pattern, int length, double threshold);
PARLUNE_C int newBlockObj(const char* pattern, int length, double threshold);
PARLUNE_C bool match(int id, const char* text, int length);
PARLUNE_C bool matchFile(int id, const char* path, int length, int fileEncoding);
PARLUNE_C bool replace(int id, const char* text, int textLength, const char* replacement, int replacementLength);
PARLUNE_C bool replaceFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
                           const char* replacement, int replacementLength, int fileEncoding);
PARLUNE_C bool split(int id, const char* text, int length);
PARLUNE_C bool splitFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
                         int fileEncoding);
PARLUNE_C bool searchFiles(int id, const char* folder, int folderLength, const char* extension, int extensionLength,
                           bool recursive);

// ----- results -----
PARLUNE_C int getResultSize(int id);
PARLUNE_C bool getResultSpecs(int id, int index, int* encoding, int* kind, int* positionType);
PARLUNE_C bool getResultPos(int id, int index, int* begin, int* end);
PARLUNE_C bool getResultRating(int id, int index, double* rating);
PARLUNE_C bool getResultHRF(int id, const char** out, int* outLength);
PARLUNE_C bool getResultCSV(int id, const char** out, int* outLength);
PARLUNE_C bool getResultJSON(int id, const char** out, int* outLength);
PARLUNE_C bool getResultTag(int id, int index, const char** out, int* outLength);
PARLUNE_C bool getResultFileName(int id, int index, const char** out, int* outLength);
PARLUNE_C bool getResultStr(int id, int index, const char** out, int* outLength);
