/*
 * Runs a modal open or save dialog through two hooks: a frame callback that reads input and an
 * overlay that draws. show() picks a starting folder, lists it with navigate() and registers the
 * hooks in attach(). Keys and clicks share actions such as activate() and moveSelection(), and
 * both end in finish(), which removes the hooks before the caller's callback gets a path or
 * nothing. Drawing stores its layout in last_, and input handled later uses that for hit tests,
 * paging and scrolling, so a click is matched with what was last on screen.
 */
#include "platform/render/file_browser.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/shapes.h"
#include "platform/render/utf8.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;
namespace {

// Kept outside the class, so it outlasts a browser and is shared between them. finish() updates it
// and show() tries it as the second choice of starting folder.
std::string g_lastFolder;

// Folds A to Z only and leaves other bytes alone, so multi-byte UTF-8 characters stay intact but
// their case still counts in comparisons.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A HOME that is set but empty counts as missing, which gives the root folder.
fs::path homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return "/";
}

// The error_code overload does not throw for a missing or inaccessible path; the answer is then
// simply false.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Partly transparent, so the picture behind the panel is darkened but still visible.
constexpr Color kBackdrop{0, 0, 0, 0.55f};
constexpr Color kPanel{0.12f, 0.13f, 0.17f, 1};
constexpr Color kPanelEdge{0.35f, 0.37f, 0.45f, 1};
constexpr Color kListBack{0.08f, 0.09f, 0.12f, 1};
constexpr Color kSelected{0.25f, 0.42f, 0.75f, 1};
constexpr Color kText{0.93f, 0.94f, 0.96f, 1};
constexpr Color kDim{0.62f, 0.65f, 0.72f, 1};
constexpr Color kButton{0.22f, 0.24f, 0.30f, 1};
constexpr Color kButtonMain{0.25f, 0.42f, 0.75f, 1};
constexpr Color kFolderIcon{0.95f, 0.75f, 0.30f, 1};
constexpr Color kFileIcon{0.75f, 0.78f, 0.85f, 1};
constexpr Color kWarn{1.f, 0.72f, 0.45f, 1};

}  // namespace

// The frame callback holds its own reference to the shared cell, so clearing the pointer inside
// stops it even if detach() cannot remove it.
FileBrowser::~FileBrowser() {
    *alive_ = nullptr;
    detach();
}

// Input arrives through the engine and drawing goes through the renderer, so the dialog needs
// both.
bool FileBrowser::available() const { return Renderer::current() != nullptr && Engine::current() != nullptr; }

// Detaching first keeps a repeated call from registering twice. If there is no renderer yet,
// shownOn_ stays null and frame() adds the overlay once one appears.
void FileBrowser::attach() {
    detach();
    if ((engine_ = Engine::current())) {
        // Early in the frame, so that the game sees isOpen() before it reads input.
        callbackId_ = engine_->addFrameCallback(FramePhase::Early, [alive = alive_] {
            if (*alive) (*alive)->frame();
        }, 1000);
    }
    if ((shownOn_ = Renderer::current())) shownOn_->addOverlay(this);
}

// Can be called repeatedly: with engine_ null there is no callback to remove. The pointers are
// cleared as well, so that neither is used after its object may have gone.
void FileBrowser::detach() {
    // Only the current engine is known to be alive; a callback left elsewhere is inert.
    if (engine_ && engine_ == Engine::current()) engine_->removeFrameCallback(callbackId_);
    engine_ = nullptr;
    Renderer::removeOverlayEverywhere(this);
    shownOn_ = nullptr;
}

const std::string& FileBrowser::lastFolder() { return g_lastFolder; }
void FileBrowser::setLastFolder(std::string folder) { g_lastFolder = std::move(folder); }

void FileBrowser::show(const FileDialogRequest& request, FileDialogCallback done) {
    // This must come before request_ and done_ are overwritten, because finish() passes the empty
    // result to the old callback.
    if (open_) finish(std::nullopt);  // a new request replaces an open one, which is cancelled
    request_ = request;
    done_ = std::move(done);
    open_ = true;
    message_.clear();
    pendingReplace_.clear();
    name_ = request.kind == FileDialogRequest::Kind::Save ? request.defaultName : "";
    nameFocused_ = request.kind == FileDialogRequest::Kind::Save;
    fs::path start;
    // The first existing folder wins: the requested one, the last one used, the home folder, then
    // the root. Empty paths are skipped, so an unset choice falls through to the next.
    for (const fs::path& p : {fs::path(request.startFolder), fs::path(g_lastFolder), homeFolder(), fs::path("/")})
        if (!p.empty() && isFolder(p)) {
            start = p;
            break;
        }
    // With no previous folder, navigate() has nothing to fall back to on an error and does not try
    // to preselect a child left over from an earlier dialog.
    folder_.clear();
    navigate(start);
    attach();
}

// Compares extensions without their dot and without regard to ASCII case: "Map.PNG" gives "png",
// which matches a requested "PNG" or "png". Requested extensions must therefore be written without
// a dot. An empty list accepts every file.
bool FileBrowser::allowed(const fs::path& file) const {
    if (request_.extensions.empty()) return true;
    std::string ext = file.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    ext = lowerAscii(ext);
    for (const std::string& e : request_.extensions)
        if (lowerAscii(e) == ext) return true;
    return false;
}

// Builds the new listing in a local vector and replaces the shown state only once the folder has
// been opened. The target may be folder_ itself, so it must not be read after folder_ is assigned.
void FileBrowser::navigate(const fs::path& target) {
    std::error_code ec;
    // Resolving links and ".." gives a path whose parent_path() is the real parent, which goUp()
    // and the child selection below depend on. If that fails, the path is used as given.
    fs::path folder = fs::weakly_canonical(target, ec);
    if (ec) folder = target;
    std::vector<Entry> found;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // When a folder is already shown, an error changes only the message; the list, selection and
    // scroll position stay usable.
    if (ec) {
        message_ = labels.unreadable;
        if (folder_.empty()) {  // nothing to stay in: show the empty folder anyway
            folder_ = folder;
            entries_.clear();
            selected_ = -1;
        }
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error part way through ends the listing but keeps the entries found so far.
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || (!showHidden && name[0] == '.')) continue;
        // A separate error code keeps one bad entry from ending the loop. An entry whose type
        // cannot be read counts as a file and must then pass the extension filter.
        std::error_code e2;
        bool dir = it->is_directory(e2);
        // Folders skip the extension filter, otherwise the user could not walk through them to the
        // matching files.
        if (!dir && !allowed(it->path())) continue;
        found.push_back({name, dir});
    }
    // Folders come first, then names without regard to ASCII case. Names that differ only in case
    // fall back to a byte comparison, so "A.txt" comes before "a.txt" and the order does not
    // depend on the directory's own order.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        std::string la = lowerAscii(a.name), lb = lowerAscii(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    // Saved before folder_ changes, because the child selection below needs to know where the user
    // came from.
    fs::path previous = folder_;
    folder_ = folder;
    entries_ = std::move(found);
    message_ = entries_.empty() ? labels.empty : "";
    pendingReplace_.clear();
    selected_ = entries_.empty() ? -1 : 0;
    // Coming up from a child: select it.
    if (!previous.empty() && previous.parent_path() == folder_)
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].folder && entries_[i].name == previous.filename().string()) selected_ = int(i);
    scroll_ = 0;
    // The cached layouts are mostly row names of the old folder, so they are dropped with it.
    textCache_.clear();
    // Must follow the reset of scroll_, since a child selected on the way up may lie below the
    // first page.
    keepSelectionVisible();
}

void FileBrowser::refresh() { navigate(folder_); }

// The parent of the root is the root itself, and a single relative component has an empty parent;
// in both cases the browser stays put.
void FileBrowser::goUp() {
    fs::path parent = folder_.parent_path();
    if (!parent.empty() && parent != folder_) navigate(parent);
}

void FileBrowser::moveSelection(int delta) {
    if (entries_.empty()) return;
    // Clamping lets callers pass oversized steps: with 10 entries, 8 + 12 gives 9, the last row.
    // With nothing selected, any step selects the first row.
    selected_ = std::clamp(selected_ < 0 ? 0 : selected_ + delta, 0, int(entries_.size()) - 1);
    // A pending replacement belongs to the previous choice, so moving on means the user must
    // confirm again.
    pendingReplace_.clear();
    const Entry& e = entries_[size_t(selected_)];
    // In a save dialog the highlighted file fills the name field and replaces what was typed; a
    // folder leaves the name alone.
    if (request_.kind == FileDialogRequest::Kind::Save && !e.folder) name_ = e.name;
    keepSelectionVisible();
}

// Scrolls by the least amount needed, using the row count from the last drawing. With 13 rows and
// scroll_ 0, selecting index 13 sets scroll_ to 1. The final clamp keeps the list from scrolling
// past its end.
void FileBrowser::keepSelectionVisible() {
    int rows = std::max(1, last_.visibleRows);
    if (selected_ < 0) return;
    if (selected_ < scroll_) scroll_ = selected_;
    if (selected_ >= scroll_ + rows) scroll_ = selected_ - rows + 1;
    scroll_ = std::clamp(scroll_, 0, std::max(0, int(entries_.size()) - rows));
}

// What it does depends on focus: with the name field focused a save uses the typed name, otherwise
// the selected row decides. The Save button calls this too, so with a folder selected in the list
// it opens that folder.
void FileBrowser::activate() {
    if (!open_) return;
    const bool saving = request_.kind == FileDialogRequest::Kind::Save;
    if (saving && nameFocused_) {
        chooseName();
        return;
    }
    if (selected_ < 0 || size_t(selected_) >= entries_.size()) {
        if (saving) chooseName();
        return;
    }
    const Entry& e = entries_[size_t(selected_)];
    if (e.folder) {
        // The joined path is a temporary of its own, which matters because navigate() replaces
        // entries_ and leaves e dangling.
        navigate(folder_ / e.name);
        return;
    }
    if (saving) {
        name_ = e.name;
        chooseName();
        return;
    }
    finish((folder_ / e.name).string());
}

void FileBrowser::chooseName() {
    // Works on a trimmed copy, so the field keeps showing exactly what was typed.
    std::string name = name_;
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A plain file name only: the dialog never writes outside the folder shown.
    bool bad = name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
               name.find('\\') != std::string::npos || name.find('\0') != std::string::npos ||
               utf8::decode(name).find(utf8::kReplacement) != std::u32string::npos;
    if (bad) {
        message_ = labels.invalidName;
        return;
    }
    // Checked before an extension is added, so typing the name of a folder opens it instead of
    // saving a file beside it.
    if (isFolder(folder_ / name)) {
        navigate(folder_ / name);
        name_.clear();
        return;
    }
    fs::path file = folder_ / name;
    // The extension is appended, not substituted: with "json" allowed, "level" becomes
    // "level.json" and "level.txt" becomes "level.txt.json".
    if (!request_.extensions.empty() && !allowed(file)) file += "." + request_.extensions.front();
    std::error_code ec;
    // The first attempt on an existing file only records its full path and asks. The second goes
    // through if the path is still the same, so a different name or folder needs its own
    // confirmation.
    if (fs::exists(file, ec) && pendingReplace_ != file.string()) {
        pendingReplace_ = file.string();
        message_ = labels.replace;
        return;
    }
    finish(file.string());
}

void FileBrowser::cancel() {
    if (open_) finish(std::nullopt);
}

// Common end for a choice, a cancel and a replaced request. The last folder is updated and
// reported only when there is a result.
void FileBrowser::finish(FileDialogResult result) {
    open_ = false;
    detach();
    if (result) {
        g_lastFolder = fs::path(*result).parent_path().string();
        if (onFolderUsed) onFolderUsed(g_lastFolder);
    }
    // The callback may open another dialog: hand it over after our state is closed.
    FileDialogCallback done = std::move(done_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
    // happens before the call, because the callback may store a new done_ through show().
    done_ = nullptr;
    if (done) done(result);
}

// --- Input ---------------------------------------------------------------------

void FileBrowser::frame() {
    if (!open_) return;
    // If the renderer has been replaced while the dialog is open, the overlay moves to the new
    // one. The old pointer is only compared, as its object may be gone.
    if (Renderer* r = Renderer::current(); r && r != shownOn_) {
        Renderer::removeOverlayEverywhere(this);
        r->addOverlay(this);
        shownOn_ = r;
    }
    handleKeys();
    // Enter or Escape may have closed the dialog in handleKeys(), and clicks must not act on it
    // then.
    if (open_) handleMouse();
}

void FileBrowser::handleKeys() {
    Input* in = Input::current();
    if (!in) return;
    const bool saving = request_.kind == FileDialogRequest::Kind::Save;
    auto down = [&](SDL_Keycode k) { return in->getKeyDown(k); };
    const bool alt = (in->modifiers() & KMOD_ALT) != 0;

    if (down(SDLK_ESCAPE)) return cancel();
    if (saving && down(SDLK_TAB)) nameFocused_ = !nameFocused_;
    if (down(SDLK_RETURN) || down(SDLK_KP_ENTER)) return activate();
    if (down(SDLK_BACKSPACE) || (alt && down(SDLK_UP))) {
        // Backspace edits only while the name field has focus; with Alt held, or with the list
        // focused, it goes up a folder.
        if (saving && nameFocused_ && !alt) {
            if (!name_.empty()) {
                // Remove the last whole character.
                size_t i = name_.size() - 1;
                while (i > 0 && (static_cast<unsigned char>(name_[i]) & 0xC0) == 0x80) --i;
                name_.erase(i);
                pendingReplace_.clear();
            }
        } else {
            goUp();
        }
    }
    if (saving && nameFocused_ && !in->textInput().empty()) {
        name_ += in->textInput();
        pendingReplace_.clear();
        message_.clear();
    }

    // Held navigation keys repeat after a pause (the input layer reports a key down once).
    const double now = Time::unscaledTime;
    // A press at 10.0 s moves at once, again from 10.4 s, and then at most every 0.05 s and once
    // per frame. A negative since marks a key that is not repeating, so Alt+Up does not start
    // moving the selection as well.
    for (Repeat& r : repeats_) {
        bool fire = false;
        if (in->getKeyDown(r.key) && !(alt && r.key == SDLK_UP)) {
            r.since = now;
            r.next = now + 0.4;
            fire = true;
        } else if (in->getKey(r.key) && r.since >= 0 && now >= r.next) {
            r.next = now + 0.05;
            fire = true;
        } else if (!in->getKey(r.key)) {
            r.since = -1;
        }
        if (!fire) continue;
        if (saving && nameFocused_ && (r.key == SDLK_UP || r.key == SDLK_DOWN)) nameFocused_ = false;
        // One row less than a full page, so one row of the old page stays in view for orientation.
        int page = std::max(1, last_.visibleRows - 1);
        moveSelection(r.key == SDLK_UP ? -1 : r.key == SDLK_DOWN ? 1 : r.key == SDLK_PAGEUP ? -page : page);
    }
    if (!(saving && nameFocused_)) {
        // A step as long as the list reaches the first or last row through the clamp in
        // moveSelection().
        if (down(SDLK_HOME)) moveSelection(-int(entries_.size()));
        if (down(SDLK_END)) moveSelection(int(entries_.size()));
    }
}

void FileBrowser::handleMouse() {
    Input* in = Input::current();
    Renderer* r = Renderer::current();
    if (!in || !r) return;
    // The layout is kept in output pixels, which can differ from window coordinates, so the mouse
    // position is converted first.
    const Vec2 m = r->windowToPixels(in->mousePosition());
    const Layout& L = last_;
    if (float wheel = in->mouseWheel().y; wheel != 0 && L.list.contains(m)) {
        int rows = std::max(1, L.visibleRows);
        // One wheel notch up (1.0) moves the list three rows towards its start. The selection does
        // not move and may scroll out of view.
        scroll_ = std::clamp(scroll_ - int(std::lround(wheel * 3)), 0, std::max(0, int(entries_.size()) - rows));
    }
    for (const Press& p : in->presses()) {
        if (p.mouseButton != SDL_BUTTON_LEFT) continue;
        if (L.cancelButton.contains(m)) return cancel();
        if (L.okButton.contains(m)) {
            activate();
            if (!open_) return;
            continue;
        }
        if (L.upButton.contains(m)) {
            goUp();
            continue;
        }
        if (request_.kind == FileDialogRequest::Kind::Save && L.name.contains(m)) {
            nameFocused_ = true;
            continue;
        }
        if (!L.list.contains(m)) continue;
        // With rows 30 pixels high and the list starting at y = 152, a click at y = 215 is 63
        // pixels down, so row 2; with scroll_ 5 that is entry 7.
        int index = scroll_ + int((m.y - L.list.y) / L.row);
        if (index < 0 || index >= int(entries_.size())) continue;
        bool twice = index == lastClickIndex_ && p.stamp - lastClickTime_ < 0.4;
        lastClickIndex_ = index;
        lastClickTime_ = p.stamp;
        nameFocused_ = false;
        // Given as a difference so that a click takes the same path as the keys, including filling
        // the name field and dropping a pending replacement.
        moveSelection(index - selected_);
        if (twice) {
            // Forgetting the row makes a third quick click count as a first one. It matters after
            // a folder opens, when the same index stands for another entry.
            lastClickIndex_ = -1;
            activate();
            if (!open_) return;
        }
    }
}

// --- Drawing -------------------------------------------------------------------

Rect FileBrowser::rowRect(int index) const {
    int row = index - scroll_;
    // Covers rows above and below the visible part as well as indices past the end of the list.
    if (row < 0 || row >= last_.visibleRows || index >= int(entries_.size())) return {};
    return {last_.list.x, last_.list.y + float(row) * last_.row, last_.list.w, last_.row};
}

// Sizes scale with the output height, relative to 720. At 1280 x 720 the scale is 1 and the panel
// is 860 x 580 at (210, 70). The list gets what is left between path and message line: 408 pixels
// or 13 rows when opening, 364 pixels or 12 rows when saving, as the name field takes its share.
FileBrowser::Layout FileBrowser::layoutFor(Vec2 out) const {
    Layout L;
    L.scale = std::clamp(out.y / 720.f, 0.75f, 4.f);
    const float s = L.scale, pad = 14 * s;
    float w = std::min(out.x - 40 * s, 860 * s), h = std::min(out.y - 40 * s, 580 * s);
    L.panel = {std::round((out.x - w) / 2), std::round((out.y - h) / 2), std::round(w), std::round(h)};
    const Rect& P = L.panel;
    L.row = std::round(30 * s);
    L.title = {P.x + pad, P.y + pad, P.w - 2 * pad, 32 * s};
    L.path = {P.x + pad, L.title.y + L.title.h + 4 * s, P.w - 2 * pad, 24 * s};
    const float bottomH = 40 * s;
    float buttonsY = P.y + P.h - pad - bottomH;
    const bool saving = request_.kind == FileDialogRequest::Kind::Save;
    float nameH = saving ? 38 * s : 0;
    L.messageLine = {P.x + pad, buttonsY - 28 * s, P.w - 2 * pad, 24 * s};
    L.name = saving ? Rect{P.x + pad, L.messageLine.y - nameH - 6 * s, P.w - 2 * pad, nameH} : Rect{};
    float listTop = L.path.y + L.path.h + 8 * s;
    float listBottom = (saving ? L.name.y : L.messageLine.y) - 8 * s;
    // Never less than one row high, so that the division below gives a usable row count on a small
    // output.
    L.list = {P.x + pad, listTop, P.w - 2 * pad, std::max(L.row, listBottom - listTop)};
    L.visibleRows = std::max(1, int(L.list.h / L.row));
    float bw = 130 * s;
    L.okButton = {P.x + P.w - pad - bw, buttonsY, bw, bottomH};
    L.cancelButton = {L.okButton.x - 10 * s - bw, buttonsY, bw, bottomH};
    L.upButton = {P.x + pad, buttonsY, 100 * s, bottomH};
    return L;
}

void FileBrowser::text(DrawList& list, const std::string& s, const Rect& box, float size, Color color,
                       TextAnchor anchor) {
    if (s.empty()) return;
    // Colour is left out of the key because it is applied when drawing, so one layout serves every
    // colour.
    std::string key = fmt::format("{}|{}|{}", size, int(anchor), s);
    auto it = textCache_.find(key);
    if (it == textCache_.end()) {
        TextStyle st;
        st.pixelSize = std::round(size);
        // File names are user data, so characters that look like markup must appear as they are.
        st.richText = false;
        st.align = alignOf(anchor);
        it = textCache_.emplace(key, layoutText(s, st)).first;
    }
    const TextLayout& l = it->second;
    Vec2 f = anchorFractions(anchor);
    float x = std::round(box.x + (box.w - l.size.x) * f.x), y = std::round(box.y + (box.h - l.size.y) * f.y);
    // The clip is set directly on the SDL renderer, so drawing queued earlier has to go out first,
    // and the text has to go out before the clip is removed. Text too long for its box is cut off
    // at the edge.
    list.flush();
    SDL_Rect clip{int(box.x), int(box.y), int(std::ceil(box.w)), int(std::ceil(box.h))};
    SDL_RenderSetClipRect(list.sdl(), &clip);
    drawTextLayout(list, l, Affine2::translate({x, y}), color);
    list.flush();
    SDL_RenderSetClipRect(list.sdl(), nullptr);
}

void FileBrowser::drawOverlay(DrawList& list, Vec2 out, float) {
    if (!open_) return;
    // Each edit of the name adds a layout, and the caret a second one, so the cache is bounded. It
    // is emptied here, before any text of this frame is drawn.
    if (textCache_.size() > 512) textCache_.clear();
    Layout L = layoutFor(out);
    last_ = L;
    const float s = L.scale;
    const bool saving = request_.kind == FileDialogRequest::Kind::Save;
    auto box = [&](const Rect& r, Color fill, float radius, float outline = 0, Color edge = kPanelEdge) {
        Shape shape = RoundedRectShape{{r.w, r.h}, radius, outline, edge};
        // Meshes are centred on the origin with y pointing up, so the matrix flips y and moves the
        // origin to the middle of the rectangle.
        Affine2 m{1, 0, 0, -1, r.x + r.w / 2, r.y + r.h / 2};
        list.addMesh(*cachedMesh(shape, 2), m, fill, Color::white(), BlendMode::Alpha);
    };

    list.addRect({0, 0, out.x, out.y}, kBackdrop);
    box(L.panel, kPanel, 12 * s, 1.5f * s);
    std::string title = request_.title.empty() ? (saving ? labels.saveTitle : labels.openTitle) : request_.title;
    text(list, title, L.title, 22 * s, kText);
    text(list, folder_.string(), L.path, 15 * s, kDim);

    box(L.list, kListBack, 6 * s);
    // The row count may have changed since the last scroll, for example after a resize, so the
    // limit is applied again before rows are drawn.
    scroll_ = std::clamp(scroll_, 0, std::max(0, int(entries_.size()) - L.visibleRows));
    for (int row = 0; row < L.visibleRows; ++row) {
        int i = scroll_ + row;
        if (i >= int(entries_.size())) break;
        const Entry& e = entries_[size_t(i)];
        Rect r{L.list.x + 4 * s, L.list.y + float(row) * L.row, L.list.w - 8 * s, L.row};
        // The highlight fades while the name field has focus, showing that Enter will use the name
        // and not this row.
        if (i == selected_) box({r.x, r.y + 2 * s, r.w, r.h - 4 * s}, nameFocused_ ? kSelected.withAlpha(0.45f) : kSelected, 5 * s);
        // Icons made of shapes: a folder with a tab, a page.
        float ix = r.x + 10 * s, iy = r.y + r.h / 2;
        if (e.folder) {
            box({ix, iy - 7 * s, 8 * s, 4 * s}, kFolderIcon, 1.5f * s);
            box({ix, iy - 5 * s, 18 * s, 12 * s}, kFolderIcon, 2 * s);
        } else {
            box({ix + 2 * s, iy - 8 * s, 13 * s, 16 * s}, kFileIcon, 2 * s);
        }
        text(list, e.name, {ix + 28 * s, r.y, r.w - 40 * s, r.h}, 16 * s, kText);
    }
    // Scroll bar when the list is longer than the box.
    if (int(entries_.size()) > L.visibleRows) {
        // The thumb's height is the visible share of the list, but at least 20 scaled pixels so it
        // stays easy to see. With 26 entries and 13 rows it fills half the track, and at scroll_
        // 13 it touches the bottom.
        float frac = float(L.visibleRows) / float(entries_.size());
        float h = std::max(20 * s, L.list.h * frac);
        float y = L.list.y + (L.list.h - h) * (float(scroll_) / float(int(entries_.size()) - L.visibleRows));
        box({L.list.x + L.list.w - 7 * s, y, 5 * s, h}, kDim.withAlpha(0.7f), 2.5f * s);
    }
    if (saving) {
        box(L.name, kListBack, 6 * s, nameFocused_ ? 2 * s : 1 * s, nameFocused_ ? kSelected : kPanelEdge);
        Rect label{L.name.x + 10 * s, L.name.y, 80 * s, L.name.h};
        text(list, labels.name, label, 15 * s, kDim);
        Rect field{label.x + label.w, L.name.y, L.name.w - label.w - 20 * s, L.name.h};
        // The caret shows for the first 0.6 s of each second and runs on unscaled time.
        bool caret = nameFocused_ && std::fmod(Time::unscaledTime, 1.0) < 0.6;
        text(list, name_ + (caret ? "|" : ""), field, 16 * s, kText);
    }
    if (!message_.empty()) text(list, message_, L.messageLine, 15 * s, kWarn);

    box(L.upButton, kButton, 6 * s);
    text(list, labels.up, L.upButton, 16 * s, kText, TextAnchor::MiddleCenter);
    box(L.cancelButton, kButton, 6 * s);
    text(list, labels.cancel, L.cancelButton, 16 * s, kText, TextAnchor::MiddleCenter);
    box(L.okButton, kButtonMain, 6 * s);
    text(list, saving ? labels.save : labels.open, L.okButton, 16 * s, kText, TextAnchor::MiddleCenter);
}

}  // namespace engine
