#include "base/DataFolders.h"

#include "platform/files.h"

#include <system_error>

// VORLO_INSTALL_DATA_RELATIVE is the data folder seen from the program's folder
// (e.g. "../share/vorlo"); VORLO_INSTALLED_ONLY is 1 in package builds, whose program
// must not fall back to the tree it was built in. The install rules
// (cmake/Install.cmake) set both.
#if !defined(VORLO_INSTALL_DATA_RELATIVE) || !defined(VORLO_INSTALLED_ONLY)
#error "VORLO_INSTALL_DATA_RELATIVE and VORLO_INSTALLED_ONLY come from cmake/Install.cmake"
#endif

namespace DataFolders {
namespace {

namespace fs = std::filesystem;

struct Resolved {
    fs::path content, songs;
    bool installed = false;
};

// An install is recognised by its content folder holding the constants record; a build
// tree never has that folder beside its program. A package's program looks nowhere else,
// so what is missing there is reported missing there.
Resolved resolve() {
    const fs::path program = engine::files::programFile();
    fs::path data = program.parent_path() / VORLO_INSTALL_DATA_RELATIVE;
    std::error_code ec;
    if (fs::path tidy = fs::weakly_canonical(data, ec); !ec) data = tidy;
#if VORLO_INSTALLED_ONLY
    return {data / "content", data / "songs", true};
#else
    if (!program.empty() && fs::is_regular_file(data / "content" / "KrConstants.json", ec))
        return {data / "content", data / "songs", true};
    return {fs::path(VORLO_CONTENT_DIR), fs::path(VORLO_GENERATED_DIR) / "songs", false};
#endif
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
