#include "platform/fits_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace orv {
namespace {

struct Loaded {
    FitsCalls calls;
    std::string error;  // empty when every call was found
};

Loaded load() {
    Loaded l;
    // The shared library of the CFITSIO the program was built against.
    const std::string name = "libcfitsio.so." + std::to_string(CFITSIO_SONAME);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        l.error = "cannot load CFITSIO (" + name + "): " + (why ? why : "not found");
        return l;
    }
    // Kept loaded until the process ends.
    auto find = [&](auto& call, const char* symbol) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, symbol));
        if (!call && l.error.empty()) l.error = name + " has no " + symbol;
    };
    find(l.calls.openDiskFile, "ffdkopn");
    find(l.calls.closeFile, "ffclos");
    find(l.calls.getErrStatus, "ffgerr");
    find(l.calls.moveAbsHdu, "ffmahd");
    find(l.calls.getNumRows, "ffgnrw");
    find(l.calls.getColNum, "ffgcno");
    find(l.calls.readCol, "ffgcv");
    return l;
}

}  // namespace

const FitsCalls* LoadFitsLibrary(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.calls;
}

}  // namespace orv
