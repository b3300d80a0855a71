#include "core/DataFolders.h"

#include "platform/files.h"

#include <system_error>

// VORLO_INSTALL_DATA_RELATIVE is the data folder seen from the program's folder
// (e.g. "../share/vorlo"); the install rules (cmake/Install.cmake) set it.
#ifndef VORLO_INSTALL_DATA_RELATIVE
#error "VORLO_INSTALL_DATA_RELATIVE is not defined"
#endif

namespace DataFolders {
namespace {

namespace fs = std::filesystem;

struct Resolved {
    fs::path content, songs;
    bool installed = false;
};

// An install is recognised by its content folder holding the constants record; a build
// tree never has that folder beside its program.
Resolved resolve() {
    const fs::path program = engine::files::programFile();
    if (!program.empty()) {
        std::error_code ec;
        fs::path data = fs::weakly_canonical(program.parent_path() / VORLO_INSTALL_DATA_RELATIVE, ec);
        if (!ec && fs::is_regular_file(data / "content" / "KrConstants.json", ec))
            return {data / "content", data / "songs", true};
    }
    return {fs::path(VORLO_CONTENT_DIR), fs::path(VORLO_GENERATED_DIR) / "songs", false};
}

const Resolved& resolved() {
    static const Resolved r = resolve();
    return r;
}

}  // namespace

fs::path content() { return resolved().content; }
fs::path songs() { return resolved().songs; }
bool installed() { return resolved().installed; }

}  // namespace DataFolders
