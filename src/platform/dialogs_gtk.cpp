#include "platform/dialogs_gtk.h"

#include "platform/log.h"

#include <cstdlib>
#include <string>

#if VORLO_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace engine {

// Letters become two-character sets and other characters stay single, so "mp3" gives
// "*.[mM][pP]3". Case is bit 0x20 in ASCII: 'O' is 0x4F and 'o' is 0x6F.
std::string caseInsensitivePattern(const std::string& extension) {
    std::string p = "*.";
    for (char c : extension) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            // Glob metacharacters in an extension are taken literally.
            if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') p += '\\';
            p += c;
            continue;
        }
        char lo = char(c | 0x20), up = char(c & ~0x20);
        p += '[';
        p += lo;
        p += up;
        p += ']';
    }
    return p;
}

#if VORLO_HAVE_GTK
namespace {

class GtkFileDialog : public FileDialogBackend {
public:
    // The result is kept, so later changes to the environment have no effect. The members are
    // mutable because this method is const.
    bool available() const override {
        if (!tried_) {
            tried_ = true;
            const char* x = std::getenv("DISPLAY");
            const char* w = std::getenv("WAYLAND_DISPLAY");
            // A process told to draw nowhere (the headless host, the tests) shows no window.
            const char* sdl = std::getenv("SDL_VIDEODRIVER");
            bool invisible = sdl && (std::string(sdl) == "dummy" || std::string(sdl) == "offscreen");
            if (!invisible && ((x && *x) || (w && *w))) {
                // The last argument, 0, keeps a value that is already set.
                setenv("GSETTINGS_BACKEND", "memory", 0);  // no dconf warnings, nothing stored
                // Unlike gtk_init, this returns false when no display can be opened instead of
                // ending the process.
                ready_ = gtk_init_check(nullptr, nullptr);
            }
        }
        return ready_;
    }

    void show(const FileDialogRequest& r, FileDialogCallback done) override {
        bool save = r.kind == FileDialogRequest::Kind::Save;
        GtkFileChooserNative* native = gtk_file_chooser_native_new(
            r.title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
            save ? "_Save" : "_Open", "_Cancel");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
        if (!r.extensions.empty()) {
            GtkFileFilter* filter = gtk_file_filter_new();
            std::string name = r.filterName;
            for (auto& e : r.extensions) {
                gtk_file_filter_add_pattern(filter, caseInsensitivePattern(e).c_str());
                // Without a given name the filter is labelled by its patterns: "ogg" and "wav"
                // give "*.ogg, *.wav".
                if (r.filterName.empty()) name += (name.empty() ? "*." : ", *.") + e;
            }
            gtk_file_filter_set_name(filter, name.c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes ownership
        }
        if (!r.startFolder.empty()) gtk_file_chooser_set_current_folder(chooser, r.startFolder.c_str());
        if (save) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            std::string name = r.defaultName;
            // A suggested name without a dot gets the first extension: "song" becomes "song.ogg",
            // while "my.song" is left alone.
            if (!name.empty() && !r.extensions.empty() && name.find('.') == std::string::npos)
                name += "." + r.extensions.front();
            if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
        }
        open_ = true;
        // Runs a nested GTK main loop until the player answers, so the calling thread goes no
        // further meanwhile.
        gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
        FileDialogResult result;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (char* path = gtk_file_chooser_get_filename(chooser)) {
                result = std::string(path);
                // The path was allocated by GLib and has been copied into `result`, so it is
                // released here.
                g_free(path);
            }
        }
        // `chooser` is the same object as `native`, so neither may be used after this.
        g_object_unref(native);
        // Let GTK take the dialog off the screen before the game draws again.
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // Cleared before `done`, so that the callback can open another dialog.
        open_ = false;
        done(result);
    }

    bool isOpen() const override { return open_; }

private:
    mutable bool tried_ = false;
    mutable bool ready_ = false;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<FileDialogBackend> makeGtkFileDialog() { return std::make_unique<GtkFileDialog>(); }

#else

namespace {
class NoGtk : public FileDialogBackend {
public:
    bool available() const override { return false; }
    // Still answers, which keeps the rule that every request gets its callback.
    void show(const FileDialogRequest&, FileDialogCallback done) override { done(std::nullopt); }
};
}  // namespace

std::unique_ptr<FileDialogBackend> makeGtkFileDialog() { return std::make_unique<NoGtk>(); }

#endif

}  // namespace engine
