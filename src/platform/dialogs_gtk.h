// GTK3's native file chooser as a file dialog backend (FileDialogs uses it).
#pragma once

#include "platform/dialogs.h"

namespace engine {

/// The GTK backend; its available() is false when GTK was not built in or no
/// display can be opened.
std::unique_ptr<FileDialogBackend> makeGtkFileDialog();

/// "*.[oO][gG][gG]": a pattern matching the extension in any case.
std::string caseInsensitivePattern(const std::string& extension);

}  // namespace engine
