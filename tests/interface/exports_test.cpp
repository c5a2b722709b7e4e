// What outside programs find in libparlune.so: the plain names of the
// functions with C linkage, and the typed names of the settings accessors
// and getNewID.
#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

#include "interface/client.h"

namespace {

// The loaded library, found through one of its functions.
class Library {
public:
    // dladdr turns the address of getVersion into the path of the file that holds it. Both steps
    // may fail, and then handle_ stays null, so a test must check loaded() before it trusts an
    // answer from find().
    Library() {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&getVersion), &info) != 0 && info.dli_fname != nullptr) {
            path_ = info.dli_fname;
            // RTLD_NOLOAD only yields a handle to a library that is already in the process. A
            // fresh load from another path could bring a second copy, whose addresses would differ
            // from the linked ones.
            handle_ = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        }
    }
    // Even with RTLD_NOLOAD a successful dlopen adds a reference, which this gives back.
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // Null stands for a missing handle as well as for a missing symbol.
    void* find(const std::string& name) const { return handle_ ? dlsym(handle_, name.c_str()) : nullptr; }
    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

// Takes the text and the address from one token, so the two cannot drift apart: ENTRY(match)
// becomes {"match", address of match}.
#define ENTRY(name) \
    { #name, reinterpret_cast < void*>(&name) }

}  // namespace

TEST(InterfaceExports, FunctionsWithCLinkageHavePlainNames) {
    Library library;
    ASSERT_TRUE(library.loaded());
    // If the functions were linked into the test program itself, dladdr would name that program
    // and this check would fail.
    EXPECT_NE(library.path().find("libparlune"), std::string::npos) << library.path();
    const std::vector<std::pair<std::string, void*>> plain{
        ENTRY(deletePtr),         ENTRY(deleteObj),       ENTRY(baseInit),           ENTRY(baseFinalize),
        ENTRY(libInit),           ENTRY(libInitC),        ENTRY(libFinalize),        ENTRY(logInit),
        ENTRY(clearLogBuf),       ENTRY(printText),       ENTRY(getErrPos),          ENTRY(clearErr),
        ENTRY(setEncoding),       ENTRY(getErrExp),       ENTRY(getErrMsg),          ENTRY(getLogBuf),
        ENTRY(getVersion),        ENTRY(configSetLocale), ENTRY(configFromJSON),     ENTRY(configStore),
        ENTRY(configRestore),     ENTRY(configToJSON),    ENTRY(configToJSONVal),    ENTRY(templateStore),
        ENTRY(templateRestore),   ENTRY(templateSet),     ENTRY(templateClear),      ENTRY(templateReset),
        ENTRY(templatesFromJSON), ENTRY(templatesToJSON), ENTRY(templatesToJSONVal), ENTRY(templateGet),
        ENTRY(newCodeObj),        ENTRY(newNearestObj),   ENTRY(newBlockObj),        ENTRY(match),
        ENTRY(matchFile),         ENTRY(replace),         ENTRY(replaceFile),        ENTRY(split),
        ENTRY(splitFile),         ENTRY(searchFiles),     ENTRY(getResultSize),      ENTRY(getResultSpecs),
        ENTRY(getResultPos),      ENTRY(getResultRating), ENTRY(getResultHRF),       ENTRY(getResultCSV),
        ENTRY(getResultJSON),     ENTRY(getResultTag),    ENTRY(getResultFileName),  ENTRY(getResultStr),
    };
    // Thirteen rows of four. A function added to the list needs this count raised too.
    EXPECT_EQ(plain.size(), 52u);
    for (const auto& [name, address] : plain) {
        void* found = library.find(name);
        EXPECT_NE(found, nullptr) << name;
        // The address this program was linked against must be the one a lookup by name gives.
        EXPECT_EQ(found, address) << name;
    }
}

// The typed names follow the Itanium C++ ABI, so they encode the parameter types. In
// _Z13configGetBoolPKciPb, 13 is the length of the name, PKc is const char*, i is int and Pb is
// bool*; Di is char32_t, and S0_ repeats the earlier const char*. Changing a parameter type
// therefore renames the symbol and breaks clients already linked to it.
TEST(InterfaceExports, TypedAccessorsKeepTheirTypedNames) {
    Library library;
    ASSERT_TRUE(library.loaded());
    struct Case {
        std::string plainName;
        std::string typedName;
        void* address;
    };
    const std::vector<Case> typed{
        {"configGetBool", "_Z13configGetBoolPKciPb", reinterpret_cast<void*>(&configGetBool)},
        {"configSetBool", "_Z13configSetBoolPKcib", reinterpret_cast<void*>(&configSetBool)},
        {"configGetChar", "_Z13configGetCharPKciPDi", reinterpret_cast<void*>(&configGetChar)},
        {"configSetChar", "_Z13configSetCharPKciDi", reinterpret_cast<void*>(&configSetChar)},
        {"configGetInt", "_Z12configGetIntPKciPi", reinterpret_cast<void*>(&configGetInt)},
        {"configSetInt", "_Z12configSetIntPKcii", reinterpret_cast<void*>(&configSetInt)},
        {"configSetStr", "_Z12configSetStrPKciS0_i", reinterpret_cast<void*>(&configSetStr)},
        {"configAddPart", "_Z13configAddPartPKciS0_i", reinterpret_cast<void*>(&configAddPart)},
        {"configClear", "_Z11configClearPKci", reinterpret_cast<void*>(&configClear)},
        {"configGetPart", "_Z13configGetPartPKciiPS0_Pi", reinterpret_cast<void*>(&configGetPart)},
        {"configGetStr", "_Z12configGetStrPKciPS0_Pi", reinterpret_cast<void*>(&configGetStr)},
        {"getNewID", "_Z8getNewIDv", reinterpret_cast<void*>(&getNewID)},
    };
    for (const Case& c : typed) {
        // A hit here would mean that the function had been given C linkage.
        EXPECT_EQ(library.find(c.plainName), nullptr) << c.plainName;
        EXPECT_NE(library.find(c.typedName), nullptr) << c.typedName;
        EXPECT_EQ(library.find(c.typedName), c.address) << c.typedName;
    }
    // The functions with plain names carry no typed copy beside them.
    for (const std::string name : {"_Z5matchiPKci", "_Z10getVersionPPKcPi", "_Z9deletePtrPKc", "_Z9deleteObji"})
        EXPECT_EQ(library.find(name), nullptr) << name;
}
